#include "core/ocr_evidence.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <map>
#include <string_view>

#include "core/decimal.h"
#include "core/regex.h"
#include "core/text.h"
#include "core/tokens.h"

namespace vyp {

namespace {

// A transaction prints on a few lines: the longest in the layouts' statements have seven.
constexpr std::size_t MAX_TRANSACTION_LINES = 8;
// A blank line between two lines leaves about twice the usual distance between their tops;
// a transaction's lines follow each other without one.
constexpr double BLANK_GAP = 1.7;
// How many lines holding a transaction's amount are tried before it counts as not found:
// a fee repeated all over a long statement must not make the search quadratic.
constexpr std::size_t MAX_CANDIDATE_LINES = 64;

// A word of a line with its byte span in the line's text.
struct LineWord {
    std::size_t begin = 0;
    std::size_t end = 0;
    const OcrWord* word = nullptr;
};

// A money-looking token of a line; its value without sign, as layouts print debits either
// way.
struct MoneyToken {
    Decimal magnitude;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// A printed date; year 0 where only day and month are printed.
struct DateToken {
    int day = 0;
    int month = 0;
    int year = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// One recognised line: its words joined by single spaces, so that tokens split by OCR gaps
// can be matched across words.
struct Line {
    int page = 0;  // 1-based
    OcrBox box;
    std::string text;
    std::vector<LineWord> words;
    std::vector<MoneyToken> amounts;
    std::vector<DateToken> dates;
};

// In 64 bits and clamped, so that a wild box from the engine cannot overflow.
int clamped(long long value) {
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

OcrBox united(const OcrBox& a, const OcrBox& b) {
    const long long left = std::min(a.left, b.left);
    const long long top = std::min(a.top, b.top);
    const long long right = std::max(0LL + a.left + a.width, 0LL + b.left + b.width);
    const long long bottom = std::max(0LL + a.top + a.height, 0LL + b.top + b.height);
    return {.left = clamped(left),
            .top = clamped(top),
            .width = clamped(right - left),
            .height = clamped(bottom - top)};
}

OcrBox word_box(const OcrWord& word) {
    return {.left = word.left,
            .top = word.top,
            .width = std::max(word.width, 0),
            .height = std::max(word.height, 0)};
}

// Czech amounts as printed or as OCR splits them: "-3 408,20", "3408,20", "-3.408,20",
// "3 408.20", and "3 408 ,20" or "3408, 20" with a gap at the decimal point. Neither end
// may touch a digit, and the point must not start another group ("1.3.2025" is a date).
const Regex& money_pattern() {
    static const Regex pattern(
        "(?<![0-9.,])(?:[+-] ?)?(?:[0-9]{1,3}(?:[ .][0-9]{3})+|[0-9]{1,30}) ?[,.] ?[0-9]{2}"
        "(?![0-9]|[.,][0-9])");
    return pattern;
}

// "4.3.", "04.03.2025", "4. 3. 2025" (groups 1 to 3, the year optional) or "2025-03-04"
// (groups 4 to 6).
const Regex& date_pattern() {
    static const Regex pattern(
        "(?<![0-9])(?:([0-9]{1,2}) ?\\. ?([0-9]{1,2}) ?\\.(?: ?([0-9]{4}))?|"
        "([0-9]{4})-([0-9]{1,2})-([0-9]{1,2}))(?![0-9])");
    return pattern;
}

// The value of a token the money pattern found: its digits with the last two after the
// point.
std::optional<Decimal> money_magnitude(std::string_view token) {
    std::string digits;
    for (char c : token) {
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
        }
    }
    if (digits.size() < 3) {
        return std::nullopt;
    }
    digits.insert(digits.size() - 2, ".");
    return Decimal::parse(digits);
}

int group_number(const Regex::Match& m, int group) {
    return m.has(group) ? to_int(m.view(group)) : 0;
}

std::vector<DateToken> find_dates(std::string_view text) {
    std::vector<DateToken> dates;
    for (const Regex::Match& m : date_pattern().find_all(text)) {
        const bool iso = m.has(4);
        const DateToken date{.day = group_number(m, iso ? 6 : 1),
                             .month = group_number(m, iso ? 5 : 2),
                             .year = group_number(m, iso ? 4 : 3),
                             .begin = m.start(),
                             .end = m.end()};
        if (date.day >= 1 && date.day <= 31 && date.month >= 1 && date.month <= 12) {
            dates.push_back(date);
        }
    }
    return dates;
}

std::vector<MoneyToken> find_amounts(std::string_view text) {
    std::vector<MoneyToken> amounts;
    for (const Regex::Match& m : money_pattern().find_all(text)) {
        if (auto value = money_magnitude(m.view())) {
            amounts.push_back({.magnitude = value->abs(), .begin = m.start(), .end = m.end()});
        }
    }
    return amounts;
}

// The lines of every page in reading order, each with its box and tokens.
std::vector<Line> recognised_lines(const OcrText& ocr) {
    std::vector<Line> lines;
    for (std::size_t p = 0; p < ocr.pages.size(); ++p) {
        std::vector<const OcrWord*> words;
        for (const OcrWord& word : ocr.pages[p].words) {
            if (!trim(word.text).empty()) {
                words.push_back(&word);
            }
        }
        std::stable_sort(words.begin(), words.end(), [](const OcrWord* a, const OcrWord* b) {
            return a->line != b->line ? a->line < b->line : a->left < b->left;
        });
        for (std::size_t i = 0; i < words.size();) {
            Line line{.page = static_cast<int>(p) + 1,
                      .box = word_box(*words[i]),
                      .text = {},
                      .words = {},
                      .amounts = {},
                      .dates = {}};
            const int number = words[i]->line;
            for (; i < words.size() && words[i]->line == number; ++i) {
                if (!line.text.empty()) {
                    line.text.push_back(' ');
                }
                const std::string_view text = trim(words[i]->text);
                line.words.push_back({.begin = line.text.size(),
                                      .end = line.text.size() + text.size(),
                                      .word = words[i]});
                line.text.append(text);
                line.box = united(line.box, word_box(*words[i]));
            }
            line.dates = find_dates(line.text);
            // "04.03." is a date, not the amount 4.03.
            for (const MoneyToken& amount : find_amounts(line.text)) {
                if (std::none_of(line.dates.begin(), line.dates.end(), [&](const DateToken& d) {
                        return d.begin <= amount.begin && amount.begin < d.end;
                    })) {
                    line.amounts.push_back(amount);
                }
            }
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

// The box and lowest confidence of the words of `line` that overlap the bytes
// [begin, end) of its text.
struct WordsEvidence {
    OcrBox box;
    std::optional<float> confidence;
};

WordsEvidence words_evidence(const Line& line, std::size_t begin, std::size_t end) {
    WordsEvidence evidence;
    bool any = false;
    for (const LineWord& w : line.words) {
        if (w.begin < end && w.end > begin) {
            evidence.box = any ? united(evidence.box, word_box(*w.word)) : word_box(*w.word);
            evidence.confidence =
                std::min(evidence.confidence.value_or(w.word->confidence), w.word->confidence);
            any = true;
        }
    }
    return evidence;
}

std::optional<float> lowest(std::optional<float> a, std::optional<float> b) {
    if (!a || !b) {
        return a ? a : b;
    }
    return std::min(*a, *b);
}

bool same_date(const DateToken& token, const Date& date) {
    return token.day == static_cast<int>(static_cast<unsigned>(date.day())) &&
           token.month == static_cast<int>(static_cast<unsigned>(date.month())) &&
           (token.year == 0 || token.year == static_cast<int>(date.year()));
}

// The first date of `line` that prints the transaction's date or value date.
const DateToken* transaction_date(const Line& line, const Transaction& t) {
    for (const DateToken& token : line.dates) {
        if (same_date(token, t.date) || (t.value_date && same_date(token, *t.value_date))) {
            return &token;
        }
    }
    return nullptr;
}

const MoneyToken* amount_token(const Line& line, const Decimal& magnitude) {
    for (const MoneyToken& token : line.amounts) {
        if (token.magnitude == magnitude) {
            return &token;
        }
    }
    return nullptr;
}

// For every line of a page, how far apart the tops of neighbouring lines are without a
// blank line between them: the lower quartile of the distances, as a page may have more
// blank lines than plain ones. Distances under half a line's height are lines that OCR
// split side by side and are left out. 0 for a page of one line.
std::vector<double> line_pitches(const std::vector<Line>& lines) {
    std::vector<double> pitches(lines.size(), 0);
    for (std::size_t first = 0; first < lines.size();) {
        std::size_t last = first;
        while (last + 1 < lines.size() && lines[last + 1].page == lines[first].page) {
            ++last;
        }
        std::vector<int> heights;
        for (std::size_t i = first; i <= last; ++i) {
            heights.push_back(lines[i].box.height);
        }
        std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
        const int least = heights[heights.size() / 2] / 2;
        std::vector<long long> distances;
        for (std::size_t i = first; i < last; ++i) {
            const long long distance = 0LL + lines[i + 1].box.top - lines[i].box.top;
            if (distance > 0 && distance >= least) {
                distances.push_back(distance);
            }
        }
        double pitch = 0;
        if (!distances.empty()) {
            std::nth_element(distances.begin(), distances.begin() + distances.size() / 4,
                             distances.end());
            pitch = distances[distances.size() / 4];
        }
        std::fill(pitches.begin() + first, pitches.begin() + last + 1, pitch);
        first = last + 1;
    }
    return pitches;
}

// Whether `line` prints one of the statement's balances or totals: a summary under the
// table, not a detail of the transaction above it. Zero is left out, as details print it.
bool prints_statement_total(const Line& line, const Statement& s) {
    return std::any_of(line.amounts.begin(), line.amounts.end(), [&](const MoneyToken& token) {
        return !token.magnitude.is_zero() &&
               (token.magnitude == s.opening_balance.abs() ||
                token.magnitude == s.closing_balance.abs() ||
                token.magnitude == s.debit_total.abs() || token.magnitude == s.credit_total.abs());
    });
}

// Whether `line` starts with the next transaction's date, which is none of this one's: a
// heading over the next transactions, such as a group of fees under one date.
bool heads_next_transaction(const Line& line, const Transaction& t, const Transaction* next) {
    if (next == nullptr || line.dates.empty() || line.dates.front().begin != 0) {
        return false;
    }
    const DateToken& date = line.dates.front();
    return same_date(date, next->date) && !same_date(date, t.date) &&
           !(t.value_date && same_date(date, *t.value_date));
}

// Whether `word` holds `symbol` as a number of its own: neither neighbour is a digit or a
// character that joins digits into an account, a date or an amount.
bool holds_symbol(std::string_view word, std::string_view symbol) {
    const auto joins = [](char c) {
        return (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '.';
    };
    for (std::size_t at = word.find(symbol); at != std::string_view::npos;
         at = word.find(symbol, at + 1)) {
        const std::size_t end = at + symbol.size();
        if ((at == 0 || !joins(word[at - 1])) && (end == word.size() || !joins(word[end]))) {
            return true;
        }
    }
    return false;
}

// The lowest confidence of the words in `lines` that print one of the transaction's
// symbols; words of a date or an amount are left out, as a symbol may equal a year.
std::optional<float> symbol_confidence(const Transaction& t, const std::vector<Line>& lines,
                                       std::size_t first, std::size_t count) {
    std::vector<std::string_view> symbols;
    for (const std::string* symbol : {&t.variable_symbol, &t.constant_symbol, &t.specific_symbol}) {
        if (const std::string_view value = trim(*symbol); !value.empty()) {
            symbols.push_back(value);
        }
    }
    std::optional<float> confidence;
    if (symbols.empty()) {
        return confidence;
    }
    for (std::size_t i = first; i < first + count; ++i) {
        const Line& line = lines[i];
        for (const LineWord& w : line.words) {
            const auto overlaps = [&](const auto& token) {
                return token.begin < w.end && token.end > w.begin;
            };
            if (std::any_of(line.amounts.begin(), line.amounts.end(), overlaps) ||
                std::any_of(line.dates.begin(), line.dates.end(), overlaps)) {
                continue;
            }
            const std::string_view text = trim(w.word->text);
            if (std::any_of(symbols.begin(), symbols.end(),
                            [&](std::string_view symbol) { return holds_symbol(text, symbol); })) {
                confidence = lowest(confidence, w.word->confidence);
            }
        }
    }
    return confidence;
}

// The lowest confidence of the words in `lines` that print one of the words of `field`
// (a text field). Words of the field that OCR read otherwise (tidied afterwards) are not
// found and count for nothing.
std::optional<float> text_confidence(std::string_view field, const std::vector<Line>& lines,
                                     std::size_t first, std::size_t count) {
    const std::vector<std::string_view> field_words = split_words(field);
    std::optional<float> confidence;
    if (field_words.empty()) {
        return confidence;
    }
    for (std::size_t i = first; i < first + count; ++i) {
        for (const LineWord& w : lines[i].words) {
            const std::string_view text = trim(w.word->text);
            if (std::find(field_words.begin(), field_words.end(), text) != field_words.end()) {
                confidence = lowest(confidence, w.word->confidence);
            }
        }
    }
    return confidence;
}

// The index of every line for each amount it holds, lines in ascending order.
std::map<Decimal, std::vector<std::size_t>> lines_by_amount(const std::vector<Line>& lines) {
    std::map<Decimal, std::vector<std::size_t>> index;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (const MoneyToken& token : lines[i].amounts) {
            std::vector<std::size_t>& at = index[token.magnitude];
            if (at.empty() || at.back() != i) {
                at.push_back(i);
            }
        }
    }
    return index;
}

// The first line of every transaction, none for one not found. Each search starts below
// the previous transaction's first line. A line with the amount and the date wins; a line
// without a date whose only amount is the transaction's stands in for it when no such line
// follows (a line with another date is another transaction's).
std::vector<std::optional<std::size_t>> first_lines(const Statement& statement,
                                                    const std::vector<Line>& lines) {
    const auto index = lines_by_amount(lines);
    std::vector<std::optional<std::size_t>> firsts;
    firsts.reserve(statement.transactions.size());
    std::size_t cursor = 0;
    for (const Transaction& t : statement.transactions) {
        std::optional<std::size_t> found;
        std::optional<std::size_t> without_date;
        if (const auto at = index.find(t.amount.abs()); at != index.end()) {
            const std::vector<std::size_t>& candidates = at->second;
            auto it = std::lower_bound(candidates.begin(), candidates.end(), cursor);
            for (std::size_t tried = 0; it != candidates.end() && tried < MAX_CANDIDATE_LINES;
                 ++it, ++tried) {
                const Line& line = lines[*it];
                if (transaction_date(line, t) != nullptr) {
                    found = *it;
                    break;
                }
                if (!without_date && line.amounts.size() == 1 && line.dates.empty()) {
                    without_date = *it;
                }
            }
        }
        if (!found) {
            found = without_date;
        }
        if (found) {
            cursor = *found + 1;
        }
        firsts.push_back(found);
    }
    return firsts;
}

// The lines of one transaction: its first line and the further lines that follow it.
struct LineSpan {
    std::size_t first = 0;
    std::size_t count = 0;
};

// Where each transaction of `statement` prints among `lines` (see locate_transactions);
// none for one not found.
std::vector<std::optional<LineSpan>> transaction_spans(const Statement& statement,
                                                       const std::vector<Line>& lines) {
    const std::vector<std::optional<std::size_t>> firsts = first_lines(statement, lines);
    const std::vector<double> pitches = line_pitches(lines);
    std::vector<std::optional<LineSpan>> spans(statement.transactions.size());
    std::optional<std::size_t> next_first;
    for (std::size_t k = statement.transactions.size(); k-- > 0;) {
        if (!firsts[k]) {
            continue;
        }
        const Transaction& t = statement.transactions[k];
        const std::size_t first = *firsts[k];
        const Line& line = lines[first];
        const Transaction* next =
            k + 1 < statement.transactions.size() ? &statement.transactions[k + 1] : nullptr;
        std::size_t count = 1;
        for (; count < MAX_TRANSACTION_LINES && first + count < lines.size(); ++count) {
            const Line& further = lines[first + count];
            const bool blank_above =
                static_cast<double>(further.box.top) - lines[first + count - 1].box.top >
                BLANK_GAP * pitches[first] + 0.5;
            if (first + count == next_first || further.page != line.page || blank_above ||
                prints_statement_total(further, statement) ||
                heads_next_transaction(further, t, next)) {
                break;
            }
        }
        spans[k] = LineSpan{.first = first, .count = count};
        next_first = first;
    }
    return spans;
}

}  // namespace

std::vector<TransactionEvidence> locate_transactions(const Statement& statement,
                                                     const OcrText& ocr) {
    const std::vector<Line> lines = recognised_lines(ocr);
    const std::vector<std::optional<LineSpan>> spans = transaction_spans(statement, lines);
    std::vector<TransactionEvidence> evidence(statement.transactions.size());
    for (std::size_t k = 0; k < spans.size(); ++k) {
        if (!spans[k]) {
            continue;
        }
        const Transaction& t = statement.transactions[k];
        const auto [first, count] = *spans[k];
        const Line& line = lines[first];
        TransactionEvidence& e = evidence[k];
        e.page = line.page;
        for (std::size_t i = first; i < first + count; ++i) {
            e.lines.push_back(lines[i].box);
        }
        if (const MoneyToken* amount = amount_token(line, t.amount.abs())) {
            e.amount_confidence = words_evidence(line, amount->begin, amount->end).confidence;
        }
        if (const DateToken* date = transaction_date(line, t)) {
            e.date_confidence = words_evidence(line, date->begin, date->end).confidence;
        }
        e.symbol_confidence = symbol_confidence(t, lines, first, count);
        e.label_confidence = text_confidence(t.label, lines, first, count);
        e.counterparty_confidence = text_confidence(t.counterparty, lines, first, count);
        e.message_confidence = text_confidence(t.message, lines, first, count);
    }
    return evidence;
}

namespace {

// OCR reads a stain, a fold or a table rule as words it is unsure of, beside the text and
// apart from it: "Kreditní úrok   ites ag", "ee   Nájem kanceláře". Below this confidence a
// word may be such noise; a word that far from the text (in heights of its line's words)
// is not part of it.
constexpr float NOISE_CONFIDENCE = 60;
constexpr double NOISE_GAP_IN_HEIGHTS = 2.0;

// One word of a text field and the recognised word that prints it, if found.
struct FieldWord {
    std::string_view text;
    const Line* line = nullptr;
    std::size_t at = 0;    // its index in line->words
    bool in_span = false;  // found on the transaction's own lines
};

// How many lines after a transaction's own are searched for words of its fields: a
// message runs on over a page break, and past the furniture on top of the next page.
constexpr std::size_t FIELD_LINES_BEYOND = 2 * MAX_TRANSACTION_LINES;

// A text field of more words than a few lines hold is left as read: the words are matched
// one by one, and this bounds the work.
constexpr std::size_t MAX_FIELD_WORDS = 64;

// The field's words, each matched to the next recognised word that reads the same, in
// reading order from the transaction's first line; a word that OCR read otherwise (tidied
// afterwards) is not matched and does not move the search on.
std::vector<FieldWord> match_field_words(const std::vector<std::string_view>& field_words,
                                         const std::vector<Line>& lines, const LineSpan& span) {
    const std::size_t span_end = span.first + span.count;
    const std::size_t search_end = std::min(lines.size(), span_end + FIELD_LINES_BEYOND);
    std::vector<FieldWord> words;
    std::size_t line = span.first;
    std::size_t at = 0;
    for (const std::string_view text : field_words) {
        FieldWord word{.text = text, .line = nullptr, .at = 0, .in_span = false};
        for (std::size_t i = line, j = at; i < search_end && word.line == nullptr; ++i, j = 0) {
            const std::vector<LineWord>& candidates = lines[i].words;
            for (; j < candidates.size(); ++j) {
                if (trim(candidates[j].word->text) == text) {
                    word = {.text = text, .line = &lines[i], .at = j, .in_span = i < span_end};
                    line = i;
                    at = j + 1;
                    break;
                }
            }
        }
        words.push_back(word);
    }
    return words;
}

// A transaction's text fields with their keys, for the steps that take noise out of them.
std::array<std::pair<std::string*, std::string_view>, 3> text_fields(Transaction& t) {
    return {{{&t.label, "label"}, {&t.counterparty, "counterparty"}, {&t.message, "message"}}};
}

bool has_letter_or_digit(std::string_view text) {
    static const Regex letter_or_digit("[\\p{L}\\p{N}]");
    return letter_or_digit.contains(text);
}

float confidence(const FieldWord& word) {
    return word.line->words[word.at].word->confidence;
}

// Whether OCR was unsure of the recognised word that prints `word`.
bool read_unsure(const FieldWord& word) {
    return word.line != nullptr && confidence(word) < NOISE_CONFIDENCE;
}

// Whether the word may be noise: read unsure, or mere punctuation.
bool may_be_noise(const FieldWord& word) {
    return !has_letter_or_digit(word.text) || read_unsure(word);
}

// Whether the word is text that OCR read with confidence.
bool read_sure(const FieldWord& word) {
    return word.line != nullptr && has_letter_or_digit(word.text) &&
           confidence(word) >= NOISE_CONFIDENCE;
}

// Whether the recognised word `at` of `line` stands far apart from the word before it on
// the line: farther than a few heights of the line's words (their median, as noise has
// any height).
bool far_from_word_before(const Line& line, std::size_t at) {
    if (at == 0) {
        return false;
    }
    std::vector<int> heights;
    for (const LineWord& w : line.words) {
        heights.push_back(std::max(w.word->height, 0));
    }
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    const OcrWord& before = *line.words[at - 1].word;
    const OcrWord& word = *line.words[at].word;
    const long long gap = 0LL + word.left - before.left - std::max(before.width, 0);
    return static_cast<double>(gap) >= NOISE_GAP_IN_HEIGHTS * heights[heights.size() / 2];
}

// Whether a whole field is a few specks that OCR read unsure of, on a line of their own
// ("2 A?" below a page's heading): a word of one or two characters each, none read sure.
bool only_specks(const std::vector<FieldWord>& words) {
    constexpr std::size_t kMostSpecks = 3;
    constexpr std::size_t kLongestSpeck = 2;
    return !words.empty() && words.size() <= kMostSpecks &&
           std::all_of(words.begin(), words.end(),
                       [](const FieldWord& word) {
                           return word.in_span && may_be_noise(word) &&
                                  code_point_count(word.text) <= kLongestSpeck;
                       }) &&
           std::any_of(words.begin(), words.end(), read_unsure);
}

// The bytes of a field that stay once the noise at its ends is taken out.
struct NoiseCut {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Where `field` stands without the noise that OCR read at its ends (see NOISE_CONFIDENCE):
// a run of words it was unsure of or of punctuation, holding at least one word it was
// unsure of, apart from the rest by a wide gap on one line, where the rest holds a word
// read with confidence; nothing of a field that is only specks (see only_specks). Anything
// else stays as read: the whole field.
NoiseCut noise_at_ends(std::string_view field, const std::vector<Line>& lines,
                       const LineSpan& span) {
    const std::vector<std::string_view> field_words = split_words(field);
    if (field_words.size() > MAX_FIELD_WORDS) {
        return {.begin = 0, .end = field.size()};
    }
    const std::vector<FieldWord> words = match_field_words(field_words, lines, span);
    std::size_t keep_begin = 0;
    std::size_t keep_end = words.size();
    // The noise that ends the field starts at a word of it far from the word before.
    std::size_t run = words.size();
    while (run > 0 && may_be_noise(words[run - 1])) {
        --run;
    }
    for (std::size_t i = run; i < words.size(); ++i) {
        if (read_unsure(words[i]) && words[i].in_span &&
            far_from_word_before(*words[i].line, words[i].at)) {
            keep_end = i;
            break;
        }
    }
    // The noise that opens the field ends at a word OCR was unsure of, and the text starts
    // far from it on the same line.
    std::size_t opening = 0;
    while (opening < keep_end && may_be_noise(words[opening])) {
        ++opening;
    }
    if (opening > 0 && opening < keep_end) {
        const FieldWord& noise = words[opening - 1];
        const FieldWord& text = words[opening];
        if (read_unsure(noise) && read_sure(text) && noise.line == text.line &&
            noise.at + 1 == text.at && far_from_word_before(*text.line, text.at)) {
            keep_begin = opening;
        }
    }
    // Punctuation left at the cut went with the noise ("úrok - ites ag").
    while (keep_end > keep_begin && keep_end < words.size() &&
           !has_letter_or_digit(words[keep_end - 1].text)) {
        --keep_end;
    }
    if (only_specks(words)) {
        return {.begin = 0, .end = 0};
    }
    const bool rest_is_sure =
        std::any_of(words.begin() + static_cast<std::ptrdiff_t>(keep_begin),
                    words.begin() + static_cast<std::ptrdiff_t>(keep_end), read_sure);
    if ((keep_begin == 0 && keep_end == words.size()) || !rest_is_sure) {
        return {.begin = 0, .end = field.size()};
    }
    const std::string_view last = words[keep_end - 1].text;
    return {.begin = static_cast<std::size_t>(words[keep_begin].text.data() - field.data()),
            .end = static_cast<std::size_t>(last.data() - field.data()) + last.size()};
}

// The words of two pieces of a field joined by single blanks.
std::string join_words(std::string_view before, std::string_view after) {
    return collapse_white_space(std::string(before) + " " + std::string(after));
}

}  // namespace

std::vector<DoubtfulField> drop_ocr_noise_words(Statement& statement, const OcrText& ocr) {
    const std::vector<Line> lines = recognised_lines(ocr);
    const std::vector<std::optional<LineSpan>> spans = transaction_spans(statement, lines);
    std::vector<DoubtfulField> changed;
    const auto drop = [&](std::string& field, const LineSpan& span,
                          std::optional<std::size_t> transaction, std::string_view key) {
        const NoiseCut cut = noise_at_ends(field, lines, span);
        if (cut.begin == 0 && cut.end == field.size()) {
            return;
        }
        std::string taken = join_words(std::string_view(field).substr(0, cut.begin),
                                       std::string_view(field).substr(cut.end));
        field = field.substr(cut.begin, cut.end - cut.begin);
        changed.push_back({transaction, std::string(key),
                           "Slova, která OCR přečetlo nejistě a stranou textu, byla z pole "
                           "vynechána: „" +
                               taken + "“. Ověřte pole podle stránky PDF."});
    };
    // The owner on the first line above the transactions that prints it.
    const std::string owner = collapse_white_space(statement.owner);
    const auto first = std::find_if(spans.begin(), spans.end(),
                                    [](const std::optional<LineSpan>& span) { return span; });
    const std::size_t header_end = first != spans.end() ? (*first)->first : lines.size();
    for (std::size_t i = 0; i < header_end && !owner.empty(); ++i) {
        if (lines[i].text.find(owner) != std::string::npos) {
            drop(statement.owner, {.first = i, .count = 1}, std::nullopt, "owner");
            break;
        }
    }
    for (std::size_t k = 0; k < spans.size(); ++k) {
        if (!spans[k]) {
            continue;
        }
        for (const auto& [field, key] : text_fields(statement.transactions[k])) {
            drop(*field, *spans[k], k, key);
        }
    }
    return changed;
}

std::vector<DoubtfulField> drop_lone_marks_at_ends(Statement& statement) {
    // One or two characters of no letter or digit with a blank on their side (a percent
    // sign, a mask of asterisks or an ampersand is printed as it is), or a dash stuck to
    // the field's first or last word of letters: no word opens or ends with one. At the
    // start a lone asterisk before a word too ("* konzultace"; a mask has more), and a
    // quote stuck to the first word that no quote closes after ("„ACME a.s.").
    static const Regex at_start(
        R"(^\s*(?|([^\s\p{L}\p{N}%*&]{1,2})(?:\s+|$)|(-)(?=\p{L}{2})|(\*)\s+(?=\p{L}))"
        R"(|([„“"'‘‚])(?=\p{L})(?!.*[“”"'’])))");
    // At the end a longer run of them too: a rule or a row of specks ("--------©").
    static const Regex at_end(R"((?:^|\s+)([^\s\p{L}\p{N}%*&]+)\s*$|(?<=\p{L}{2})(-)\s*$)");
    // A name (the owner, a counterparty, a label) ends in a dot only after an abbreviation
    // or a legal form ("spol.", "Ing.", "a.s."), all shorter: a dot stuck to a longer last
    // word is a speck ("Marie Svobodová."), and so is one before the next line's capital
    // where a name took two lines ("Finanční úřad pro hl. m. Prahu. Územní pracoviště").
    static const Regex dot_after_name(R"((?<![\p{L}\p{N}.])\p{L}{5,}\K\.(?:\s*$|(?=\s+\p{Lu})))");
    // A closing quote stuck to a name's last word where none opened is a speck too
    // ("Tomáš Krejčí“").
    static const Regex quote_after_name(R"(^[^„“”"'’]*\p{L}\K[“”"'’]\s*$)");
    // No name ends in a colon ("Vklad hotovosti v pokladně:").
    static const Regex colon_after_name(R"((?<=\p{L}{2})[:;]\s*$)");
    // Nor has a word within it that opens with a dash or a dollar sign ("Finanční -úřad",
    // "Pokorný $s.r.o."): a speck stuck to it. A dash between letters joins them
    // ("Brno-město"); a star opens a merchant's name ("PAYPAL *NETFLIX").
    static const Regex speck_opening_word(R"((?<=\s)[-$](?=\p{L}{2}|\p{L}\.\p{L}))");
    // Nor opens a quote within it that none closes ("Hotel "Zámek Náměšť s.r.o.").
    static const Regex unclosed_quote(R"(^[^„“”"'’‘]*\s\K[„“"‘](?=\p{L})(?!.*[“”"’']))");
    static const Regex small_letters_only(R"(\s*\p{Ll}{1,2}\s*)");
    static const Regex specks_only(R"([^\p{L}\p{N}%*&]*[^\s\p{L}\p{N}%*&][^\p{L}\p{N}%*&]*)");
    std::vector<DoubtfulField> changed;
    const auto drop = [&](std::string& field, std::optional<std::size_t> transaction,
                          std::string_view key) {
        std::vector<std::string> taken;
        // No name is marks alone: specks where the row printed none ("---------©", "-", "*"),
        // though a run of asterisks may be a mask; nor is a party's name a word of a small
        // letter or two ("an").
        const bool party = key == "counterparty" || key == "owner";
        const bool marks_alone = specks_only.fullmatch(field) ||
                                 (!has_letter_or_digit(field) && to_u32(trim(field)).size() <= 2 &&
                                  !trim(field).empty());
        if ((key != "message" && marks_alone) || (party && small_letters_only.fullmatch(field))) {
            taken.push_back(std::string(trim(field)));
            field.clear();
        }
        for (const Regex* mark : {&at_start, &at_end}) {
            if (!has_letter_or_digit(field)) {
                break;  // a mark that is all a message holds stands for what it shows
            }
            while (const std::optional<Regex::Match> m = mark->search(field)) {
                taken.push_back(std::string(trim(m->has(1) ? m->view(1) : m->view(2))));
                field.erase(m->start(), m->end() - m->start());
            }
        }
        if (!taken.empty()) {
            changed.push_back({transaction, std::string(key),
                               "Osamocené znaky na kraji pole, nejspíš šum skenu, byly z pole "
                               "vynechány: „" +
                                   join(taken, "“, „") + "“. Ověřte pole podle stránky PDF."});
        } else if (key != "message") {
            const std::string without_dots = dot_after_name.replace_all(
                field, [](const Regex::Match&) { return std::string(); });
            if (without_dots != field) {
                field = without_dots;
                changed.push_back({transaction, std::string(key),
                                   "Tečka za posledním slovem jména, nejspíš šum skenu, byla z "
                                   "pole vynechána. Ověřte pole podle stránky PDF."});
            } else {
                // A speck of each kind below, the first one found, goes with its reason.
                const std::array<std::pair<const Regex*, std::string_view>, 4> specks = {{
                    {&quote_after_name,
                     "Uvozovky za posledním slovem jména, nejspíš šum skenu, byly z pole "
                     "vynechány. Ověřte pole podle stránky PDF."},
                    {&colon_after_name,
                     "Dvojtečka za posledním slovem jména, nejspíš šum skenu, byla z pole "
                     "vynechána. Ověřte pole podle stránky PDF."},
                    {&unclosed_quote,
                     "Uvozovky ve jménu, které nic neuzavírá, nejspíš šum skenu, byly z pole "
                     "vynechány. Ověřte pole podle stránky PDF."},
                    {&speck_opening_word,
                     "Znak na začátku slova ve jménu, nejspíš šum skenu, byl z pole vynechán. "
                     "Ověřte pole podle stránky PDF."},
                }};
                for (const auto& [speck, reason] : specks) {
                    if (const std::optional<Regex::Match> m = speck->search(field)) {
                        field.erase(m->start(), m->end() - m->start());
                        changed.push_back({transaction, std::string(key), std::string(reason)});
                        break;
                    }
                }
            }
        }
    };
    drop(statement.owner, std::nullopt, "owner");
    for (std::size_t k = 0; k < statement.transactions.size(); ++k) {
        for (const auto& [field, key] : text_fields(statement.transactions[k])) {
            drop(*field, k, key);
        }
    }
    return changed;
}

std::vector<FieldEvidence> locate_header_fields(const Statement& statement, const OcrText& ocr) {
    const std::vector<Line> lines = recognised_lines(ocr);
    std::size_t header_end = lines.size();
    for (const auto& first : first_lines(statement, lines)) {
        if (first) {
            header_end = *first;
            break;
        }
    }
    std::vector<FieldEvidence> fields;
    const auto add = [&](std::string_view field, const Line& line, std::size_t begin,
                         std::size_t end) {
        const WordsEvidence words = words_evidence(line, begin, end);
        fields.push_back({.field = std::string(field),
                          .page = line.page,
                          .box = words.box,
                          .confidence = words.confidence});
    };
    const auto find_date = [&](std::string_view field, const Date& date) {
        for (std::size_t i = 0; i < header_end; ++i) {
            for (const DateToken& token : lines[i].dates) {
                if (token.year != 0 && same_date(token, date)) {
                    add(field, lines[i], token.begin, token.end);
                    return;
                }
            }
        }
    };
    // Two fields of the same value (both totals zero, say) take different tokens.
    std::vector<std::pair<std::size_t, std::size_t>> taken;  // line, token start
    const auto find_amount = [&](std::string_view field, const Decimal& value) {
        for (std::size_t i = 0; i < header_end; ++i) {
            for (const MoneyToken& token : lines[i].amounts) {
                const std::pair<std::size_t, std::size_t> key{i, token.begin};
                if (token.magnitude == value.abs() &&
                    std::find(taken.begin(), taken.end(), key) == taken.end()) {
                    taken.push_back(key);
                    add(field, lines[i], token.begin, token.end);
                    return;
                }
            }
        }
    };
    // The account stands whole: no digit or prefix dash before it, no digit after it.
    const auto find_text = [&](std::string_view field, const std::string& value, bool number) {
        if (value.empty()) {
            return;
        }
        for (std::size_t i = 0; i < header_end; ++i) {
            const std::string& text = lines[i].text;
            for (std::size_t at = text.find(value); at != std::string::npos;
                 at = text.find(value, at + 1)) {
                const std::size_t end = at + value.size();
                const auto digit = [](char c) { return c >= '0' && c <= '9'; };
                if (number && ((at > 0 && (digit(text[at - 1]) || text[at - 1] == '-')) ||
                               (end < text.size() && digit(text[end])))) {
                    continue;
                }
                add(field, lines[i], at, end);
                return;
            }
        }
    };
    find_date("period_start", statement.period_start);
    find_date("period_end", statement.period_end);
    find_text("account", std::string(trim(statement.account)), true);
    find_text("owner", collapse_white_space(statement.owner), false);
    find_amount("opening_balance", statement.opening_balance);
    find_amount("closing_balance", statement.closing_balance);
    find_amount("debit_total", statement.debit_total);
    find_amount("credit_total", statement.credit_total);
    return fields;
}

OcrBox bounding_box(const std::vector<OcrBox>& boxes) {
    if (boxes.empty()) {
        return {};
    }
    OcrBox box = boxes.front();
    for (const OcrBox& b : boxes) {
        box = united(box, b);
    }
    return box;
}

}  // namespace vyp
