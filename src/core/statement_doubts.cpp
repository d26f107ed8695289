#include "core/statement_doubts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <string>

#include "core/errors.h"
#include "core/reading_agreement.h"
#include "core/regex.h"
#include "core/text.h"
#include "core/tokens.h"
#include "core/totals.h"

namespace vyp {

namespace {

// The symbols of a row, with their keys.
using RowSymbol = std::pair<const std::string*, std::string_view>;
std::array<RowSymbol, 3> row_symbols(const Transaction& t) {
    return {{{&t.variable_symbol, "variable_symbol"},
             {&t.constant_symbol, "constant_symbol"},
             {&t.specific_symbol, "specific_symbol"}}};
}

std::string percent(float confidence) {
    return std::to_string(static_cast<int>(std::lround(confidence))) + " %";
}

std::vector<DoubtfulField> confidence_doubts(const Statement& statement,
                                             const std::vector<TransactionEvidence>& evidence) {
    std::vector<DoubtfulField> fields;
    const std::size_t count = std::min(evidence.size(), statement.transactions.size());
    for (std::size_t i = 0; i < count; ++i) {
        const TransactionEvidence& e = evidence[i];
        const Transaction& t = statement.transactions[i];
        const auto low = [](const std::optional<float>& c) { return c && *c < LOW_OCR_CONFIDENCE; };
        if (low(e.amount_confidence)) {
            fields.push_back({i, "amount",
                              "OCR si čtením částky není jisté (jistota " +
                                  percent(*e.amount_confidence) + ")."});
        }
        if (low(e.date_confidence)) {
            fields.push_back(
                {i, "date",
                 "OCR si čtením data není jisté (jistota " + percent(*e.date_confidence) + ")."});
        }
        if (low(e.symbol_confidence)) {
            // The confidence is the lowest of the symbols' words: each printed one is in doubt.
            for (const auto& [value, key] : row_symbols(t)) {
                if (!value->empty()) {
                    fields.push_back({i, std::string(key),
                                      "OCR si čtením symbolu není jisté (jistota " +
                                          percent(*e.symbol_confidence) + ")."});
                }
            }
        }
        const std::pair<const std::optional<float>*, std::string_view> texts[] = {
            {&e.label_confidence, "label"},
            {&e.counterparty_confidence, "counterparty"},
            {&e.message_confidence, "message"}};
        for (const auto& [confidence, key] : texts) {
            if (low(*confidence)) {
                fields.push_back({i, std::string(key),
                                  "OCR si čtením některého slova není jisté (jistota " +
                                      percent(**confidence) + ")."});
            }
        }
    }
    return fields;
}

// The digits of an amount with two decimals, without its sign.
std::string amount_digits(const Decimal& amount) {
    const Int128 hundredths = amount.abs().hundredths_truncated();
    return int128_to_string(hundredths);
}

// True when two amounts print the same number of digits and differ in one or two.
bool one_or_two_digits_apart(const Decimal& a, const Decimal& b) {
    const std::string x = amount_digits(a);
    const std::string y = amount_digits(b);
    if (x.size() != y.size()) {
        return false;
    }
    const auto differing = std::inner_product(x.begin(), x.end(), y.begin(), std::size_t{0},
                                              std::plus<>(), std::not_equal_to<>());
    return differing >= 1 && differing <= 2;
}

}  // namespace

bool names_field(const std::vector<DoubtfulField>& fields, std::optional<std::size_t> transaction,
                 std::string_view key) {
    return std::any_of(fields.begin(), fields.end(), [&](const DoubtfulField& f) {
        return f.transaction == transaction && f.field == key;
    });
}

void merge_doubtful_fields(std::vector<DoubtfulField>& into,
                           const std::vector<DoubtfulField>& more) {
    for (const DoubtfulField& field : more) {
        if (!names_field(into, field.transaction, field.field)) {
            into.push_back(field);
        }
    }
    std::stable_sort(into.begin(), into.end(), [](const DoubtfulField& a, const DoubtfulField& b) {
        // Header fields (no transaction) first.
        return a.transaction.value_or(0) + (a.transaction ? 1 : 0) <
               b.transaction.value_or(0) + (b.transaction ? 1 : 0);
    });
}

namespace {

// `doubt` in place of the reasons `doubtful` gives for its field, which was put right:
// `doubt` says how. The order stays that of merge_doubtful_fields.
void put_in_place_of_its_doubts(std::vector<DoubtfulField>& doubtful, DoubtfulField doubt) {
    std::erase_if(doubtful, [&](const DoubtfulField& d) {
        return d.transaction == doubt.transaction && d.field == doubt.field;
    });
    merge_doubtful_fields(doubtful, {std::move(doubt)});
}

// Identifiers are plain ASCII: a letter with a mark in one is misread as much as a speck.
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

void read_confusable_identifier_characters(Statement& statement) {
    for (Transaction& transaction : statement.transactions) {
        std::string& id = transaction.identifier;
        if (std::none_of(id.begin(), id.end(), is_digit) ||
            std::none_of(id.begin(), id.end(), is_letter)) {
            continue;
        }
        // Only neighbours that are no zero or "O" themselves tell which kind a character is.
        const auto letter = [](char c) { return is_letter(c) && c != 'O'; };
        const auto digit = [](char c) { return is_digit(c) && c != '0'; };
        const std::string read = id;
        for (std::size_t at = 1; at + 1 < read.size(); ++at) {
            const char before = read[at - 1];
            const char after = read[at + 1];
            if (read[at] == '0' && letter(before) && letter(after)) {
                id[at] = 'O';
            } else if (read[at] == 'O' && digit(before) && digit(after)) {
                id[at] = '0';
            }
        }
    }
}

namespace {

// The one row of `other` of the same date and amount as `t`, or where it has none (it
// misread the date), of the same amount and counter account; none where it has none or more.
const Transaction* only_row_of_movement(const Statement& other, const Transaction& t) {
    const std::vector<Transaction>& rows = other.transactions;
    const auto only = [&](const auto& same_movement) -> const Transaction* {
        const auto row = std::find_if(rows.begin(), rows.end(), same_movement);
        if (row == rows.end() || std::find_if(row + 1, rows.end(), same_movement) != rows.end()) {
            return nullptr;
        }
        return &*row;
    };
    const auto dated = [&](const Transaction& row) {
        return row.date == t.date && row.amount == t.amount;
    };
    const auto to_account = [&](const Transaction& row) {
        return !t.counter_account.empty() && row.amount == t.amount &&
               row.counter_account == t.counter_account && row.bank_code == t.bank_code;
    };
    if (std::any_of(rows.begin(), rows.end(), dated)) {
        return only(dated);
    }
    return only(to_account);
}

}  // namespace

void take_first_reading_letters_o(Statement& statement,
                                  const std::vector<ReadStatement>& first_reading) {
    const auto round = [](char c) { return c == 'O' || c == '0'; };
    // Whether the first reading's `first` is the taken `read` but for an O or zero, and an
    // "O" of it has no zero or O beside it: in a run of zeros ("LOAN0004471") the first
    // reading misreads one as an "O" as readily.
    const auto o_or_zero_apart = [&](std::string_view first, std::string_view read) {
        if (first.size() != read.size() || first == read) {
            return false;
        }
        for (std::size_t at = 0; at < first.size(); ++at) {
            if (first[at] == read[at]) {
                continue;
            }
            const bool beside_round =
                (at > 0 && round(first[at - 1])) || (at + 1 < first.size() && round(first[at + 1]));
            if (!round(first[at]) || !round(read[at]) || (first[at] == 'O' && beside_round)) {
                return false;
            }
        }
        return true;
    };
    for (Transaction& t : statement.transactions) {
        if (std::none_of(t.identifier.begin(), t.identifier.end(), is_letter)) {
            continue;
        }
        std::optional<std::string> first;
        bool agreed = true;
        for (const ReadStatement& reading : first_reading) {
            const Transaction* row = only_row_of_movement(reading.statement, t);
            if (row == nullptr) {
                continue;
            }
            agreed = agreed && (!first || *first == row->identifier);
            first = row->identifier;
        }
        if (first && agreed && o_or_zero_apart(*first, t.identifier)) {
            t.identifier = *first;
        }
    }
}

std::vector<DoubtfulField> confusable_identifier_doubts(const Statement& statement) {
    // Whether the character at `at` can be misread across the line between letters and
    // digits and stands beside a character from the other side of it.
    const auto confusable_at = [&](std::string_view id, std::size_t at) {
        const char c = id[at];
        const bool letter_like_digit = c == 'O' || c == 'I' || c == 'l';
        const bool digit_like_letter = c == '0' || c == '1';
        if (!letter_like_digit && !digit_like_letter) {
            return false;
        }
        const auto other_side = [&](char neighbour) {
            return letter_like_digit ? is_digit(neighbour) : is_letter(neighbour);
        };
        return (at > 0 && other_side(id[at - 1])) || (at + 1 < id.size() && other_side(id[at + 1]));
    };
    std::vector<DoubtfulField> fields;
    for (std::size_t i = 0; i < statement.transactions.size(); ++i) {
        const std::string_view id = statement.transactions[i].identifier;
        if (std::none_of(id.begin(), id.end(), is_digit) ||
            std::none_of(id.begin(), id.end(), is_letter)) {
            continue;
        }
        for (std::size_t at = 0; at < id.size(); ++at) {
            if (confusable_at(id, at)) {
                fields.push_back({i, "identifier",
                                  "Identifikace míchá písmena s číslicemi a OCR v ní snadno "
                                  "zamění O s 0 nebo I s 1: ověřte ji podle stránky PDF."});
                break;
            }
        }
    }
    return fields;
}

namespace {

// "240603-0000184" has the pattern "999999-9999999"; none for an identifier with letters.
std::optional<std::string> digit_pattern(std::string_view id) {
    if (std::none_of(id.begin(), id.end(), is_digit)) {
        return std::nullopt;
    }
    std::string pattern;
    for (const char c : id) {
        if (!is_digit(c) && c != ' ' && c != '-' && c != '/') {
            return std::nullopt;
        }
        pattern += is_digit(c) ? '9' : c;
    }
    return pattern;
}

// The pattern of each identifier of a statement; none for one a layout made from its place.
std::vector<std::optional<std::string>> identifier_patterns(const Statement& statement) {
    const std::vector<Transaction>& transactions = statement.transactions;
    std::vector<std::optional<std::string>> patterns(transactions.size());
    for (std::size_t i = 0; i < transactions.size(); ++i) {
        if (!made_from_place(transactions[i], i)) {
            patterns[i] = digit_pattern(transactions[i].identifier);
        }
    }
    return patterns;
}

// The identifiers of `statement` that have `pattern`, `patterns` being theirs (see
// identifier_patterns).
void add_identifiers_of_pattern(const Statement& statement,
                                const std::vector<std::optional<std::string>>& patterns,
                                std::string_view pattern, std::vector<std::string_view>& alike) {
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        if (patterns[i] && *patterns[i] == pattern) {
            alike.push_back(statement.transactions[i].identifier);
        }
    }
}

// Movements are numbered in sequence, so identifiers of one pattern share their leading
// digits: the longest start that three quarters of them (four at least) share.
std::string_view shared_start(const std::vector<std::string_view>& alike,
                              std::size_t length_of_pattern) {
    std::string_view usual_start;
    for (std::size_t length = 1; alike.size() >= 4 && length < length_of_pattern; ++length) {
        std::map<std::string_view, std::size_t> starts;
        for (const std::string_view id : alike) {
            ++starts[id.substr(0, length)];
        }
        const auto shared =
            std::max_element(starts.begin(), starts.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
        if (shared->second * 4 < alike.size() * 3) {
            break;
        }
        usual_start = shared->first;
    }
    return usual_start;
}

// How many identifiers have each pattern.
std::map<std::string, std::size_t> pattern_counts(
    const std::vector<std::optional<std::string>>& patterns) {
    std::map<std::string, std::size_t> counts;
    for (const std::optional<std::string>& pattern : patterns) {
        if (pattern) {
            ++counts[*pattern];
        }
    }
    return counts;
}

// The pattern most of them have; the end of `counts` where it is empty.
std::map<std::string, std::size_t>::const_iterator most_common(
    const std::map<std::string, std::size_t>& counts) {
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; });
}

}  // namespace

std::string identifier_start_of_readings(const Statement& statement,
                                         const std::vector<ReadStatement>& others) {
    const std::map<std::string, std::size_t> counts =
        pattern_counts(identifier_patterns(statement));
    const auto most = most_common(counts);
    if (most == counts.end()) {
        return {};
    }
    std::vector<std::string_view> alike;
    for (const ReadStatement& other : others) {
        add_identifiers_of_pattern(other.statement, identifier_patterns(other.statement),
                                   most->first, alike);
    }
    return std::string(shared_start(alike, most->first.size()));
}

namespace {

// The start most identifiers of `statement` share ("602828500002" among "0003…", "0004…"
// has a digit misread), `patterns` being theirs. Where a digit is misread in so many of them
// that they share none, other readings of the scan may show it: `start_of_others` then.
std::string usual_identifier_start(const Statement& statement,
                                   const std::vector<std::optional<std::string>>& patterns,
                                   std::string_view start_of_others) {
    const std::map<std::string, std::size_t> counts = pattern_counts(patterns);
    const auto most = most_common(counts);
    std::vector<std::string_view> alike;
    if (most != counts.end()) {
        add_identifiers_of_pattern(statement, patterns, most->first, alike);
    }
    const std::string_view usual_start =
        most == counts.end() ? std::string_view() : shared_start(alike, most->first.size());
    return std::string(usual_start.empty() ? start_of_others : usual_start);
}

// A character identifiers are not made of: OCR read a speck or a smudged letter ("*", "@").
bool foreign_to_identifiers(char c) {
    const std::string_view separators = " -/._+";
    return !is_letter(c) && !is_digit(c) && separators.find(c) == std::string_view::npos;
}

}  // namespace

std::vector<DoubtfulField> identifier_shape_doubts(const Statement& statement,
                                                   std::string_view start_of_others) {
    const std::vector<Transaction>& transactions = statement.transactions;
    const std::vector<std::optional<std::string>> patterns = identifier_patterns(statement);
    const std::map<std::string, std::size_t> counts = pattern_counts(patterns);
    const auto with_pattern = static_cast<std::size_t>(std::count_if(
        patterns.begin(), patterns.end(),
        [](const std::optional<std::string>& pattern) { return pattern.has_value(); }));
    // The pattern of most identifiers. Where three quarters of the others share it, one that
    // differs is misread; a pattern that shares the lead with another is never so common.
    const auto most = most_common(counts);
    const std::string usual_start = usual_identifier_start(statement, patterns, start_of_others);
    // Some banks open a reference with the movement's date ("240610-0000033" of 10 June
    // 2024): where three quarters of the identifiers of the pattern (four at least) do, one
    // that does not has a digit misread that the shared start cannot show.
    const auto opens_with_date = [](const Transaction& t) {
        for (const std::optional<Date>& date : {std::optional<Date>(t.date), t.value_date}) {
            if (!date) {
                continue;
            }
            const std::string iso = iso_date(*date);  // "2024-06-10"
            const std::string full = iso.substr(0, 4) + iso.substr(5, 2) + iso.substr(8, 2);
            if (t.identifier.starts_with(full) || t.identifier.starts_with(full.substr(2))) {
                return true;
            }
        }
        return false;
    };
    std::size_t dated = 0;
    std::size_t of_pattern = 0;
    for (std::size_t i = 0; i < transactions.size(); ++i) {
        if (patterns[i] && *patterns[i] == most->first) {
            ++of_pattern;
            dated += opens_with_date(transactions[i]) ? 1 : 0;
        }
    }
    const bool dated_identifiers = dated >= 4 && dated * 4 >= of_pattern * 3;
    std::vector<DoubtfulField> fields;
    for (std::size_t i = 0; i < transactions.size(); ++i) {
        const std::string& id = transactions[i].identifier;
        if (made_from_place(transactions[i], i)) {
            continue;
        }
        if (patterns[i] && *patterns[i] == most->first && dated_identifiers &&
            !opens_with_date(transactions[i])) {
            fields.push_back({i, "identifier",
                              "Identifikace nezačíná datem pohybu jako ostatní identifikace "
                              "výpisu: OCR nejspíš přečetlo číslici chybně. Ověřte ji podle "
                              "stránky PDF."});
            continue;
        }
        if (patterns[i] && *patterns[i] == most->first && !id.starts_with(usual_start)) {
            fields.push_back({i, "identifier",
                              "Identifikace začíná jinak než ostatní identifikace výpisu: OCR "
                              "nejspíš přečetlo číslici chybně. Ověřte ji podle stránky PDF."});
            continue;
        }
        if (std::any_of(id.begin(), id.end(), foreign_to_identifiers)) {
            fields.push_back({i, "identifier",
                              "Identifikace obsahuje znak, který v identifikacích nebývá: OCR ji "
                              "nejspíš přečetlo chybně. Ověřte ji podle stránky PDF."});
            continue;
        }
        const std::size_t others = with_pattern - 1;
        if (patterns[i] && others >= 2 && *patterns[i] != most->first &&
            most->second * 4 >= others * 3) {
            fields.push_back({i, "identifier",
                              "Identifikace má jiný počet nebo seskupení číslic než ostatní "
                              "identifikace výpisu: OCR nejspíš číslici přidalo nebo vynechalo. "
                              "Ověřte ji podle stránky PDF."});
        }
    }
    return fields;
}

namespace {

// Whether `read` is `other` with a few short words more at its end, and nothing else.
bool spilled_words(std::string_view read, std::string_view other) {
    constexpr std::size_t kMostWords = 3;
    constexpr std::size_t kLongestWord = 4;
    const std::vector<std::string_view> words = split_words(read);
    const std::vector<std::string_view> kept = split_words(other);
    if (words.size() <= kept.size() || words.size() - kept.size() > kMostWords ||
        !std::equal(kept.begin(), kept.end(), words.begin())) {
        return false;
    }
    return std::all_of(words.begin() + static_cast<std::ptrdiff_t>(kept.size()), words.end(),
                       [&](std::string_view word) { return word.size() <= kLongestWord; });
}

// Whether `candidate` is `misread` but for characters of it that identifiers are not made
// of, and has it one at least.
bool alike_but_foreign_characters(std::string_view misread, std::string_view candidate) {
    if (misread.size() != candidate.size()) {
        return false;
    }
    bool filled = false;
    for (std::size_t i = 0; i < misread.size(); ++i) {
        if (foreign_to_identifiers(misread[i])) {
            filled = true;
        } else if (misread[i] != candidate[i]) {
            return false;
        }
    }
    return filled;
}

}  // namespace

std::vector<DoubtfulField> settle_misshapen_identifiers(Statement& statement,
                                                        const std::vector<ReadStatement>& others,
                                                        std::string_view start_of_others) {
    constexpr std::size_t kConfirmingReadings = 2;
    const auto names_row = [](const std::vector<DoubtfulField>& doubts, std::size_t row) {
        return std::any_of(doubts.begin(), doubts.end(),
                           [&](const DoubtfulField& doubt) { return doubt.transaction == row; });
    };
    std::vector<DoubtfulField> taken_once;
    // An identifier put right may show the statement's start that misread ones hid ("0"
    // shared beside "900505100003", where "061212300009" shows once it is "000505100003"):
    // so once more while any is, a pass for each row at most.
    bool settled = true;
    for (std::size_t pass = 0; settled && pass < statement.transactions.size(); ++pass) {
        settled = false;
        for (const DoubtfulField& doubt : identifier_shape_doubts(statement, start_of_others)) {
            const std::size_t row = *doubt.transaction;
            const Transaction& misread = statement.transactions[row];
            // Each identifier read for it, with the row of the first reading that read it and
            // the readings that did.
            std::map<std::string, std::pair<Transaction, std::set<std::size_t>>> candidates;
            for (const ReadStatement& other : others) {
                // Wherever it stands: a reading that lost or split a row has the others in other
                // places.
                const Transaction* first = only_row_of_movement(other.statement, misread);
                if (first == nullptr) {
                    continue;
                }
                const Transaction& candidate = *first;
                if (candidate.identifier.empty() || candidate.identifier == misread.identifier) {
                    continue;
                }
                // Each movement has an identifier of its own: one that another row holds is
                // that row's, which the other reading took for this one (it lost a line).
                if (std::any_of(statement.transactions.begin(), statement.transactions.end(),
                                [&](const Transaction& t) {
                                    return t.identifier == candidate.identifier;
                                })) {
                    continue;
                }
                Statement trial = statement;
                trial.transactions[row].identifier = candidate.identifier;
                if (made_from_place(trial.transactions[row], row) ||
                    names_row(identifier_shape_doubts(trial, start_of_others), row)) {
                    continue;
                }
                candidates.try_emplace(candidate.identifier, candidate, std::set<std::size_t>())
                    .first->second.second.insert(other.reading);
            }
            // Where readings read it otherwise, one that reads it alike but for the characters
            // identifiers are not made of ("LOAN0004471" for "LOAN@004471", not "LOANGO04471")
            // fills in no more than what this reading could not read.
            if (candidates.size() > 1) {
                std::erase_if(candidates, [&](const auto& candidate) {
                    return !alike_but_foreign_characters(misread.identifier, candidate.first);
                });
            }
            if (candidates.size() == 1) {
                const auto& [found, readings] = candidates.begin()->second;
                Transaction& t = statement.transactions[row];
                t.identifier = found.identifier;
                // What OCR made of the identifier's column may have spilled into the text beside
                // it ("pi le 00" for "5022"): a few short words the other reading does not have.
                if (t.label == found.label && spilled_words(t.counterparty, found.counterparty)) {
                    t.counterparty = found.counterparty;
                }
                settled = true;
                if (readings.size() < kConfirmingReadings && !names_row(taken_once, row)) {
                    taken_once.push_back(
                        {row, "identifier", std::string(IDENTIFIER_FROM_ONE_READING)});
                }
            }
        }
    }
    return taken_once;
}

void mend_zeros_of_identifier_starts(Statement& statement, std::string_view start_of_others,
                                     std::vector<DoubtfulField>& doubtful) {
    const std::string start =
        usual_identifier_start(statement, identifier_patterns(statement), start_of_others);
    if (start.find('0') == std::string::npos) {
        return;
    }
    for (const DoubtfulField& doubt : identifier_shape_doubts(statement, start_of_others)) {
        const std::size_t row = *doubt.transaction;
        std::string mended = statement.transactions[row].identifier;
        for (std::size_t i = 0; i < start.size() && i < mended.size(); ++i) {
            if (start[i] == '0' &&
                std::string_view("689").find(mended[i]) != std::string_view::npos) {
                mended[i] = '0';
            }
        }
        const bool another_rows =
            std::any_of(statement.transactions.begin(), statement.transactions.end(),
                        [&](const Transaction& t) { return t.identifier == mended; });
        if (!mended.starts_with(start) || another_rows) {
            continue;
        }
        Statement trial = statement;
        trial.transactions[row].identifier = mended;
        const std::vector<DoubtfulField> left = identifier_shape_doubts(trial, start_of_others);
        if (std::any_of(left.begin(), left.end(),
                        [&](const DoubtfulField& d) { return d.transaction == row; })) {
            continue;
        }
        statement.transactions[row].identifier = mended;
        put_in_place_of_its_doubts(doubtful,
                                   {row, "identifier", std::string(IDENTIFIER_ZEROS_MENDED)});
    }
}

namespace {

// The text fields of a row, with their keys.
using RowText = std::pair<const std::string*, std::string_view>;
std::array<RowText, 3> row_texts(const Transaction& t) {
    return {{{&t.label, "label"}, {&t.counterparty, "counterparty"}, {&t.message, "message"}}};
}

// Whether a text holds a date with its year and an amount with two decimals, each standing
// on its own: the start line of a movement OCR joined to it.
bool holds_movement(std::string_view text) {
    static const Regex movement_date(
        R"((?<![\d.,])\d{1,2} ?[.,] ?\d{1,2} ?[.,] ?(?:19|20)\d\d(?!\d))");
    static const Regex movement_amount(R"((?<![\d,.])\d{1,3}(?:[ .]\d{3})*,\d\d(?![\d,]))");
    return movement_date.contains(text) && movement_amount.contains(text);
}

// The reason for a text field with something OCR added to it; none for a clean one.
std::optional<std::string> text_doubt(std::string_view text) {
    // A token of no letter or digit. A percent sign or a mask of asterisks is printed as
    // it is; a dash, slash, ampersand or plus joins words within a text, at neither end.
    static const Regex symbols_only(R"((?<!\S)[^\s\p{L}\p{N}]+(?!\S))");
    static const Regex printed(R"(%|\*+)");
    static const Regex joining(R"([-–—/&+])");
    static const Regex footer(
        R"(obchodním rejstříku|rejstříku vedeném|vložka \d|I[ČC][Oo0]/Identifica|se sídlem )"
        R"(|(?<!\p{L})V[áa][žz][íi]me\s+\S{1,3}\s+V[áa][šs][íi](?!\p{L}))",
        Regex::Caseless);
    // The heading on top of every page, which OCR joins to a text that runs on over the
    // page break; in the bank's own words of a movement it never follows other text with a
    // capital ("Poplatek za výpis z účtu").
    static const Regex heading(
        R"((?<=\s)(?:V[ýy]pis\s+z\s+[úu][čc]tu|V[ÝY]PIS\s+Z\s+[ÚU][ČC]TU)(?!\p{L}))");
    const std::string_view trimmed = trim(text);
    std::vector<std::string> noise;
    for (const Regex::Match& m : symbols_only.find_all(trimmed)) {
        const bool at_an_end = m.start() == 0 || m.end() == trimmed.size();
        if (!printed.fullmatch(m.view()) && (at_an_end || !joining.fullmatch(m.view()))) {
            noise.push_back(m.str());
        }
    }
    if (!noise.empty()) {
        return "OCR v textu přečetlo osamocené znaky „" + join(noise, "“, „") +
               "“, nejspíš šum skenu: ověřte text podle stránky PDF.";
    }
    // A quote without its pair: a speck read as one, as banks close what they open.
    const auto count = [&](std::string_view mark) {
        std::size_t n = 0;
        for (std::size_t at = trimmed.find(mark); at != std::string_view::npos;
             at = trimmed.find(mark, at + mark.size())) {
            ++n;
        }
        return n;
    };
    if (count("„") != count("“") || count("\"") % 2 == 1) {
        return "OCR v textu přečetlo uvozovku bez páru, nejspíš šum skenu: ověřte text podle "
               "stránky PDF.";
    }
    // A comma stuck between a word and the next one: a speck in the blank, as a text puts
    // a blank after its commas ("Úhrada faktury,FV2025031").
    static const Regex stuck_comma(R"(\p{L},[\p{L}\p{N}])");
    if (stuck_comma.contains(trimmed)) {
        return "OCR v textu přečetlo čárku bez mezery za ní, nejspíš šum skenu: ověřte text "
               "podle stránky PDF.";
    }
    if (holds_movement(trimmed)) {
        return std::string(HIDDEN_MOVEMENT_REASON);
    }
    if (footer.contains(trimmed)) {
        return "V textu je nejspíš zápatí stránky výpisu: ověřte text podle stránky PDF.";
    }
    if (heading.contains(trimmed)) {
        return "V textu je nejspíš záhlaví stránky výpisu: ověřte text podle stránky PDF.";
    }
    return std::nullopt;
}

// Whether a text holds two letters in a row.
bool has_word(std::string_view text) {
    static const Regex word(R"(\p{L}{2})");
    return word.contains(text);
}

}  // namespace

std::vector<DoubtfulField> text_field_doubts(const Statement& statement) {
    std::vector<DoubtfulField> fields;
    if (!statement.used_ocr) {
        return fields;
    }
    if (std::optional<std::string> reason = text_doubt(statement.owner)) {
        fields.push_back({std::nullopt, "owner", std::move(*reason)});
    }
    for (std::size_t i = 0; i < statement.transactions.size(); ++i) {
        const Transaction& t = statement.transactions[i];
        for (const auto& [text, key] : row_texts(t)) {
            if (std::optional<std::string> reason = text_doubt(*text)) {
                fields.push_back({i, std::string(key), std::move(*reason)});
            } else if (key != "message" && !text->empty() && !has_word(*text)) {
                // A name or a kind of movement is words; "3.) 4.5) 2025" is a misread date
                // line that took the place of the text.
                fields.push_back({i, std::string(key),
                                  "V textu není žádné slovo: OCR sem nejspíš přečetlo jiný řádek "
                                  "(datum, symboly). Ověřte text podle stránky PDF."});
            }
        }
        // A minus and the first group of the amount that a wide gap split off into the text
        // before it ("Karel Dvořák .-2" beside "300,00" for "-2 300,00").
        static const Regex split_group(R"((?:^|\s)[.,:;'`´]*-\d{1,3}$)");
        for (const auto& [text, key] : row_texts(t)) {
            if (!split_group.contains(trim(*text))) {
                continue;
            }
            if (!names_field(fields, i, key)) {
                fields.push_back({i, std::string(key),
                                  "Text končí znaménkem minus a číslicemi, nejspíš začátkem "
                                  "částky: ověřte text i částku podle stránky PDF."});
            }
            fields.push_back({i, "amount",
                              "Před částkou OCR přečetlo znaménko minus a číslice, které k ní "
                              "nejspíš patří: ověřte ji podle stránky PDF."});
            break;
        }
        // The counterparty's own line then went on into the message.
        if (!t.counterparty.empty() && !has_word(t.counterparty) && !t.message.empty() &&
            !names_field(fields, i, "message")) {
            fields.push_back({i, "message",
                              "Místo protistrany OCR přečetlo jiný řádek, protistrana se tak "
                              "mohla dostat do zprávy: ověřte obě podle stránky PDF."});
        }
    }
    return fields;
}

std::vector<UnreadMovementLine> unread_movement_lines(const Statement& statement,
                                                      std::string_view text) {
    if (!statement.used_ocr) {
        return {};
    }
    static const Regex page_marker(R"(^--- OCR STRANA (\d{1,4})/\d+ ---$)");
    static const Regex date(R"((?<!\d)\d{1,2} ?\. ?\d{1,2} ?\.(?: ?(?:19|20)\d\d)?(?!\d))");
    static const Regex amount(R"((?<![\d,.])-?\d{1,3}(?:[ .]?\d{3})*,\d\d(?![\d,])(?! ?%))");
    std::vector<Decimal> summaries;
    for (const Decimal* total : {&statement.opening_balance, &statement.closing_balance,
                                 &statement.debit_total, &statement.credit_total}) {
        summaries.push_back(total->abs());
    }
    const auto is_summary = [&](const Decimal& value) {
        return std::find(summaries.begin(), summaries.end(), value) != summaries.end();
    };
    struct Candidate {
        UnreadMovementLine line;
        std::vector<Decimal> amounts;
        bool summary = false;
        bool accounted = false;
    };
    std::vector<Candidate> candidates;
    int page = 0;
    for (const std::string_view line : split_lines(text)) {
        if (const auto marker = page_marker.match(trim(line))) {
            page = std::stoi(marker->str(1));
            continue;
        }
        const auto first_date = date.search(line);
        if (!first_date) {
            continue;
        }
        // The movement's amount is the first one after its date; OCR may have misread that
        // date ("$. 3.2025") and left only the value date after the amount.
        std::vector<Decimal> amounts;
        std::size_t shown = 0;
        for (const Regex::Match& m : amount.find_all(line)) {
            if (m.start() < first_date->end() && shown == amounts.size()) {
                ++shown;
            }
            amounts.push_back(_money(m.view()).abs());
        }
        if (shown == amounts.size()) {
            shown = 0;
        }
        if (!amounts.empty()) {
            const Decimal first = amounts[shown];
            // A balance or total right after the date makes a summary line, unless a movement
            // of that amount was read from it (a single credit is the credit total); further
            // on, it is the running balance beside a movement's amount.
            candidates.push_back(
                {{page, collapse_white_space(trim(line)), first}, amounts, is_summary(first)});
        }
    }
    // Each transaction accounts for one line: first those of its very amount, in order, then
    // one whose amount differs from it in a digit or two (OCR misread the line, and the
    // person typed the amount of the page).
    std::vector<bool> taken(statement.transactions.size(), false);
    const auto account_for = [&](Candidate& candidate, auto&& same) {
        for (std::size_t i = 0; i < statement.transactions.size() && !candidate.accounted; ++i) {
            const Decimal value = statement.transactions[i].amount.abs();
            if (!taken[i] && std::any_of(candidate.amounts.begin(), candidate.amounts.end(),
                                         [&](const Decimal& a) { return same(a, value); })) {
                taken[i] = candidate.accounted = true;
            }
        }
    };
    for (Candidate& candidate : candidates) {
        account_for(candidate, std::equal_to<>());
    }
    for (Candidate& candidate : candidates) {
        if (!candidate.accounted && !candidate.summary) {
            account_for(candidate, one_or_two_digits_apart);
        }
    }
    std::vector<UnreadMovementLine> unread;
    for (Candidate& candidate : candidates) {
        if (!candidate.accounted && !candidate.summary) {
            unread.push_back(std::move(candidate.line));
        }
    }
    return unread;
}

namespace {

// Whether two dates, written out, differ in one digit alone and by more days than a value
// date is usually apart from its posting ("10. 3." and "19. 3.": a "0" read as "9").
bool one_digit_apart(const Date& a, const Date& b) {
    constexpr int kUsualDaysApart = 3;
    if (!a.ok() || !b.ok()) {
        return false;
    }
    const std::string x = iso_date(a);
    const std::string y = iso_date(b);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
        differing += x[i] != y[i] ? 1 : 0;
    }
    const auto days = (std::chrono::sys_days(a) - std::chrono::sys_days(b)).count();
    return x.size() == y.size() && differing == 1 && std::abs(days) > kUsualDaysApart;
}

}  // namespace

std::vector<DoubtfulField> lost_reference_doubts(const Statement& statement) {
    const std::vector<Transaction>& transactions = statement.transactions;
    std::size_t referenced = 0;
    for (std::size_t i = 0; i < transactions.size(); ++i) {
        const bool own =
            !transactions[i].identifier.empty() && !made_from_place(transactions[i], i);
        referenced += own ? 1 : 0;
    }
    std::vector<DoubtfulField> fields;
    if (referenced * 2 <= transactions.size()) {
        return fields;
    }
    for (std::size_t i = 0; i < transactions.size(); ++i) {
        const Transaction& t = transactions[i];
        if (!made_from_place(t, i) || t.counter_account.empty()) {
            continue;
        }
        fields.push_back({i, "identifier", std::string(REFERENCE_LOST)});
        for (const auto& [key, text] :
             {std::pair{"counterparty", &t.counterparty}, std::pair{"message", &t.message}}) {
            if (text->empty()) {
                fields.push_back({i, key,
                                  "Řádek s identifikací transakce se ve skenu nepodařilo "
                                  "přečíst a mohl nést i tento údaj: ověřte ho podle stránky "
                                  "PDF."});
            }
        }
    }
    return fields;
}

namespace {

std::u32string lower_text(std::string_view text) {
    std::u32string lower = to_u32(collapse_white_space(text));
    std::transform(lower.begin(), lower.end(), lower.begin(), lower_letter);
    return lower;
}

}  // namespace

std::vector<DoubtfulField> twin_text_doubts(const Statement& statement) {
    // Names are short; a long text is no name printed twice, and comparing it would cost.
    constexpr std::size_t kShortest = 4;
    constexpr std::size_t kLongest = 200;
    // One character in eight may differ, counted up ("Muller GrbH" for "MŮLLER GMBH": two).
    constexpr std::size_t kCharactersPerDifference = 8;
    std::vector<DoubtfulField> fields;
    if (!statement.used_ocr) {
        return fields;
    }
    for (std::size_t i = 0; i < statement.transactions.size(); ++i) {
        const Transaction& t = statement.transactions[i];
        const std::pair<std::u32string, std::string_view> texts[] = {
            {lower_text(t.label), "label"},
            {lower_text(t.counterparty), "counterparty"},
            {lower_text(t.message), "message"}};
        for (std::size_t a = 0; a < std::size(texts); ++a) {
            for (std::size_t b = a + 1; b < std::size(texts); ++b) {
                const std::u32string& x = texts[a].first;
                const std::u32string& y = texts[b].first;
                const std::size_t shorter = std::min(x.size(), y.size());
                const std::size_t allowed =
                    (shorter + kCharactersPerDifference - 1) / kCharactersPerDifference;
                const std::size_t length_apart =
                    x.size() > y.size() ? x.size() - y.size() : y.size() - x.size();
                if (x == y || shorter < kShortest || std::max(x.size(), y.size()) > kLongest ||
                    length_apart > allowed || edit_distance(x, y) > allowed) {
                    continue;
                }
                for (const std::string_view key : {texts[a].second, texts[b].second}) {
                    fields.push_back({i, std::string(key),
                                      "Dvě textová pole transakce uvádějí skoro stejný text a liší "
                                      "se jen v písmenu nebo dvou: OCR jedno z nich nejspíš "
                                      "přečetlo chybně. Ověřte obě podle stránky PDF."});
                }
            }
        }
    }
    return fields;
}

std::vector<DoubtfulField> misread_number_text_doubts(const Statement& statement) {
    // A month of the year before the slash whose "0" OCR read as a "6", "8" or "9"
    // ("MZDA 93/2025"), and the year after a month's name or the slash.
    static const Regex month_slash_year(R"((?<![\d/.,])([0-9]{1,2})/([0-9]{4})(?![\d/]))");
    static const Regex month_name_year(month_name_year_pattern(), Regex::Caseless);
    static const Regex digits_alone(R"(\s*[0-9]{1,2}\s*)");
    std::vector<DoubtfulField> fields;
    if (!statement.used_ocr || !statement.period_end.ok()) {
        return fields;
    }
    const int year = static_cast<int>(statement.period_end.year());
    const auto far_year = [&](std::string_view digits) {
        const int read = std::stoi(std::string(digits));
        return read < year - 1 || read > year + 1;
    };
    const auto misread_month = [](std::string_view digits) {
        return digits.size() == 2 && (digits[0] == '6' || digits[0] == '8' || digits[0] == '9') &&
               digits[1] != '0';
    };
    for (std::size_t i = 0; i < statement.transactions.size(); ++i) {
        for (const auto& [text, key] : row_texts(statement.transactions[i])) {
            bool misread = digits_alone.fullmatch(*text).has_value();
            for (const Regex::Match& m : month_slash_year.find_all(*text)) {
                misread = misread || misread_month(m.view(1)) || far_year(m.view(2));
            }
            for (const Regex::Match& m : month_name_year.find_all(*text)) {
                misread = misread || far_year(m.view(1));
            }
            if (misread) {
                fields.push_back({i, std::string(key),
                                  "Číslo v textu nedává smysl (měsíc nebo rok mimo období "
                                  "výpisu, osamocená číslice): OCR ho nejspíš přečetlo chybně. "
                                  "Ověřte text podle stránky PDF."});
            }
        }
    }
    return fields;
}

std::vector<DoubtfulField> misplaced_word_text_doubts(const Statement& statement) {
    // A word of one letter that needs one after it: a preposition or a conjunction. Banks
    // cut a kind of movement at its column's width ("Mobilní platba na"), but not to one
    // letter.
    static const Regex cut_off(R"((?:^|\s)([aikosuvz])$)");
    // A long number before the words of a name or a kind of movement: an account or a
    // reference of the column beside it ("240628-0000311 Odchozí úhrada").
    static const Regex leading_number(R"(^[\d/-]*\d{6}[\d/-]*\s+\p{L})");
    // A name or a kind of movement with more digits than letters and no word of four
    // letters: a date line or specks OCR read for the name ("17; 2: 202", "Sse) 2025").
    static const Regex long_word(R"(\p{L}{4})");
    static const Regex account_in_text(R"((?<![\d/])\d{6,10}[^\s\d/]{0,2}\s?/\s?\d{4}(?!\d))");
    static const Regex date_and_reference(R"((?<![\d.])\d{1,2}\.\d{1,2}\.\d{4}[.\s]?\d{6,})");
    const auto mostly_digits = [](const std::string& field) {
        const std::u32string characters = to_u32(field);
        const auto digits = std::count_if(characters.begin(), characters.end(),
                                          [](char32_t c) { return c >= U'0' && c <= U'9'; });
        const auto letters = std::count_if(characters.begin(), characters.end(), [](char32_t c) {
            return lower_letter(c) != upper_letter(c);
        });
        return digits > letters && !long_word.contains(field);
    };
    std::vector<DoubtfulField> fields;
    if (!statement.used_ocr) {
        return fields;
    }
    for (std::size_t i = 0; i < statement.transactions.size(); ++i) {
        const Transaction& t = statement.transactions[i];
        // The counterparty's line read once more before the message ("KOVO MORAVA a.s.
        // Úhrada faktury 20250112" beside "KOVO MORAVA a.s."); a name of a word or two
        // letters may open a message of its own.
        constexpr std::size_t kShortestName = 6;
        const std::string counterparty =
            collapse_white_space(statement.transactions[i].counterparty);
        const auto opens_with_counterparty = [&](const std::string& message) {
            return counterparty.size() >= kShortestName && message.size() > counterparty.size() &&
                   message.starts_with(counterparty) && message[counterparty.size()] == ' ';
        };
        for (const auto& [text, key] : row_texts(statement.transactions[i])) {
            const std::string field = collapse_white_space(*text);
            std::optional<std::string> reason;
            if (const auto word = cut_off.search(field); word && word->start() > 0) {
                reason = "Text končí předložkou nebo spojkou „" + word->str(1) +
                         "“: OCR z něj nejspíš část nepřečetlo. Ověřte text podle stránky PDF.";
            } else if (key != "message" && leading_number.contains(field)) {
                reason =
                    "Text začíná dlouhým číslem, nejspíš číslem účtu nebo identifikací "
                    "z vedlejšího sloupce: ověřte text podle stránky PDF.";
            } else if (key != "message" && mostly_digits(field)) {
                reason =
                    "Text je spíš z číslic než z písmen a žádné slovo v něm není: OCR nejspíš "
                    "přečetlo datum nebo šum skenu jako text. Ověřte text podle stránky PDF.";
            } else if (key == "message" && opens_with_counterparty(field)) {
                reason =
                    "Zpráva začíná názvem protistrany: OCR jeho řádek nejspíš přečetlo dvakrát "
                    "nebo ho přiřadilo ke zprávě. Ověřte zprávu podle stránky PDF.";
            }
            if (reason) {
                fields.push_back({i, std::string(key), std::move(*reason)});
            }
        }
        // A value date with the reference after it in a text: OCR joined the row's lines
        // into one ("Jan Novák 12.3.2025.001212300009 Mobilní platba na 12603"), and the
        // layout found neither the reference nor the symbols where they stand.
        if (date_and_reference.contains(t.label) || date_and_reference.contains(t.counterparty)) {
            for (const std::string_view key :
                 {"identifier", "variable_symbol", "constant_symbol", "specific_symbol"}) {
                fields.push_back({i, std::string(key),
                                  "V textu řádku je datum s identifikací: OCR nejspíš spojilo "
                                  "řádky pohybu. Ověřte identifikaci a symboly podle stránky "
                                  "PDF."});
            }
        }
        // An account in the label: the row's counter account, misread so that the layout
        // did not take it ("Bezhotovostní platba 6642201119'/ 0100"), and with it, where the
        // layout reads the name by the account, the counterparty.
        if (t.counter_account.empty() && account_in_text.contains(t.label)) {
            for (const std::string_view key :
                 {"label", "counter_account", "bank_code", "counterparty"}) {
                fields.push_back(
                    {i, std::string(key),
                     "V textu řádku je číslo účtu, které OCR přečetlo tak, že ho program "
                     "nevzal za protiúčet: ověřte protiúčet, text a protistranu podle stránky "
                     "PDF."});
            }
        }
    }
    return fields;
}

void add_related_doubts(const Statement& statement, std::vector<DoubtfulField>& fields) {
    static constexpr std::array<std::string_view, 3> SYMBOLS = {
        "variable_symbol", "constant_symbol", "specific_symbol"};
    std::vector<DoubtfulField> related = confusable_identifier_doubts(statement);
    merge_doubtful_fields(related, identifier_shape_doubts(statement));
    merge_doubtful_fields(related, lost_reference_doubts(statement));
    merge_doubtful_fields(related, twin_text_doubts(statement));
    merge_doubtful_fields(related, misread_number_text_doubts(statement));
    merge_doubtful_fields(related, misplaced_word_text_doubts(statement));
    for (std::size_t i = 0; i < statement.transactions.size(); ++i) {
        const Transaction& t = statement.transactions[i];
        if (t.value_date && one_digit_apart(t.date, *t.value_date)) {
            for (const std::string_view key : {"date", "value_date"}) {
                related.push_back({i, std::string(key),
                                   "Datum valuty a datum zaúčtování se liší v jediné číslici a o "
                                   "více dní, než bývá: OCR nejspíš číslici přečetlo chybně. "
                                   "Ověřte obě podle stránky PDF."});
            }
        }
        if (t.value_date && *t.value_date == t.date && names_field(fields, i, "date")) {
            related.push_back({i, "value_date",
                               "Datum valuty zní stejně jako sporné datum zaúčtování: ověřte "
                               "obě podle stránky PDF."});
        }
        // Another movement OCR joined to this row's text brought its own lines after its start
        // line: the counterparty, counter account, reference and symbols the row took may be
        // the other movement's.
        const auto holds = [](const RowText& text) { return holds_movement(trim(*text.first)); };
        const std::array<RowText, 3> texts = row_texts(t);
        if (statement.used_ocr && std::any_of(texts.begin(), texts.end(), holds)) {
            for (const std::string_view key :
                 {"counterparty", "counter_account", "identifier", "variable_symbol",
                  "constant_symbol", "specific_symbol"}) {
                related.push_back({i, std::string(key),
                                   "K pohybu OCR nejspíš připojilo další pohyb a údaj může patřit "
                                   "k němu: ověřte ho podle stránky PDF."});
            }
        }
        // A name a bank prints twice reads alike twice: where one is in doubt, so is the
        // other, misread alike ("MULLER GMBH" beside "Muller GmbH" for "Müller").
        if (!t.label.empty() && lower_text(t.label) == lower_text(t.counterparty)) {
            for (const auto& [doubtful, twin] :
                 {std::pair{"label", "counterparty"}, std::pair{"counterparty", "label"}}) {
                if (names_field(fields, i, doubtful)) {
                    related.push_back({i, twin,
                                       "Stejný text uvádí i jiné pole transakce, které je "
                                       "sporné: ověřte obě podle stránky PDF."});
                }
            }
        }
        // An amount OCR misread so that another reading's had to take its place may have
        // left a piece in the column beside it ("2T 780,00" for "21 780,00": a specific
        // symbol "2").
        const bool amount_settled =
            std::any_of(fields.begin(), fields.end(), [&](const DoubtfulField& doubt) {
                return doubt.transaction == i && doubt.field == "amount" &&
                       doubt.reason == AMOUNT_SETTLED_BY_TOTALS;
            });
        // Or a symbol printed beside it went into the amount or the text ("Petr Svoboda
        // 555.1 100,00" for "555" and "1 100,00"): an empty symbol is named too.
        for (const auto& [value, key] : row_symbols(t)) {
            if (amount_settled) {
                related.push_back(
                    {i, std::string(key),
                     value->empty() ? "Částku řádku OCR přečetlo chybně a symbol vedle ní se mohl "
                                      "dostat do ní nebo do textu: ověřte podle stránky PDF, zda "
                                      "řádek symbol nemá."
                                    : "Částku řádku OCR přečetlo chybně a její část se mohla "
                                      "dostat mezi symboly: ověřte je podle stránky PDF."});
            }
        }
        // A symbol's label with digits in a text of the row ("spol. s r.o. 27103499120 VS:
        // 2503118", "WS: 2560103415" for "VS:"): its line went into the text, and the row's
        // symbol of that kind may have lost it.
        static const Regex symbol_in_text(
            R"((?<![\p{L}\p{N}])(VS|VŠ|WS|KS|SS)[:;.]? ?([0-9]{1,10})(?![\p{N}]))");
        for (const RowText& text : texts) {
            if (!statement.used_ocr) {
                break;
            }
            for (const Regex::Match& m : symbol_in_text.find_all(*text.first)) {
                const std::string_view kind = m.view(1);
                const std::string* symbol = kind == "KS"   ? &t.constant_symbol
                                            : kind == "SS" ? &t.specific_symbol
                                                           : &t.variable_symbol;
                if (*symbol != m.view(2)) {
                    related.push_back(
                        {i,
                         kind == "KS" ? "constant_symbol"
                                      : (kind == "SS" ? "specific_symbol" : "variable_symbol"),
                         "Text řádku uvádí symbol, který řádek jako symbol nemá: OCR nejspíš "
                         "připojilo řádek symbolů k textu. Ověřte symboly podle stránky PDF."});
                }
            }
        }
        // A symbol misread, lost or read from a speck moves the others into its column (a
        // lost "-" of an empty one): one doubtful symbol puts every symbol of its row in doubt.
        if (std::any_of(SYMBOLS.begin(), SYMBOLS.end(),
                        [&](std::string_view key) { return names_field(fields, i, key); })) {
            for (const std::string_view key : SYMBOLS) {
                related.push_back({i, std::string(key),
                                   "Jiný symbol řádku je sporný a symboly se mohly posunout do "
                                   "jiného sloupce: ověřte všechny podle stránky PDF."});
            }
        }
    }
    // Debits and credits that add up to their printed totals while the closing balance does
    // not follow from them: a doubtful amount may be misread alike with the total of its
    // side (a "5" read as an "8" in both), and only the balance shows it.
    try {
        const CalculatedTotals totals = statement_calculated_totals(statement);
        if (totals.debit == statement.debit_total && totals.credit == statement.credit_total &&
            totals.closing_balance != statement.closing_balance) {
            for (std::size_t i = 0; i < statement.transactions.size(); ++i) {
                const bool debit = statement.transactions[i].amount.sign() < 0;
                if (names_field(fields, i, "amount")) {
                    related.push_back(
                        {std::nullopt, debit ? "debit_total" : "credit_total",
                         "Součet souhlasí s položkami, konečný zůstatek ale ne: je-li sporná "
                         "částka řádku " +
                             std::to_string(i + 1) +
                             " přečtena chybně, je tak přečten i tento součet. Ověřte oba "
                             "podle stránky PDF."});
                }
            }
        }
    } catch (const ConversionError&) {
        // Sums beyond the range: the totals check tells.
    }
    merge_doubtful_fields(fields, related);
}

StatementDoubts running_balance_doubts(const Statement& statement, bool opening_known) {
    StatementDoubts doubts;
    const std::vector<Transaction>& transactions = statement.transactions;
    const bool balances_printed =
        std::any_of(transactions.begin(), transactions.end(),
                    [](const Transaction& t) { return t.balance.sign(); });
    if (!balances_printed) {
        return doubts;
    }
    try {
        Decimal running = statement.opening_balance;
        std::size_t first = 0;
        if (!opening_known && !transactions.empty()) {
            running = transactions.front().balance;
            first = 1;
        }
        for (std::size_t i = first; i < transactions.size(); ++i) {
            const Transaction& t = transactions[i];
            const Decimal expected = running + t.amount;
            if (t.balance == expected) {
                running = t.balance;
                continue;
            }
            const bool next_follows =
                i + 1 < transactions.size()
                    ? transactions[i + 1].balance == expected + transactions[i + 1].amount
                    : statement.closing_balance == expected;
            if (next_follows) {
                doubts.fields.push_back(
                    {i, "balance",
                     "Zůstatek nenavazuje na předchozí zůstatek a částku, další zůstatek ale "
                     "navazuje na opravený: zůstatek je nejspíš přečten chybně."});
                running = expected;
                continue;
            }
            const Decimal proposed = t.balance - running;
            doubts.fields.push_back(
                {i, "amount", "Zůstatek nenavazuje na předchozí zůstatek a částku."});
            doubts.proposals.push_back({i, proposed});
            running = t.balance;
        }
    } catch (const DecimalOverflow&) {
        // Amounts beyond exact arithmetic: the totals check tells the user already.
        return {};
    }
    return doubts;
}

void settle_misread_balances(Statement& statement, std::vector<DoubtfulField>& doubtful) {
    std::vector<std::size_t> misread;
    for (const DoubtfulField& doubt : running_balance_doubts(statement).fields) {
        if (doubt.field == "balance" && doubt.transaction) {
            misread.push_back(*doubt.transaction);
        }
    }
    if (misread.empty()) {
        return;
    }
    try {
        Decimal running = statement.opening_balance;
        for (std::size_t i = 0; i < statement.transactions.size(); ++i) {
            Transaction& t = statement.transactions[i];
            if (std::find(misread.begin(), misread.end(), i) != misread.end()) {
                t.balance = running + t.amount;
                put_in_place_of_its_doubts(doubtful, {i, "balance", std::string(BALANCE_SETTLED)});
            }
            running = t.balance;
        }
    } catch (const DecimalOverflow&) {
        // Beyond exact arithmetic running_balance_doubts names no balance: not reached.
    }
}

StatementDoubts find_statement_doubts(const Statement& statement,
                                      const std::vector<TransactionEvidence>& evidence,
                                      bool opening_known) {
    StatementDoubts doubts;
    // A lenient reading leaves a date it could not read empty.
    for (std::size_t i = 0; i < statement.transactions.size(); ++i) {
        if (!statement.transactions[i].date.ok()) {
            doubts.fields.push_back(
                {i, "date", "Datum se nepodařilo přečíst. Doplňte je podle stránky PDF."});
        }
    }
    StatementDoubts balances = running_balance_doubts(statement, opening_known);
    merge_doubtful_fields(doubts.fields, balances.fields);
    doubts.proposals = std::move(balances.proposals);
    merge_doubtful_fields(doubts.fields, confidence_doubts(statement, evidence));
    merge_doubtful_fields(doubts.fields, check_plausibility(statement));
    return doubts;
}

std::optional<AmountProposal> amount_explaining_totals(const Statement& statement,
                                                       const StatementDoubts& doubts) {
    try {
        const CalculatedTotals calculated = statement_calculated_totals(statement);
        if (calculated.debit == statement.debit_total &&
            calculated.credit == statement.credit_total &&
            calculated.closing_balance == statement.closing_balance) {
            return std::nullopt;
        }
        // The totals with transaction i's amount replaced by `amount`.
        const auto agrees_with = [&](const Transaction& t, const Decimal& amount) {
            const Decimal debit = calculated.debit +
                                  (t.amount.is_negative() ? t.amount : Decimal()) -
                                  (amount.is_negative() ? amount : Decimal());
            const Decimal credit = calculated.credit -
                                   (t.amount.sign() > 0 ? t.amount : Decimal()) +
                                   (amount.sign() > 0 ? amount : Decimal());
            const Decimal closing = calculated.closing_balance - t.amount + amount;
            return debit == statement.debit_total && credit == statement.credit_total &&
                   closing == statement.closing_balance;
        };
        std::vector<AmountProposal> candidates;
        for (std::size_t i = 0; i < statement.transactions.size(); ++i) {
            const Transaction& t = statement.transactions[i];
            // A debit stays a debit and a credit a credit, or the sign was misread.
            const Decimal as_debit = t.amount + (calculated.debit - statement.debit_total);
            const Decimal as_credit = t.amount + (statement.credit_total - calculated.credit);
            for (const Decimal& amount : {as_debit, as_credit, -t.amount}) {
                if (amount != t.amount && amount.sign() != 0 && agrees_with(t, amount)) {
                    candidates.push_back({i, amount});
                    break;
                }
            }
        }
        if (candidates.size() == 1) {
            return candidates.front();
        }
        const auto only = [&](auto&& keep) -> std::optional<AmountProposal> {
            std::optional<AmountProposal> found;
            for (const AmountProposal& c : candidates) {
                if (keep(c)) {
                    if (found) {
                        return std::nullopt;
                    }
                    found = c;
                }
            }
            return found;
        };
        if (auto proposed = only([&](const AmountProposal& c) {
                return std::find(doubts.proposals.begin(), doubts.proposals.end(), c) !=
                       doubts.proposals.end();
            })) {
            return proposed;
        }
        return only([&](const AmountProposal& c) {
            return one_or_two_digits_apart(statement.transactions[c.transaction].amount, c.amount);
        });
    } catch (const DecimalOverflow&) {
        return std::nullopt;
    } catch (const ConversionError&) {
        return std::nullopt;  // the totals themselves overflow
    }
}

}  // namespace vyp
