#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vyp {

// A compiled PCRE2 pattern (UTF-8, Unicode properties), JIT-compiled where available once
// it has been used a few times.
// Compile once (function-local static const) and share between threads: every
// match uses its own match data.
class Regex {
  public:
    enum Flags : unsigned {
        None = 0,
        Multiline = 1u << 0,  // ^ and $ at every LF
        Caseless = 1u << 1,   // Unicode case folding
    };

    // Capture groups a pattern may have; matches keep their spans inline (no allocation).
    static constexpr std::size_t kMaxGroups = 23;

    struct Match {
        using Span = std::pair<std::size_t, std::size_t>;
        // A fixed-capacity list of the spans of group 0 and every capture group.
        struct Spans {
            std::array<Span, kMaxGroups + 1> items{};
            std::size_t count = 0;
            std::size_t size() const { return count; }
            const Span& operator[](std::size_t i) const { return items[i]; }
            const Span& at(std::size_t i) const;
        };

        std::string_view subject;
        // Byte offsets of every group; npos for a group that did not take part.
        Spans spans;

        bool has(int group) const;
        std::string_view view(int group = 0) const;  // empty for an unset group
        std::string str(int group = 0) const { return std::string(view(group)); }
        std::size_t start(int group = 0) const { return spans.at(group).first; }
        std::size_t end(int group = 0) const { return spans.at(group).second; }
        std::size_t group_count() const { return spans.size() - 1; }
    };

    explicit Regex(std::string_view pattern, unsigned flags = None);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;
    Regex(Regex&&) = delete;
    Regex& operator=(Regex&&) = delete;

    unsigned flags() const { return flags_; }

    // First match at or after byte offset `from`.
    std::optional<Match> search(std::string_view subject, std::size_t from = 0) const;
    // Match anchored at the start of the subject.
    std::optional<Match> match(std::string_view subject) const;
    // Match covering the whole subject.
    std::optional<Match> fullmatch(std::string_view subject) const;
    // All non-overlapping matches, left to right.
    std::vector<Match> find_all(std::string_view subject) const;
    bool contains(std::string_view subject) const { return search(subject).has_value(); }

    // A match points into its subject, so matching a temporary string would leave it
    // dangling at the end of the statement: such calls do not compile. Keep the string
    // in a variable first.
    template <typename S>
    requires std::is_same_v<S, std::string> std::optional<Match> search(S&& subject,
                                                                        std::size_t from = 0)
    const = delete;
    template <typename S>
    requires std::is_same_v<S, std::string> std::optional<Match> match(S&& subject)
    const = delete;
    template <typename S>
    requires std::is_same_v<S, std::string> std::optional<Match> fullmatch(S&& subject)
    const = delete;
    template <typename S>
    requires std::is_same_v<S, std::string> std::vector<Match> find_all(S&& subject)
    const = delete;

    // Replaces every non-overlapping match by what `replacement` returns for it.
    template <typename Fn>
    std::string replace_all(std::string_view subject, Fn replacement) const {
        std::string out;
        std::size_t last = 0;
        for (const Match& m : find_all(subject)) {
            out.append(subject.substr(last, m.start() - last));
            out.append(replacement(m));
            last = m.end();
        }
        out.append(subject.substr(last));
        return out;
    }

  private:
    enum Variant { Unanchored, Anchored, WholeSubject };
    std::optional<Match> run(std::string_view subject, std::size_t from, Variant variant) const;

    // Compiles the pattern for one way of matching, JIT-compiled when `jit` is set; throws
    // std::logic_error for a pattern that is not valid.
    void* compile(Variant variant, bool jit) const;

    // A pattern is interpreted at first and JIT-compiled once its matches have scanned
    // enough text. JIT compiling costs more than interpreting one search through a
    // statement of a few pages, and most patterns of a statement (its header fields) run
    // only a few times: JIT-compiling them all made a one-file conversion a third slower
    // than its text extraction alone. A match counts the bytes it may scan plus a fixed
    // cost per call, so the patterns that run for every line and every search through a
    // long statement soon reach the JIT.
    static constexpr std::size_t kMatchCost = 1024;
    static constexpr std::size_t kWorkBeforeJit = 32 * 1024;

    // One compiled code per way of matching, so every match can use the JIT (anchoring
    // requested at match time would fall back to the slower interpreter). The anchored
    // ones are compiled on their first use: most patterns never need them, and a short
    // process would spend its start compiling them.
    mutable void* code_[3] = {nullptr, nullptr, nullptr};  // pcre2_code_8, interpreted
    mutable std::once_flag compiled_[3];
    // The JIT-compiled twin of each code, set once by the match whose work crosses the mark;
    // until then every match uses the interpreted code, so no match ever sees a code
    // that is being JIT-compiled.
    mutable std::atomic<void*> jit_code_[3] = {nullptr, nullptr, nullptr};
    mutable std::atomic<std::size_t> work_[3] = {0, 0, 0};
    std::string pattern_;
    unsigned flags_ = None;
};

}  // namespace vyp
