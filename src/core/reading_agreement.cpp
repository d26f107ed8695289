#include "core/reading_agreement.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/ocr_labels.h"
#include "core/text.h"
#include "core/totals.h"

namespace vyp {

namespace {

// The reason for a field named `name`: "Částka: žádné další čtení ...".
std::string unconfirmed(std::string_view name) {
    return std::string(name) + ": žádné další čtení skenu nepřečetlo stejnou hodnotu.";
}

// Amounts as text that equal amounts share, whatever places they were written with.
std::string amount_text(const Decimal& amount) {
    return amount.with_scale_at_least(2).to_string();
}

struct HeaderField {
    std::string_view key;
    std::string_view name;
    std::function<std::string(const Statement&)> value;
};

const std::array<HeaderField, 10>& header_fields() {
    static const std::array<HeaderField, 10> fields = {{
        {"account", "Číslo účtu", [](const Statement& s) { return s.account; }},
        {"bank_code", "Kód banky", [](const Statement& s) { return s.bank_code; }},
        {"number", "Číslo výpisu", [](const Statement& s) { return std::to_string(s.number); }},
        {"currency", "Měna", [](const Statement& s) { return s.currency; }},
        {"period_start", "Začátek období",
         [](const Statement& s) { return iso_date(s.period_start); }},
        {"period_end", "Konec období", [](const Statement& s) { return iso_date(s.period_end); }},
        {"opening_balance", "Počáteční zůstatek",
         [](const Statement& s) { return amount_text(s.opening_balance); }},
        {"closing_balance", "Konečný zůstatek",
         [](const Statement& s) { return amount_text(s.closing_balance); }},
        {"debit_total", "Výdaje celkem",
         [](const Statement& s) { return amount_text(s.debit_total); }},
        {"credit_total", "Příjmy celkem",
         [](const Statement& s) { return amount_text(s.credit_total); }},
    }};
    return fields;
}

// A number field of a transaction with how much its agreement tells that two rows are the
// same movement.
struct TransactionField {
    std::string_view key;
    std::string_view name;
    int weight;
    std::function<std::string(const Transaction&)> value;
};

constexpr std::size_t TRANSACTION_FIELD_COUNT = 9;

const std::array<TransactionField, TRANSACTION_FIELD_COUNT>& transaction_fields() {
    static const std::array<TransactionField, TRANSACTION_FIELD_COUNT> fields = {{
        {"date", "Datum", 2, [](const Transaction& t) { return iso_date(t.date); }},
        {"value_date", "Datum valuty", 1,
         [](const Transaction& t) { return t.value_date ? iso_date(*t.value_date) : ""; }},
        {"amount", "Částka", 3, [](const Transaction& t) { return amount_text(t.amount); }},
        {"balance", "Zůstatek", 1,
         [](const Transaction& t) { return t.balance.sign() ? amount_text(t.balance) : ""; }},
        {"counter_account", "Číslo protiúčtu", 1,
         [](const Transaction& t) { return t.counter_account; }},
        {"bank_code", "Kód banky", 1, [](const Transaction& t) { return t.bank_code; }},
        {"variable_symbol", "Variabilní symbol", 1,
         [](const Transaction& t) { return t.variable_symbol; }},
        {"constant_symbol", "Konstantní symbol", 1,
         [](const Transaction& t) { return t.constant_symbol; }},
        {"specific_symbol", "Specifický symbol", 1,
         [](const Transaction& t) { return t.specific_symbol; }},
    }};
    return fields;
}

// Rows whose agreeing numbers weigh less are not taken for the same movement: the amount
// and one more number, or the date and two more.
constexpr int SAME_MOVEMENT_WEIGHT = 4;

using FieldMask = unsigned;
constexpr FieldMask IDENTIFIER_BIT = 1U << TRANSACTION_FIELD_COUNT;

// Whether a reading found a reference for the row: an identifier that is neither the row's
// place nor a number short enough to be the place it had in a reading that lost or split
// rows around it.
bool reference_found(const Transaction& t, std::size_t index) {
    constexpr std::size_t LONGEST_PLACE = 3;
    const std::string& id = t.identifier;
    const bool short_number =
        id.size() <= LONGEST_PLACE &&
        std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
    return !id.empty() && !made_from_place(t, index) && !short_number;
}

// The fields of `t` (by bit) that `other` holds alike, and their weight. Identifiers that
// both layouts made up from the rows' places agree: neither reading found a reference.
std::pair<FieldMask, int> agreeing_fields(const Transaction& t, std::size_t index,
                                          const Transaction& other, std::size_t other_index) {
    FieldMask mask = 0;
    int weight = 0;
    const auto& fields = transaction_fields();
    for (std::size_t f = 0; f < fields.size(); ++f) {
        const std::string value = fields[f].value(t);
        if (value == fields[f].value(other)) {
            mask |= 1U << f;
            if (!value.empty()) {
                weight += fields[f].weight;
            }
        }
    }
    if (t.identifier == other.identifier ||
        (made_from_place(t, index) && made_from_place(other, other_index))) {
        mask |= IDENTIFIER_BIT;
    }
    return {mask, weight};
}

// The row of `rows` that is the same movement as `t` (the row at `index` of its reading),
// with the fields that agree: the one whose agreeing numbers weigh most, the first on a
// tie; none where none weighs enough.
std::optional<std::pair<std::size_t, FieldMask>> same_movement(
    const Transaction& t, std::size_t index, const std::vector<Transaction>& rows) {
    std::pair<FieldMask, int> best{0, 0};
    std::size_t best_row = 0;
    for (std::size_t j = 0; j < rows.size(); ++j) {
        const auto agreeing = agreeing_fields(t, index, rows[j], j);
        if (agreeing.second > best.second) {
            best = agreeing;
            best_row = j;
        }
    }
    if (best.second < SAME_MOVEMENT_WEIGHT) {
        return std::nullopt;
    }
    return std::pair{best_row, best.first};
}

// A text's letters in lower case without their marks, and all it holds but white space
// with its letters so.
std::pair<std::u32string, std::u32string> letters_and_signs(std::string_view text) {
    std::pair<std::u32string, std::u32string> folded;
    for (const char32_t c : to_u32(text)) {
        if (is_white_space(c)) {
            continue;
        }
        const char32_t lower = unmarked_letter(lower_letter(c));
        if (lower_letter(c) != upper_letter(c)) {
            folded.first.push_back(lower);
        }
        folded.second.push_back(lower);
    }
    return folded;
}

// How many letters of a text carry a mark.
std::size_t marked_letters(std::string_view text) {
    const std::u32string letters = to_u32(text);
    return static_cast<std::size_t>(std::count_if(
        letters.begin(), letters.end(), [](char32_t c) { return unmarked_letter(c) != c; }));
}

// Whether two texts read the same words but one, a name (a word that opens with a capital)
// of the same length that differs in one letter alone, case and marks aside: OCR reads a
// name by its letters alone, with no word to lean on ("Muller" and "Miller" for "Müller").
bool name_letter_apart(std::string_view ours, std::string_view theirs) {
    constexpr std::size_t kShortestName = 4;
    const std::vector<std::string_view> our_words = split_words(ours);
    const std::vector<std::string_view> their_words = split_words(theirs);
    if (our_words.size() != their_words.size()) {
        return false;
    }
    std::optional<std::size_t> differing;
    for (std::size_t w = 0; w < our_words.size(); ++w) {
        if (letters_and_signs(our_words[w]) != letters_and_signs(their_words[w])) {
            if (differing) {
                return false;
            }
            differing = w;
        }
    }
    if (!differing) {
        return false;
    }
    const std::u32string word = to_u32(our_words[*differing]);
    const std::u32string a = letters_and_signs(our_words[*differing]).first;
    const std::u32string b = letters_and_signs(their_words[*differing]).first;
    if (word.empty() || lower_letter(word[0]) == word[0] || a.size() != b.size() ||
        a.size() < kShortestName || a.size() != word.size()) {
        return false;
    }
    std::size_t letters_apart = 0;
    for (std::size_t c = 0; c < a.size(); ++c) {
        letters_apart += a[c] != b[c] ? 1 : 0;
    }
    return letters_apart == 1;
}

}  // namespace

std::vector<DoubtfulField> texts_read_otherwise(const Statement& statement, std::size_t reading,
                                                const std::vector<ReadStatement>& others) {
    constexpr std::size_t FIRST_READING = 0;
    std::vector<DoubtfulField> fields;
    for (std::size_t i = 0; i < statement.transactions.size(); ++i) {
        const Transaction& t = statement.transactions[i];
        // The same movement in each other reading, with that reading's index.
        std::vector<std::pair<std::size_t, const Transaction*>> matches;
        for (const ReadStatement& other : others) {
            if (other.reading == reading) {
                continue;
            }
            if (const auto same = same_movement(t, i, other.statement.transactions)) {
                matches.emplace_back(other.reading, &other.statement.transactions[same->first]);
            }
        }
        for (const auto& [key, text] : {std::pair{"label", &Transaction::label},
                                        std::pair{"counterparty", &Transaction::counterparty},
                                        std::pair{"message", &Transaction::message}}) {
            if ((t.*text).empty()) {
                continue;
            }
            const auto ours = letters_and_signs(t.*text);
            bool read_alike = false;
            bool first_otherwise = false;
            bool otherwise = false;
            bool first_marked = false;  // the first reading read marks this one lacks
            bool first_letter = false;  // the first reading read a letter of a name otherwise
            for (const auto& [other_reading, row] : matches) {
                const std::string& other_text = row->*text;
                const bool first = other_reading == FIRST_READING;
                const auto theirs = letters_and_signs(other_text);
                if (theirs == ours) {
                    read_alike = true;
                    first_marked = first_marked ||
                                   (first && marked_letters(other_text) > marked_letters(t.*text));
                } else if (!other_text.empty() && theirs.first == ours.first) {
                    otherwise = true;
                    first_otherwise = first_otherwise || first;
                } else if (first && key != std::string_view("message")) {
                    first_letter = first_letter || name_letter_apart(t.*text, other_text);
                }
            }
            if (first_otherwise || (otherwise && !read_alike)) {
                fields.push_back({i, key, std::string(TEXT_READ_OTHERWISE)});
            } else if (first_marked) {
                fields.push_back({i, key, std::string(MARKS_READ_BY_FIRST_READING)});
            } else if (first_letter) {
                fields.push_back({i, key, std::string(LETTER_READ_BY_FIRST_READING)});
            }
        }
    }
    return fields;
}

namespace {

// The legal forms as restore_ocr_legal_forms writes them, each a word of its own.
bool legal_form(std::string_view word) {
    static constexpr std::array<std::string_view, 4> forms = {"s.r.o.", "S.R.O.", "a.s.", "A.S."};
    return std::find(forms.begin(), forms.end(), word) != forms.end();
}

// Whether two words are read alike: the same letters, case and marks aside, or where they
// have none, the same signs.
bool words_alike(std::string_view a, std::string_view b) {
    const auto ours = letters_and_signs(a);
    const auto theirs = letters_and_signs(b);
    return ours.first == theirs.first && (!ours.first.empty() || ours.second == theirs.second);
}

// The legal form `theirs` (another reading of the field `ours`) reads where `ours` reads a
// short run of other signs, every other word read alike, or after all of them where `ours`
// lost it; `word` is set to the place of the word it replaces (the count of words, after
// them).
std::optional<std::string> form_read_for_signs(std::string_view ours, std::string_view theirs,
                                               std::size_t& word) {
    const std::vector<std::string_view> our_words = split_words(ours);
    const std::string restored = restore_ocr_legal_forms(theirs);
    const std::vector<std::string_view> their_words = split_words(restored);
    // A stain hides a few signs, but none make one up.
    const bool lost_at_end =
        our_words.size() >= 2 && their_words.size() == our_words.size() + 1 &&
        legal_form(their_words.back()) && !legal_form(our_words.back()) &&
        std::equal(our_words.begin(), our_words.end(), their_words.begin(), words_alike);
    if (lost_at_end) {
        word = our_words.size();
        return std::string(their_words.back());
    }
    if (our_words.size() < 2 || our_words.size() != their_words.size()) {
        return std::nullopt;
    }
    std::optional<std::size_t> apart;
    for (std::size_t i = 0; i < our_words.size(); ++i) {
        if (!words_alike(our_words[i], their_words[i])) {
            if (apart) {
                return std::nullopt;
            }
            apart = i;
        }
    }
    // Six signs at most: "s.r.o." and what OCR reads for it.
    constexpr std::size_t MOST_SIGNS = 6;
    if (!apart || !legal_form(their_words[*apart]) || legal_form(our_words[*apart]) ||
        to_u32(our_words[*apart]).size() > MOST_SIGNS) {
        return std::nullopt;
    }
    word = *apart;
    return std::string(their_words[*apart]);
}

// Puts into `field` the legal form that `theirs` (other readings of it) read for a run of
// other signs, where all that read one there read the same. Returns whether it did.
bool take_legal_form(std::string& field, const std::vector<const std::string*>& theirs) {
    std::optional<std::string> form;
    std::size_t word = 0;
    for (const std::string* other : theirs) {
        std::size_t at = 0;
        const std::optional<std::string> read = form_read_for_signs(field, *other, at);
        if (!read) {
            continue;
        }
        if ((form && (*form != *read || word != at))) {
            return false;
        }
        form = read;
        word = at;
    }
    if (!form) {
        return false;
    }
    const std::vector<std::string_view> words = split_words(field);
    if (word == words.size()) {
        field = std::string(trim(field)) + " " + *form;
        return true;
    }
    const std::string_view signs = words[word];
    field.replace(static_cast<std::size_t>(signs.data() - field.data()), signs.size(), *form);
    return true;
}

// `ours` with each word in capitals put as `first` reads it where that reads the same
// letters with marks `ours` lacks, and no others; `ours` as it is where `first` reads other
// words.
std::string with_marks_on_capitals(const std::string& ours, const std::string& first) {
    // Specks read as words of no letter or digit ("-") aside.
    const auto words_of = [](std::string_view text) {
        std::vector<std::string_view> words = split_words(text);
        std::erase_if(words, [](std::string_view word) {
            return letters_and_signs(word).first.empty() &&
                   std::none_of(word.begin(), word.end(),
                                [](char c) { return c >= '0' && c <= '9'; });
        });
        return words;
    };
    const std::vector<std::string_view> our_words = words_of(ours);
    const std::vector<std::string_view> first_words = words_of(first);
    if (our_words.size() != first_words.size()) {
        return ours;
    }
    constexpr std::size_t kFewestCapitals = 3;
    std::vector<std::pair<std::string_view, std::string_view>> marked;
    for (std::size_t w = 0; w < our_words.size(); ++w) {
        const std::u32string our_word = to_u32(our_words[w]);
        const std::u32string first_word = to_u32(first_words[w]);
        const auto capitals = std::count_if(first_word.begin(), first_word.end(),
                                            [](char32_t c) { return lower_letter(c) != c; });
        const bool small_letter = std::any_of(first_word.begin(), first_word.end(),
                                              [](char32_t c) { return upper_letter(c) != c; });
        const bool marks_lacking =
            our_word.size() == first_word.size() && our_word != first_word &&
            std::equal(our_word.begin(), our_word.end(), first_word.begin(),
                       [](char32_t o, char32_t f) { return o == f || o == unmarked_letter(f); });
        if (small_letter || static_cast<std::size_t>(capitals) < kFewestCapitals ||
            !marks_lacking) {
            continue;
        }
        marked.emplace_back(our_words[w], first_words[w]);
    }
    return with_words_replaced(ours, marked);
}

// `field` with the marks on capitals that `firsts` (the first reading's texts of it) read
// put back, where all of them read them alike. Returns whether it changed.
bool take_marks_on_capitals(std::string& field, const std::vector<const std::string*>& firsts) {
    std::optional<std::string> marked;
    for (const std::string* first : firsts) {
        std::string read = with_marks_on_capitals(field, *first);
        if (marked && *marked != read) {
            return false;
        }
        marked = std::move(read);
    }
    if (!marked || *marked == field) {
        return false;
    }
    field = std::move(*marked);
    return true;
}

// The owner and the rows' text fields of `statement` with what `take` takes from the same
// fields of `readings` (the same movement's, for a row); the fields it changed, named for
// `reason`.
std::vector<DoubtfulField> take_text_fields(
    Statement& statement, const std::vector<const Statement*>& readings,
    bool (*take)(std::string& field, const std::vector<const std::string*>& theirs),
    std::string_view reason) {
    std::vector<DoubtfulField> taken;
    std::vector<const std::string*> owners;
    for (const Statement* other : readings) {
        owners.push_back(&other->owner);
    }
    if (take(statement.owner, owners)) {
        taken.push_back({std::nullopt, "owner", std::string(reason)});
    }
    for (std::size_t i = 0; i < statement.transactions.size(); ++i) {
        Transaction& t = statement.transactions[i];
        std::vector<const Transaction*> rows;
        for (const Statement* other : readings) {
            if (const auto same = same_movement(t, i, other->transactions)) {
                rows.push_back(&other->transactions[same->first]);
            }
        }
        for (const auto& [key, text] : {std::pair{"label", &Transaction::label},
                                        std::pair{"counterparty", &Transaction::counterparty},
                                        std::pair{"message", &Transaction::message}}) {
            std::vector<const std::string*> theirs;
            for (const Transaction* row : rows) {
                theirs.push_back(&(row->*text));
            }
            if (take(t.*text, theirs)) {
                taken.push_back({i, key, std::string(reason)});
            }
        }
    }
    return taken;
}

// The statements of `others` that the reading `reading` gave, or every other one.
std::vector<const Statement*> statements_of(const std::vector<ReadStatement>& others,
                                            std::size_t reading, bool of_reading) {
    std::vector<const Statement*> statements;
    for (const ReadStatement& other : others) {
        if ((other.reading == reading) == of_reading) {
            statements.push_back(&other.statement);
        }
    }
    return statements;
}

}  // namespace

std::vector<DoubtfulField> take_first_reading_marks_on_capitals(
    Statement& statement, std::size_t reading, const std::vector<ReadStatement>& others) {
    constexpr std::size_t FIRST_READING = 0;
    if (reading == FIRST_READING) {
        return {};
    }
    return take_text_fields(statement, statements_of(others, FIRST_READING, true),
                            take_marks_on_capitals, MARKS_TAKEN_FROM_FIRST_READING);
}

std::vector<DoubtfulField> take_legal_forms_read_otherwise(
    Statement& statement, std::size_t reading, const std::vector<ReadStatement>& others) {
    return take_text_fields(statement, statements_of(others, reading, false), take_legal_form,
                            LEGAL_FORM_READ_OTHERWISE);
}

bool made_from_place(const Transaction& t, std::size_t index) {
    return t.identifier == std::to_string(index + 1);
}

std::vector<DoubtfulField> numbers_only_others_read(const Statement& statement,
                                                    const std::vector<OtherReading>& others) {
    std::vector<DoubtfulField> named;
    for (std::size_t i = 0; i < statement.transactions.size(); ++i) {
        const Transaction& t = statement.transactions[i];
        for (const OtherReading& other : others) {
            const std::vector<Transaction>& rows = other.statement.transactions;
            const auto same = same_movement(t, i, rows);
            if (!same) {
                continue;
            }
            const Transaction& theirs = rows[same->first];
            for (const auto& [key, symbol] :
                 {std::pair{"variable_symbol", &Transaction::variable_symbol},
                  std::pair{"constant_symbol", &Transaction::constant_symbol},
                  std::pair{"specific_symbol", &Transaction::specific_symbol}}) {
                const std::string& read = theirs.*symbol;
                if ((t.*symbol).empty() && !read.empty() && read != "-") {
                    named.push_back({i, key, std::string(SYMBOL_READ_BY_OTHERS_ONLY)});
                }
            }
            if (made_from_place(t, i) && reference_found(theirs, same->first)) {
                named.push_back({i, "identifier", std::string(REFERENCE_LOST)});
            }
        }
    }
    // A field once, as several readings may name it.
    std::vector<DoubtfulField> once;
    for (DoubtfulField& field : named) {
        if (std::none_of(once.begin(), once.end(), [&](const DoubtfulField& kept) {
                return kept.transaction == field.transaction && kept.field == field.field;
            })) {
            once.push_back(std::move(field));
        }
    }
    return once;
}

ReadingAgreement compare_with_other_readings(const Statement& statement,
                                             const std::vector<OtherReading>& others) {
    ReadingAgreement agreement;
    for (const HeaderField& field : header_fields()) {
        const std::string value = field.value(statement);
        const bool confirmed =
            std::any_of(others.begin(), others.end(), [&](const OtherReading& o) {
                const auto& missing = o.missing_fields;
                return std::find(missing.begin(), missing.end(), field.key) == missing.end() &&
                       field.value(o.statement) == value;
            });
        if (!confirmed) {
            agreement.unconfirmed.push_back(
                {std::nullopt, std::string(field.key), unconfirmed(field.name)});
        }
    }

    const auto& fields = transaction_fields();
    const std::vector<Transaction>& transactions = statement.transactions;
    // Where most rows have a reference, the layout prints one for nearly every row, and a
    // row numbered by its place most likely lost its own. Where many rows have none (card
    // payments, fees), such a row is no sign of a lost one.
    std::size_t referenced_rows = 0;
    for (std::size_t i = 0; i < transactions.size(); ++i) {
        referenced_rows += made_from_place(transactions[i], i) ? 0 : 1;
    }
    const bool references_printed = referenced_rows * 2 > transactions.size();
    for (std::size_t i = 0; i < transactions.size(); ++i) {
        const Transaction& t = transactions[i];
        FieldMask confirmed = 0;
        bool found = false;
        bool referenced_elsewhere = false;  // another reading found this row's reference
        bool identifier_disputed = false;   // another reading found another reference
        for (const OtherReading& other : others) {
            const std::vector<Transaction>& rows = other.statement.transactions;
            if (const auto same = same_movement(t, i, rows)) {
                const auto [best_row, mask] = *same;
                confirmed |= mask;
                found = true;
                referenced_elsewhere =
                    referenced_elsewhere || reference_found(rows[best_row], best_row);
                identifier_disputed =
                    identifier_disputed ||
                    (!made_from_place(t, i) && reference_found(rows[best_row], best_row) &&
                     rows[best_row].identifier != t.identifier);
            }
        }
        agreement.transactions_found += found ? 1 : 0;
        for (std::size_t f = 0; f < fields.size(); ++f) {
            // Of a row no other reading has, only what it holds is in doubt.
            if ((confirmed & (1U << f)) == 0 && (found || !fields[f].value(t).empty())) {
                agreement.unconfirmed.push_back(
                    {i, std::string(fields[f].key), unconfirmed(fields[f].name)});
            }
        }
        if ((references_printed || referenced_elsewhere) && made_from_place(t, i)) {
            // Most rows, or another reading of this row, have a reference: this row's was
            // there too, but not read.
            agreement.unconfirmed.push_back({i, "identifier", std::string(REFERENCE_LOST)});
        } else if ((confirmed & IDENTIFIER_BIT) == 0 && (found || !made_from_place(t, i))) {
            agreement.unconfirmed.push_back({i, "identifier", unconfirmed("Identifikace")});
        } else if (identifier_disputed) {
            agreement.disputed.push_back({i, "identifier", std::string(IDENTIFIER_DISPUTED)});
        }
    }
    return agreement;
}

namespace {

// What a matching reference adds to the weight of a row's agreeing numbers.
constexpr int REFERENCE_WEIGHT = 2;
// At most this many amounts are put right, from at most this many rows that other readings
// read otherwise, with at most this many amounts each: a scan misread more than that is
// for a person to put right, and the search stays small.
constexpr std::size_t MOST_SETTLED_AMOUNTS = 4;
constexpr std::size_t MOST_ROWS_READ_OTHERWISE = 12;
constexpr std::size_t MOST_AMOUNTS_PER_ROW = 3;

bool totals_agree(const Statement& statement) {
    try {
        return statement_validation_errors(statement).empty();
    } catch (const ConversionError&) {
        return false;  // sums beyond the range
    }
}

// The amounts other readings read for the row at `index` otherwise than it: each from the
// one row of a reading that is the same movement by every number but the amount.
std::vector<Decimal> amounts_read_otherwise(const Transaction& t, std::size_t index,
                                            const std::vector<OtherReading>& others) {
    constexpr FieldMask AMOUNT_BIT = 1U << 2;
    const int amount_weight = transaction_fields()[2].weight;
    std::vector<Decimal> amounts;
    for (const OtherReading& other : others) {
        const std::vector<Transaction>& rows = other.statement.transactions;
        int best_weight = 0;
        const Transaction* best = nullptr;
        for (std::size_t j = 0; j < rows.size(); ++j) {
            auto [mask, weight] = agreeing_fields(t, index, rows[j], j);
            weight -= (mask & AMOUNT_BIT) != 0 ? amount_weight : 0;
            weight +=
                (mask & IDENTIFIER_BIT) != 0 && reference_found(t, index) ? REFERENCE_WEIGHT : 0;
            if (weight > best_weight) {
                best_weight = weight;
                best = &rows[j];
            } else if (weight == best_weight) {
                best = nullptr;  // two rows alike: neither is taken
            }
        }
        if (best != nullptr && best_weight >= SAME_MOVEMENT_WEIGHT && best->amount != t.amount &&
            std::find(amounts.begin(), amounts.end(), best->amount) == amounts.end() &&
            amounts.size() < MOST_AMOUNTS_PER_ROW) {
            amounts.push_back(best->amount);
        }
    }
    return amounts;
}

}  // namespace

std::vector<std::size_t> settle_amounts_by_totals(Statement& statement,
                                                  const std::vector<OtherReading>& others,
                                                  bool totals_from_movements) {
    std::vector<Transaction>& rows = statement.transactions;
    const Decimal debit_total = statement.debit_total;
    const Decimal credit_total = statement.credit_total;
    const auto agrees = [&] {
        if (totals_from_movements) {
            try {
                const MovementTotals sums = movement_totals(rows);
                statement.debit_total = sums.debit;
                statement.credit_total = sums.credit;
            } catch (const ConversionError&) {
                return false;  // sums beyond the range
            }
        }
        return totals_agree(statement);
    };
    const auto totals_as_read = [&] {
        statement.debit_total = debit_total;
        statement.credit_total = credit_total;
    };
    if (agrees()) {
        totals_as_read();
        return {};
    }
    std::vector<std::pair<std::size_t, std::vector<Decimal>>> read_otherwise;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::vector<Decimal> amounts = amounts_read_otherwise(rows[i], i, others);
        if (!amounts.empty()) {
            read_otherwise.emplace_back(i, std::move(amounts));
        }
    }
    if (read_otherwise.empty() || read_otherwise.size() > MOST_ROWS_READ_OTHERWISE) {
        totals_as_read();
        return {};
    }
    // Every choice of up to MOST_SETTLED_AMOUNTS rows and one of their other amounts, tried
    // on the statement itself and undone; the search stops at a second choice that agrees.
    std::vector<std::pair<std::size_t, Decimal>> chosen;
    std::optional<std::vector<std::pair<std::size_t, Decimal>>> agreeing;
    bool several = false;
    const auto visit = [&](const auto& self, std::size_t next) -> void {
        if (!chosen.empty() && agrees()) {
            several = agreeing.has_value();
            agreeing = chosen;
        }
        for (std::size_t k = next;
             k < read_otherwise.size() && !several && chosen.size() < MOST_SETTLED_AMOUNTS; ++k) {
            auto& [row, amounts] = read_otherwise[k];
            const Decimal read = rows[row].amount;
            for (const Decimal& amount : amounts) {
                rows[row].amount = amount;
                chosen.emplace_back(row, amount);
                self(self, k + 1);
                chosen.pop_back();
                if (several) {
                    break;
                }
            }
            rows[row].amount = read;
        }
    };
    visit(visit, 0);
    totals_as_read();
    if (several || !agreeing) {
        return {};
    }
    std::vector<std::size_t> settled;
    for (const auto& [row, amount] : *agreeing) {
        rows[row].amount = amount;
        settled.push_back(row);
    }
    agrees();  // a layout that sums its rows sums the amounts taken
    return settled;
}

bool settle_misordered_dates(Statement& statement, const std::vector<Statement>& others,
                             std::vector<DoubtfulField>& doubtful) {
    const auto same_movement = [](const Transaction& a, const Transaction& b) {
        return a.amount == b.amount ||
               (!a.counter_account.empty() && a.counter_account == b.counter_account) ||
               (!a.identifier.empty() && a.identifier == b.identifier);
    };
    // A date that cannot be read (a lenient reading) stands anywhere.
    const auto earlier_date = [](const Transaction& a, const Transaction& b) {
        return a.date.ok() && b.date.ok() &&
               std::chrono::sys_days(a.date) < std::chrono::sys_days(b.date);
    };
    const std::vector<std::size_t> rows = misordered_rows(statement.transactions);
    if (rows.empty()) {
        return false;
    }
    const std::vector<DoubtfulField> checked = check_plausibility(statement);
    std::optional<DoubtfulField> value_date_left;
    bool settled = false;
    for (const std::size_t row : rows) {
        Transaction& misread = statement.transactions[row];
        const Transaction* found = nullptr;  // the other reading's row, dated in order
        bool ambiguous = false;
        for (const Statement& other : others) {
            if (other.transactions.size() != statement.transactions.size()) {
                continue;
            }
            const Transaction& candidate = other.transactions[row];
            if (!candidate.date.ok() || candidate.date == misread.date ||
                !same_movement(candidate, misread)) {
                continue;
            }
            std::vector<Transaction> dated = statement.transactions;
            dated[row].date = candidate.date;
            if (!std::is_sorted(dated.begin(), dated.end(), earlier_date)) {
                continue;
            }
            ambiguous = ambiguous || (found != nullptr && found->date != candidate.date);
            found = &candidate;
        }
        if (found == nullptr || ambiguous) {
            continue;
        }
        if (misread.value_date == misread.date) {
            if (found->value_date == found->date) {
                misread.value_date = found->date;
            } else {
                // Read as the misread date, it is likely misread too, but nothing tells how.
                value_date_left = DoubtfulField{
                    row, "value_date",
                    "Datum valuty zní stejně jako datum zaúčtování, které jiné čtení skenu "
                    "přečetlo jinak: ověřte obě podle stránky PDF."};
            }
        }
        misread.date = found->date;
        settled = true;
        break;
    }
    if (settled) {
        // The doubts the checks raised over the misread date go with it.
        const std::vector<DoubtfulField> now = check_plausibility(statement);
        std::erase_if(doubtful, [&](const DoubtfulField& doubt) {
            return std::find(checked.begin(), checked.end(), doubt) != checked.end() &&
                   std::find(now.begin(), now.end(), doubt) == now.end();
        });
        if (value_date_left) {
            std::erase_if(doubtful, [&](const DoubtfulField& doubt) {
                return doubt.transaction == value_date_left->transaction &&
                       doubt.field == value_date_left->field;
            });
            doubtful.push_back(std::move(*value_date_left));
        }
    }
    return settled;
}

}  // namespace vyp
