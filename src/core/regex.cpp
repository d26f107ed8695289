#define PCRE2_CODE_UNIT_WIDTH 8
#include "core/regex.h"

#include <pcre2.h>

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

Regex::Regex(std::string_view pattern, unsigned flags) : flags_(flags) {
    uint32_t options = PCRE2_UTF | PCRE2_UCP;
    if (flags & Multiline) {
        options |= PCRE2_MULTILINE;
    }
    if (flags & Caseless) {
        options |= PCRE2_CASELESS;
    }
    std::unique_ptr<pcre2_compile_context, decltype(&pcre2_compile_context_free)> context(
        pcre2_compile_context_create(nullptr), &pcre2_compile_context_free);
    // Only LF ends a line for ^ and $; the other breaks are ordinary characters.
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     options, &error, &offset, context.get());
    if (code == nullptr) {
        throw std::logic_error("invalid pattern at " + std::to_string(offset) + ": " +
                               pcre2_message(error) + ": " + std::string(pattern));
    }
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // falls back to the interpreter on failure
    code_ = code;
}

Regex::~Regex() {
    pcre2_code_free(as_code(code_));
}

Regex::Regex(Regex&& other) noexcept : code_(other.code_), flags_(other.flags_) {
    other.code_ = nullptr;
}

std::optional<Regex::Match> Regex::run(std::string_view subject, std::size_t from,
                                       unsigned options) const {
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
        pcre2_match_data_create_from_pattern(as_code(code_), nullptr));
    const int rc = pcre2_match(as_code(code_), reinterpret_cast<PCRE2_SPTR>(subject.data()),
                               subject.size(), from, options, data.get(), nullptr);
    if (rc == PCRE2_ERROR_NOMATCH) {
        return std::nullopt;
    }
    if (rc < 0) {
        throw std::runtime_error("pattern match failed: " + pcre2_message(rc));
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    const uint32_t pairs = pcre2_get_ovector_count(data.get());
    Match m;
    m.subject = subject;
    uint32_t groups = 0;
    pcre2_pattern_info(as_code(code_), PCRE2_INFO_CAPTURECOUNT, &groups);
    m.spans.reserve(groups + 1);
    for (uint32_t i = 0; i <= groups; ++i) {
        if (i < pairs && i < static_cast<uint32_t>(rc) && ovector[2 * i] != PCRE2_UNSET) {
            m.spans.emplace_back(ovector[2 * i], ovector[2 * i + 1]);
        } else {
            m.spans.emplace_back(std::string_view::npos, std::string_view::npos);
        }
    }
    return m;
}

std::optional<Regex::Match> Regex::search(std::string_view subject, std::size_t from) const {
    return run(subject, from, 0);
}

std::optional<Regex::Match> Regex::match(std::string_view subject) const {
    return run(subject, 0, PCRE2_ANCHORED);
}

std::optional<Regex::Match> Regex::fullmatch(std::string_view subject) const {
    return run(subject, 0, PCRE2_ANCHORED | PCRE2_ENDANCHORED);
}

std::vector<Regex::Match> Regex::find_all(std::string_view subject) const {
    std::vector<Match> matches;
    std::size_t from = 0;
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
