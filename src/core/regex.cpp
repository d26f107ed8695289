// Runs PCRE2 patterns over byte strings and turns the results into spans that point into the
// caller's subject. The searching and matching calls all end in one function, which picks compiled
// code by way of matching, runs it and copies the offsets out of a per-thread buffer. That
// function also counts the work done and adds JIT-compiled code once enough has built up; both
// kinds of code stay owned by the pattern object until its destructor. The code unit width must be
// defined before pcre2.h is included, since it selects the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "core/regex.h"

#include <pcre2.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace vyp {

namespace {

pcre2_code* as_code(void* code) {
    return static_cast<pcre2_code*>(code);
}

std::string pcre2_message(int code) {
    PCRE2_UCHAR buffer[256];
    pcre2_get_error_message(code, buffer, sizeof buffer);
    return reinterpret_cast<const char*>(buffer);
}

struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

}  // namespace

// Checks against the groups of the pattern, not the array's capacity: a slot past count still
// holds {0, 0} and would pass for an empty match at offset 0. A negative group number becomes a
// huge index and throws as well, while has() and view() just report such a group as unset.
const Regex::Match::Span& Regex::Match::Spans::at(std::size_t i) const {
    if (i >= count) {
        throw std::out_of_range("no such capture group");
    }
    return items[i];
}

bool Regex::Match::has(int group) const {
    return group >= 0 && static_cast<std::size_t>(group) < spans.size() &&
           spans[group].first != std::string_view::npos;
}

std::string_view Regex::Match::view(int group) const {
    if (!has(group)) {
        return {};
    }
    return subject.substr(spans[group].first, spans[group].second - spans[group].first);
}

Regex::Regex(std::string_view pattern, unsigned flags) : pattern_(pattern), flags_(flags) {
    // The plain way is compiled at once, so that an invalid pattern fails where it is made.
    std::call_once(compiled_[Unanchored],
                   [this] { code_[Unanchored] = compile(Unanchored, false); });
}

// The caller owns the returned code and must store it in code_ or jit_code_, where the destructor
// frees it.
void* Regex::compile(Variant variant, bool jit) const {
    // Invalid UTF-8 never matches instead of failing, and subjects are not validated up
    // front on every call (which would cost a full scan of a whole statement per search).
    uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    if (flags_ & Multiline) {
        options |= PCRE2_MULTILINE;
    }
    if (flags_ & Caseless) {
        options |= PCRE2_CASELESS;
    }
    std::unique_ptr<pcre2_compile_context, decltype(&pcre2_compile_context_free)> context(
        pcre2_compile_context_create(nullptr), &pcre2_compile_context_free);
    // Only LF ends a line for ^ and $; the other breaks are ordinary characters.
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
    // Indexed by Variant, so the order must follow that enum. With the last entry, "a|ab" matches
    // all of "ab": the first branch stops short of the end, and PCRE2 goes on to the second.
    const uint32_t variant_options[3] = {0, PCRE2_ANCHORED, PCRE2_ANCHORED | PCRE2_ENDANCHORED};
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern_.data()), pattern_.size(),
                      options | variant_options[variant], &error, &offset, context.get());
    if (code == nullptr) {
        throw std::logic_error("invalid pattern at " + std::to_string(offset) + ": " +
                               pcre2_message(error) + ": " + pattern_);
    }
    uint32_t groups = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);
    // The count leaves out group 0. With 23 groups, run() fills all 24 slots of a match; one more
    // would write past the array.
    if (groups > kMaxGroups) {
        pcre2_code_free(code);
        throw std::logic_error("pattern with too many capture groups: " + pattern_);
    }
    if (jit) {
        pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // the interpreter serves where JIT fails
    }
    return code;
}

Regex::~Regex() {
    for (void*& code : code_) {
        pcre2_code_free(as_code(code));
        code = nullptr;
    }
    for (std::atomic<void*>& code : jit_code_) {
        pcre2_code_free(as_code(code.exchange(nullptr)));
    }
}

std::optional<Regex::Match> Regex::run(std::string_view subject, std::size_t from,
                                       Variant variant) const {
    // Match data is reused per thread; it is large enough for every pattern of the program.
    thread_local std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
        pcre2_match_data_create(64, nullptr));
    pcre2_code* code = as_code(jit_code_[variant].load(std::memory_order_acquire));
    if (code == nullptr) {
        std::call_once(compiled_[variant],
                       [this, variant] { code_[variant] = compile(variant, false); });
        code = as_code(code_[variant]);
        // Exactly one match crosses the mark, so the twin is compiled once.
        const std::size_t work = kMatchCost + (subject.size() - std::min(from, subject.size()));
        const std::size_t before = work_[variant].fetch_add(work, std::memory_order_relaxed);
        // With 3072 bytes left to scan, a call adds 4096; the eighth goes from 28672 to 32768 and
        // compiles the twin, but itself still runs the interpreted code.
        if (before < kWorkBeforeJit && before + work >= kWorkBeforeJit) {
            jit_code_[variant].store(compile(variant, true), std::memory_order_release);
        }
    }
    const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                               from, 0, data.get(), nullptr);
    if (rc == PCRE2_ERROR_NOMATCH) {
        return std::nullopt;
    }
    // Zero would mean too few offset pairs, which 64 pairs for at most 24 groups rule out.
    // Negative codes are real failures, such as a match limit or a `from` past the end.
    if (rc <= 0) {
        throw std::runtime_error("pattern match failed: " + pcre2_message(rc));
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    uint32_t groups = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);
    Match m;
    m.subject = subject;
    m.spans.count = groups + 1;
    for (uint32_t i = 0; i <= groups; ++i) {
        // rc is one more than the highest group that was set. For "(a)|(b)|(c)" on "b" it is 3:
        // group 1 is unset within that range, group 3 lies beyond it.
        if (i < static_cast<uint32_t>(rc) && ovector[2 * i] != PCRE2_UNSET) {
            m.spans.items[i] = {ovector[2 * i], ovector[2 * i + 1]};
        } else {
            m.spans.items[i] = {std::string_view::npos, std::string_view::npos};
        }
    }
    return m;
}

std::optional<Regex::Match> Regex::search(std::string_view subject, std::size_t from) const {
    return run(subject, from, Unanchored);
}

std::optional<Regex::Match> Regex::match(std::string_view subject) const {
    return run(subject, 0, Anchored);
}

std::optional<Regex::Match> Regex::fullmatch(std::string_view subject) const {
    return run(subject, 0, WholeSubject);
}

std::vector<Regex::Match> Regex::find_all(std::string_view subject) const {
    std::vector<Match> matches;
    std::size_t from = 0;
    // Equality lets an empty match at the very end count: "x*" on "ab" gives matches at 0, 1 and
    // 2.
    while (from <= subject.size()) {
        auto m = search(subject, from);
        if (!m) {
            break;
        }
        std::size_t next = m->end();
        if (m->end() == m->start()) {
            // Step over an empty match by one whole UTF-8 character.
            next = m->end() + 1;
            while (next < subject.size() &&
                   (static_cast<unsigned char>(subject[next]) & 0xC0) == 0x80) {
                ++next;
            }
        }
        matches.push_back(std::move(*m));
        from = next;
    }
    return matches;
}

}  // namespace vyp
