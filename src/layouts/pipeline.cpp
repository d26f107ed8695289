#include "layouts/pipeline.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/errors.h"
#include "core/ocr.h"
#include "core/ocr_evidence.h"
#include "core/ocr_labels.h"
#include "core/plausibility.h"
#include "core/reading_agreement.h"
#include "core/regex.h"
#include "core/statement_doubts.h"
#include "core/text.h"
#include "core/tokens.h"
#include "core/totals.h"

namespace vyp {

namespace {

// OCR opens the file the same way as the text layer; when that already failed, trying it
// would only repeat the message.
bool pdf_unreadable(const ConversionError& error) {
    return dynamic_cast<const PdfUnreadable*>(&error) != nullptr;
}

// True when two statements read the same numbers: every amount, date, account, code,
// symbol and identifier, where one misread digit would make them differ. A layout numbers
// a movement by its place when it finds no reference of its own; such a number was not
// read, so it agrees with the reference the other statement found (a tidied label lets
// a layout find the reference line that OCR misspelled).
bool same_numbers(const Statement& a, const Statement& b) {
    const auto header = [](const Statement& s) {
        return std::tie(s.year, s.number, s.period_start, s.period_end, s.account, s.bank_code,
                        s.currency, s.opening_balance, s.closing_balance, s.debit_total,
                        s.credit_total, s.iban_prefix);
    };
    const auto movement = [](const Transaction& t) {
        return std::tie(t.date, t.value_date, t.amount, t.balance, t.counter_account, t.bank_code,
                        t.variable_symbol, t.constant_symbol, t.specific_symbol);
    };
    std::size_t position = 0;
    const auto same_identifier = [&](const Transaction& x, const Transaction& y) {
        const std::size_t index = position++;
        return x.identifier == y.identifier || made_from_place(x, index) ||
               made_from_place(y, index);
    };
    return header(a) == header(b) &&
           std::equal(a.transactions.begin(), a.transactions.end(), b.transactions.begin(),
                      b.transactions.end(), [&](const Transaction& x, const Transaction& y) {
                          return same_identifier(x, y) && movement(x) == movement(y);
                      });
}

// The checks a statement read from a scan must pass besides its totals: the plausibility
// checks and, where it prints running balances, balances that follow one from another: a
// misread running balance leaves every total agreeing, and only the chain of balances
// shows it.
std::vector<DoubtfulField> ocr_statement_doubts(const Statement& statement) {
    std::vector<DoubtfulField> doubts = check_plausibility(statement);
    merge_doubtful_fields(doubts, running_balance_doubts(statement).fields);
    return doubts;
}

// How much of what OCR misreads a statement's text fields show: the fields with OCR noise
// (see text_field_doubts), then the words of the owner, labels, counterparties and messages
// the Czech dictionary does not know as written.
std::pair<std::size_t, std::size_t> text_misreadings(const Statement& statement) {
    static const std::optional<std::filesystem::path> dictionary = czech_dictionary();
    static const Regex word(R"((?<![\p{L}\p{N}.@])\p{L}{3,24}(?![\p{L}\p{N}@]|\.\p{L}))");
    std::size_t unknown = 0;
    const auto count = [&](const std::string& text) {
        for (const Regex::Match& m : word.find_all(text)) {
            unknown += dictionary_knows_word(m.view(), dictionary) ? 0 : 1;
        }
    };
    count(statement.owner);
    for (const Transaction& t : statement.transactions) {
        count(t.label);
        count(t.counterparty);
        count(t.message);
    }
    return {text_field_doubts(statement).size(), unknown};
}

// How many rows of a statement a layout numbered by their place, having found no
// reference of their own.
std::size_t references_lost(const Statement& statement) {
    std::size_t lost = 0;
    for (std::size_t i = 0; i < statement.transactions.size(); ++i) {
        lost += made_from_place(statement.transactions[i], i) ? 1 : 0;
    }
    return lost;
}

// A statement whose totals agree but that no other reading confirmed as a whole, kept in
// case no reading does better.
struct UnconfirmedReading {
    StatementReading reading;
    std::size_t reading_index = 0;
    Layout layout = Layout::KB;
    std::vector<DoubtfulField> settled;  // amounts taken from other readings
};

// The text of one reading, as read or tidied.
struct ReadingText {
    std::size_t reading_index = 0;
    std::string text;
};

// The texts of the readings other than a given one, read leniently with a layout; each
// set is read once, however many statements of that reading it is compared with.
struct OtherReadings {
    const std::filesystem::path& pdf;
    const std::vector<ReadingText>& texts;
    std::map<std::pair<std::size_t, Layout>, std::vector<OtherReading>> read = {};
};

const std::vector<OtherReading>& others_than(OtherReadings& readings, std::size_t reading_index,
                                             Layout layout) {
    const auto [at, first_asked] = readings.read.try_emplace({reading_index, layout});
    if (first_asked) {
        for (const ReadingText& text : readings.texts) {
            if (text.reading_index == reading_index) {
                continue;
            }
            if (std::optional<OtherReading> other =
                    read_other_reading(readings.pdf, text.text, layout)) {
                at->second.push_back(std::move(*other));
            }
        }
    }
    return at->second;
}

// How many movements more than half of `others` have that `statement` does not: rows it
// lost, which no doubt of its own fields shows (a row of 0,00 leaves the totals as they are).
std::size_t rows_others_have(const Statement& statement, const std::vector<OtherReading>& others) {
    if (others.empty()) {
        return 0;
    }
    const std::vector<OtherReading> candidate{{.statement = statement, .missing_fields = {}}};
    std::vector<std::size_t> lacking;
    for (const OtherReading& other : others) {
        const std::size_t found =
            compare_with_other_readings(other.statement, candidate).transactions_found;
        lacking.push_back(other.statement.transactions.size() - found);
    }
    std::sort(lacking.begin(), lacking.end(), std::greater<>());
    return lacking[lacking.size() / 2];
}

// Of the statements no reading confirmed as a whole, the one that lacks the fewest rows
// other readings have (see rows_others_have), then with the fewest fields in doubt once
// every other reading's text is read leniently and compared with it field by field; the
// first on a tie. The fields no other reading read alike join its doubtful
// fields, and so do the text fields that show OCR noise (see text_field_doubts) and, once
// it is chosen, the identifiers other readings read in different ways. A
// statement whose transactions most other readings do not have at all is not taken: what
// it reads would rest on one reading alone.
std::optional<StatementReading> best_unconfirmed_reading(
    std::vector<UnconfirmedReading>& candidates, OtherReadings& readings) {
    std::optional<StatementReading> best;
    std::vector<DoubtfulField> best_disputed;
    std::size_t best_lacking = 0;
    for (UnconfirmedReading& candidate : candidates) {
        const std::vector<OtherReading>& others =
            others_than(readings, candidate.reading_index, candidate.layout);
        const Statement& statement = candidate.reading.statement;
        const ReadingAgreement agreement = compare_with_other_readings(statement, others);
        if (agreement.transactions_found * 2 < statement.transactions.size()) {
            continue;
        }
        // What the editor would point out (running balances that do not follow, words OCR
        // was unsure of, the plausibility checks), then what no other reading bears out.
        std::vector<DoubtfulField>& doubtful = candidate.reading.doubtful;
        doubtful = candidate.settled;
        merge_doubtful_fields(
            doubtful,
            find_statement_doubts(statement, locate_transactions(statement, *candidate.reading.ocr))
                .fields);
        merge_doubtful_fields(doubtful, agreement.unconfirmed);
        // Like a further reading, it shows what OCR added to its text fields.
        merge_doubtful_fields(doubtful, text_field_doubts(statement));
        const std::size_t lacking = rows_others_have(statement, others);
        if (!best || lacking < best_lacking ||
            (lacking == best_lacking && doubtful.size() < best->doubtful.size())) {
            best = std::move(candidate.reading);
            best_disputed = agreement.disputed;
            best_lacking = lacking;
        }
    }
    // Named once chosen, so that they do not weigh in the choice.
    if (best) {
        merge_doubtful_fields(best->doubtful, best_disputed);
    }
    return best;
}

}  // namespace

// Reads the scan once as it is and, when that statement fails a check (a plausibility
// check included), again with the further readings. A prepared image or a tidied text can
// make the totals agree with a digit still misread, so a statement the first reading's
// text as read does not give is taken only when another reading read the same numbers, or,
// for the first reading's tidied text when its text as read gives no statement at all,
// when it passes every check. The first statement taken that passes every check wins;
// when none does, the first taken whose totals agree comes with its doubtful fields. Without
// one, a statement whose totals agree but that was not taken comes with the fields that no
// other reading bears out (see best_unconfirmed_reading); so does one whose totals agree
// once amounts other readings read otherwise take the place of its own (see
// settle_amounts_by_totals), with those amounts named. Without that the first reading's
// failure stands. Failures of the OCR itself (no engine, an unreadable page, the
// time limit) end the road at once: another reading would only repeat them.
StatementReading _choose_ocr_statement(const std::filesystem::path& pdf,
                                       const OcrTextSource& source) {
    static const std::vector<std::string_view> labels = all_ocr_labels();

    std::exception_ptr first_failure;
    std::optional<StatementReading> doubtful;
    // What the earlier readings read, totals unchecked, with the text each was read from.
    std::vector<std::pair<Statement, OcrText>> earlier;
    std::vector<Statement> every_reading;  // what every reading read, totals unchecked
    std::vector<UnconfirmedReading> unconfirmed;
    std::vector<UnconfirmedReading> disagreeing;  // statements whose totals do not agree
    std::vector<ReadingText> texts;
    // The words every reading's page images showed printed without marks: a reading of a
    // binarised image, which cannot tell, may be the one taken.
    std::vector<OcrWord> printed_plain_words;
    std::size_t reading_index = 0;
    // True when the reading gave a statement that is taken and passes every check.
    const auto read = [&](const OcrReading& reading, bool first, StatementReading& passed) {
        OcrText ocr = source.read(reading);
        for (const OcrPage& page : ocr.pages) {
            std::copy_if(page.words.begin(), page.words.end(),
                         std::back_inserter(printed_plain_words),
                         [](const OcrWord& word) { return word.printed_plain; });
        }
        // The text tidied (its lines kept apart, specks blanked out, misread labels put
        // right), then as read; a failure is told as the first reading's text as read
        // gives it.
        const std::string& as_read = ocr.text;
        std::string tidied = tidy_ocr_text(ocr_text_to_tidy(ocr), labels);
        const bool any_tidied = tidied != as_read;
        const std::size_t this_reading = reading_index++;
        texts.push_back({.reading_index = this_reading, .text = as_read});
        if (any_tidied) {
            texts.push_back({.reading_index = this_reading, .text = tidied});
        }
        const auto keep = [&](std::vector<UnconfirmedReading>& kept, const Statement& statement,
                              const std::string& text) {
            const OcrTextReading recognised_text;
            kept.push_back({.reading = {.statement = statement,
                                        .doubtful = {},
                                        .ocr = OcrText{.text = text, .pages = ocr.pages},
                                        .dropped_noise = {}},
                            .reading_index = this_reading,
                            .layout = detect_layout(text),
                            .settled = {}});
        };
        const auto note_failure = [&](const std::string* text) {
            if (first && text == &as_read && !first_failure) {
                first_failure = std::current_exception();
            }
        };
        // Each text's statement, tidied first; `agrees` when its totals agree.
        struct Parsed {
            Statement statement;
            bool agrees = false;
            const std::string* text = nullptr;
        };
        std::vector<Parsed> parsed;
        for (const std::string* text :
             std::array<const std::string*, 2>{any_tidied ? &tidied : nullptr, &as_read}) {
            if (text == nullptr) {
                continue;
            }
            Parsed p{.statement = {}, .agrees = false, .text = text};
            try {
                const OcrTextReading recognised_text;
                p.statement = _parse_statement_text(pdf, *text, false);
                p.statement.used_ocr = true;
            } catch (const std::invalid_argument&) {
                // Layouts throw ConversionError, and invalid_argument for a date that does
                // not exist.
                note_failure(text);
                continue;
            }
            try {
                validate_statement(p.statement);
                p.agrees = true;
            } catch (const std::invalid_argument&) {
                note_failure(text);
                if (!p.statement.transactions.empty()) {
                    keep(disagreeing, p.statement, *text);
                }
            }
            every_reading.push_back(p.statement);
            parsed.push_back(std::move(p));
        }
        // The first reading's text as read stands as before, and its tidied text where it
        // reads the same numbers (only text fields differ then), or where it reads references
        // the text as read lost and shows fewer doubts (a misread label left a reference to
        // the message, "Refl:" for "Ref1:"). Where the text as read gives no statement at
        // all (a misread label or marker), the tidied text stands alone when it passes every
        // check. Every other statement needs another reading that read the same numbers.
        const auto first_as_read = std::find_if(parsed.begin(), parsed.end(), [&](const Parsed& p) {
            return first && p.text == &as_read && p.agrees;
        });
        const bool as_read_unreadable =
            first && std::none_of(parsed.begin(), parsed.end(),
                                  [&](const Parsed& p) { return p.text == &as_read; });
        const auto tidied_reads_more = [&](const Parsed& p) {
            const Statement& read_as_printed = first_as_read->statement;
            return p.text == &tidied && p.agrees &&
                   references_lost(p.statement) < references_lost(read_as_printed) &&
                   ocr_statement_doubts(p.statement).size() <
                       ocr_statement_doubts(read_as_printed).size();
        };
        for (Parsed& p : parsed) {
            const bool confirmed_by_first =
                first_as_read != parsed.end() &&
                (same_numbers(first_as_read->statement, p.statement) || tidied_reads_more(p));
            const auto confirming =
                std::find_if(earlier.begin(), earlier.end(),
                             [&](const auto& e) { return same_numbers(e.first, p.statement); });
            const bool confirmed = confirmed_by_first || confirming != earlier.end();
            const bool tidied_alone = as_read_unreadable && p.text == &tidied;
            if (!p.agrees) {
                continue;
            }
            if (!confirmed_by_first && confirming != earlier.end() &&
                references_lost(confirming->first) <= references_lost(p.statement) &&
                text_misreadings(confirming->first) < text_misreadings(p.statement)) {
                // Both read the same numbers; the one whose text fields show less of what OCR
                // misreads is taken (a prepared image can read a label without its marks and
                // take it for a name, or read the marks a plainer image lost), unless it lost
                // a reference this one read (a speck on its line left it to the message).
                p.statement = confirming->first;
                ocr = confirming->second;
                p.text = &ocr.text;
            }
            std::vector<DoubtfulField> doubts = ocr_statement_doubts(p.statement);
            if (!first) {
                // A prepared image can read every number right and still read a date line
                // as a name or a footer into a message: such a reading wins over one whose
                // numbers are in doubt only when its text fields show nothing of the kind.
                merge_doubtful_fields(doubts, text_field_doubts(p.statement));
            }
            if (!confirmed && (!tidied_alone || !doubts.empty())) {
                // Alone, it must pass every check; it is kept in case no reading does better.
                keep(unconfirmed, p.statement, *p.text);
                continue;
            }
            if (p.text == &tidied) {
                ocr.text = std::move(tidied);
            }
            StatementReading result{.statement = std::move(p.statement),
                                    .doubtful = std::move(doubts),
                                    .ocr = std::move(ocr),
                                    .dropped_noise = {}};
            if (result.doubtful.empty()) {
                passed = std::move(result);
                return true;
            }
            if (!doubtful) {
                doubtful = std::move(result);
            }
            return false;
        }
        for (Parsed& p : parsed) {
            if (!p.statement.transactions.empty()) {
                earlier.emplace_back(std::move(p.statement),
                                     OcrText{.text = *p.text, .pages = ocr.pages});
            }
        }
        return false;
    };
    // Every statement taken comes with the booking date for a value date OCR could not read,
    // and with a running balance, its own bank code, a date that breaks the order of its
    // rows, an identifier of the wrong shape, legal forms and marks on capitals, a year
    // misread in one digit and a zero or "O" of an identifier read among the other kind, or
    // otherwise than the first reading read it, put right where the statement or the other
    // readings tell them (once the readings are chosen and compared as they read them); its
    // text fields tidied; and with the doubts that follow from the others or that no reading
    // can settle. One that no other reading confirmed (`alone`) comes with the numbers no
    // other reading read alike, too.
    const auto finish = [&](StatementReading&& taken, bool alone = false) {
        merge_doubtful_fields(taken.doubtful, fill_unread_value_dates(taken.statement));
        settle_misread_balances(taken.statement, taken.doubtful);
        if (taken.ocr) {
            settle_own_bank_code(taken.statement, issuer_bank_code(detect_layout(taken.ocr->text)),
                                 taken.doubtful);
        }
        settle_misordered_dates(taken.statement, every_reading, taken.doubtful);
        // Every reading's texts read leniently: one that failed a check may still hold
        // the identifier right (it lost a row, or misread a date), and each shows how
        // the others read the text fields.
        const auto own = std::find_if(texts.begin(), texts.end(), [&](const ReadingText& text) {
            return taken.ocr && text.text == taken.ocr->text;
        });
        const bool shapes_in_doubt = !identifier_shape_doubts(taken.statement).empty();
        const bool other_readings =
            own != texts.end() &&
            std::any_of(texts.begin(), texts.end(), [&](const ReadingText& text) {
                return text.reading_index != own->reading_index;
            });
        std::vector<ReadStatement> others;
        std::vector<ReadStatement> others_alone;  // of the other readings alone
        std::vector<OtherReading> other_numbers;  // the same, with the fields they lack
        if (taken.ocr && (shapes_in_doubt || other_readings)) {
            const Layout layout = detect_layout(taken.ocr->text);
            for (const ReadingText& text : texts) {
                if (std::optional<OtherReading> other =
                        read_other_reading(pdf, text.text, layout)) {
                    others.push_back({text.reading_index, other->statement});
                    if (own != texts.end() && text.reading_index != own->reading_index) {
                        others_alone.push_back(others.back());
                        other_numbers.push_back(std::move(*other));
                    }
                }
            }
        }
        // Where the taken reading misread the leading digits of so many identifiers that
        // they share no start, the other readings may show the one they share. Each step
        // below looks at the identifiers of the wrong shape alone.
        const std::string start_of_others =
            identifier_start_of_readings(taken.statement, others_alone);
        merge_doubtful_fields(
            taken.doubtful, settle_misshapen_identifiers(taken.statement, others, start_of_others));
        mend_zeros_of_identifier_starts(taken.statement, start_of_others, taken.doubtful);
        merge_doubtful_fields(taken.doubtful,
                              identifier_shape_doubts(taken.statement, start_of_others));
        // A prepared image reads an "O" of an identifier as a zero more often.
        if (own != texts.end() && own->reading_index != 0) {
            std::vector<ReadStatement> first_reading;
            std::copy_if(others.begin(), others.end(), std::back_inserter(first_reading),
                         [](const ReadStatement& other) { return other.reading == 0; });
            take_first_reading_letters_o(taken.statement, first_reading);
        }
        // The marks a binarised image lost, other readings may show.
        std::vector<std::string> other_texts;
        if (other_readings) {
            for (const ReadingText& text : texts) {
                if (text.reading_index != own->reading_index) {
                    other_texts.push_back(text.text);
                }
            }
        }
        taken.dropped_noise =
            tidy_ocr_text_fields(taken.statement, taken.ocr, printed_plain_words, other_texts);
        if (other_readings) {
            merge_doubtful_fields(taken.doubtful, take_legal_forms_read_otherwise(
                                                      taken.statement, own->reading_index, others));
            merge_doubtful_fields(taken.doubtful, take_first_reading_marks_on_capitals(
                                                      taken.statement, own->reading_index, others));
            // The text fields that the other readings read with other digits or signs, or the
            // first with marks this one lacks.
            merge_doubtful_fields(
                taken.doubtful,
                text_fields_read_otherwise(taken.statement, own->reading_index, std::move(others)));
        }
        if (alone && other_readings) {
            merge_doubtful_fields(
                taken.doubtful,
                compare_with_other_readings(taken.statement, other_numbers).unconfirmed);
        }
        // Symbols and references only other readings read: lost with a line.
        merge_doubtful_fields(taken.doubtful,
                              numbers_only_others_read(taken.statement, other_numbers));
        // Last, as the other readings read them alike.
        mend_misread_years(taken.statement, taken.doubtful);
        read_confusable_identifier_characters(taken.statement);
        add_related_doubts(taken.statement, taken.doubtful);
        return std::move(taken);
    };
    StatementReading passed;
    if (read(FIRST_OCR_READING, true, passed)) {
        return finish(std::move(passed));
    }
    // A further reading: whether its statement is taken (it passed every check), or no
    // more can be read (no time is left, or the scan cannot be read again).
    enum class Further { taken, failed, stop };
    const auto read_further = [&](const OcrReading& reading) {
        if (!source.time_left()) {
            return Further::stop;
        }
        try {
            return read(reading, false, passed) ? Further::taken : Further::failed;
        } catch (const ConversionError&) {
            return Further::stop;
        }
    };
    for (const OcrReading& reading : further_ocr_readings()) {
        const Further further = read_further(reading);
        if (further == Further::taken) {
            return finish(std::move(passed));
        }
        if (further == Further::stop) {
            break;
        }
    }
    // The statement the readings so far give short of passing every check, if any.
    const auto best_so_far = [&]() -> std::optional<StatementReading> {
        if (doubtful) {
            return finish(std::move(*doubtful), /*alone=*/true);
        }
        // A statement whose totals agree once amounts another reading read otherwise take
        // the place of its own competes with those no reading confirmed, its taken amounts
        // named.
        OtherReadings readings{.pdf = pdf, .texts = texts};
        for (UnconfirmedReading& candidate : disagreeing) {
            const std::vector<std::size_t> settled = settle_amounts_by_totals(
                candidate.reading.statement,
                others_than(readings, candidate.reading_index, candidate.layout),
                totals_from_movements(candidate.layout));
            for (const std::size_t row : settled) {
                candidate.settled.push_back({row, "amount", std::string(AMOUNT_SETTLED_BY_TOTALS)});
            }
            if (!settled.empty()) {
                unconfirmed.push_back(std::move(candidate));
            }
        }
        disagreeing.clear();
        if (std::optional<StatementReading> best =
                best_unconfirmed_reading(unconfirmed, readings)) {
            return finish(std::move(*best));
        }
        return std::nullopt;
    };
    if (std::optional<StatementReading> best = best_so_far()) {
        return std::move(*best);
    }
    // Only where every reading so far would end in a refusal: a statement that converts
    // now, flagged or not, keeps the readings it came from.
    for (const OcrReading& reading : last_ocr_readings()) {
        const Further further = read_further(reading);
        if (further == Further::taken) {
            return finish(std::move(passed));
        }
        if (further == Further::stop) {
            break;
        }
        if (std::optional<StatementReading> best = best_so_far()) {
            return std::move(*best);
        }
    }
    std::rethrow_exception(first_failure);
}

StatementReading choose_ocr_statement(const std::filesystem::path& pdf,
                                      const OcrReadingReader& read) {
    using Clock = std::chrono::steady_clock;
    const OcrLimits limits;
    const Clock::time_point deadline = Clock::now() + limits.document_time;
    return _choose_ocr_statement(
        pdf, {.read =
                  [&](const OcrReading& reading) {
                      OcrLimits left = limits;
                      left.document_time =
                          std::chrono::duration_cast<std::chrono::seconds>(deadline - Clock::now());
                      return read(reading, left);
                  },
              .time_left = [&] { return Clock::now() < deadline; }});
}

namespace {

StatementReading read_ocr_statement(const std::filesystem::path& pdf, std::string_view password) {
    const std::optional<std::filesystem::path> bundle = bundle_folder();
    return choose_ocr_statement(pdf, [&](const OcrReading& reading, const OcrLimits& limits) {
        return _read_pdf_ocr(pdf, bundle, limits, password, reading);
    });
}

}  // namespace

std::optional<OtherReading> read_other_reading(const std::filesystem::path& pdf,
                                               std::string_view text, Layout layout) {
    try {
        const OcrTextReading recognised_text;
        LenientStatement read = read_statement_text_leniently(pdf, text, layout);
        return OtherReading{.statement = std::move(read.statement),
                            .missing_fields = std::move(read.missing_fields)};
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

namespace {

// Words of capitals the page shows without marks (see OcrWord::printed_plain), without the
// punctuation around them.
using PlainWords = std::set<std::string, std::less<>>;

constexpr std::string_view WORD_PUNCTUATION = ",.;:()\"'";

std::string_view bare_word(std::string_view word) {
    while (!word.empty() && WORD_PUNCTUATION.find(word.front()) != std::string_view::npos) {
        word.remove_prefix(1);
    }
    while (!word.empty() && WORD_PUNCTUATION.find(word.back()) != std::string_view::npos) {
        word.remove_suffix(1);
    }
    return word;
}

PlainWords words_printed_plain(std::span<const OcrPage> pages) {
    PlainWords plain;
    for (const OcrPage& page : pages) {
        for (const OcrWord& word : page.words) {
            if (word.printed_plain) {
                plain.emplace(bare_word(word.text));
            }
        }
    }
    return plain;
}

// `marked` (the field `plain` with marks put back) with the words the page shows printed
// without marks as they are in `plain`.
std::string keep_words_printed_plain(const std::string& marked, std::string_view plain,
                                     const PlainWords& printed_plain) {
    const std::vector<std::string_view> marked_words = split_words(marked);
    const std::vector<std::string_view> plain_words = split_words(plain);
    if (printed_plain.empty() || marked_words.size() != plain_words.size()) {
        return marked;
    }
    std::vector<std::pair<std::string_view, std::string_view>> kept;
    for (std::size_t i = 0; i < marked_words.size(); ++i) {
        if (marked_words[i] != plain_words[i] &&
            printed_plain.contains(bare_word(plain_words[i]))) {
            kept.emplace_back(marked_words[i], plain_words[i]);
        }
    }
    return with_words_replaced(marked, kept);
}

// `field` with each word that OCR read with a wrong mark put right, where the dictionary
// knows one word only that differs from it in its marks and keeps a mark wherever OCR saw
// one ("Vybér" for "Výběr"), or where OCR read a marked letter as one of another shape, an
// "é" for a "č" or an "f" for an "ř" ("Finanéni" for "Finanční", "potfeby" for "potřeby"):
// as sure a guess as the marks restore_ocr_diacritics puts back.
std::string restore_misread_marks(const std::string& field,
                                  const std::optional<std::filesystem::path>& dictionary) {
    static const Regex marked_word("(?<![\\p{L}\\p{N}])\\p{L}{5,24}(?![\\p{L}\\p{N}])");
    // Whether the word meant differs from the word read in marks alone, and in the marked
    // letters OCR reads as others ("é" for "č", "f" for "ř").
    const auto misread_as = [](std::string_view meant_word, std::string_view read_word) {
        const std::u32string meant = to_u32(meant_word);
        const std::u32string read = to_u32(read_word);
        const auto letter_misread = [](char32_t m, char32_t r) {
            return marked_letter_read_as(r) == m || unmarked_letter(m) == unmarked_letter(r);
        };
        return meant.size() == read.size() &&
               std::equal(meant.begin(), meant.end(), read.begin(), letter_misread);
    };
    return marked_word.replace_all(field, [&](const Regex::Match& m) {
        const std::u32string read = to_u32(m.view());
        const bool marked_or_misread = std::any_of(read.begin(), read.end(), [](char32_t c) {
            return unmarked_letter(c) != c || marked_letter_read_as(c).has_value();
        });
        if (!marked_or_misread) {
            return m.str(0);  // other plain words are the dictionary's restore's
        }
        const std::optional<std::string> meant = dictionary_misread_word(m.view(), dictionary);
        return meant && misread_as(*meant, m.view()) ? *meant : m.str(0);
    });
}

// Why a word of a text field of an OCR statement wants a look at the page, though the
// dictionary left it as read; none when no word does.
// - A name in plain letters, four at least, that the dictionary knows with marks: in
//   capitals ("NOVAK", "HORAK" for "Horák" or "hořák"), or with a capital after the field's
//   first word ("U Lipy"). OCR loses the marks of capitals above all, and where the word is
//   a word without them too, or takes marks in more than one way, the dictionary cannot put
//   them back: only the page tells.
// - A word in plain letters, four at least, that the dictionary knows only with marks but
//   could not put them back, as they go in more than one way ("uctu": "účtu" or "účtů").
// - A word of five letters at least, not in capitals (names of firms), that the dictionary
//   does not know but takes for a misreading of one word it knows ("Vybér" for "Výběr",
//   "olatba" for "platba").
std::optional<std::string> misread_word_reason(
    std::string_view field, const std::optional<std::filesystem::path>& dictionary,
    const PlainWords& printed_plain) {
    static const Regex letters("\\p{L}+");
    const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    const auto plain_letter = [&](char c) { return upper(c) || (c >= 'a' && c <= 'z'); };
    const std::vector<std::string_view> words = split_words(field);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = bare_word(words[i]);
        if (word.size() < 4 || !letters.fullmatch(word) || printed_plain.contains(word)) {
            continue;
        }
        const bool plain = std::all_of(word.begin(), word.end(), plain_letter);
        const bool capitals = std::all_of(word.begin(), word.end(), upper);
        const bool name = i > 0 && upper(word.front());
        if (plain && (capitals || name) && dictionary_knows_word_with_marks(word, dictionary)) {
            return "Slovo „" + std::string(word) +
                   "“ zná slovník i s diakritikou, kterou OCR snadno ztratí: ověřte text podle "
                   "stránky PDF.";
        }
        if (plain && !dictionary_knows_word(word, dictionary) &&
            dictionary_knows_word_with_marks(word, dictionary)) {
            return "Slovo „" + std::string(word) +
                   "“ zná slovník jen s diakritikou, kterou OCR ztratilo a kterou nelze doplnit "
                   "jednoznačně: ověřte text podle stránky PDF.";
        }
        if (capitals || code_point_count(word) < 5) {
            continue;
        }
        if (const std::optional<std::string> meant = dictionary_misread_word(word, dictionary)) {
            return "Slovo „" + std::string(word) +
                   "“ slovník nezná, nejspíš jde o špatně přečtené „" + *meant +
                   "“: ověřte text podle stránky PDF.";
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<DoubtfulField> tidy_ocr_text_fields(Statement& statement,
                                                const std::optional<OcrText>& ocr,
                                                std::span<const OcrWord> printed_plain_elsewhere,
                                                std::span<const std::string> texts_elsewhere) {
    static const std::optional<std::filesystem::path> dictionary = czech_dictionary();
    const std::span<const OcrPage> pages =
        ocr ? std::span<const OcrPage>(ocr->pages) : std::span<const OcrPage>();
    std::vector<DoubtfulField> dropped_noise;
    MarkedSpellings spellings;
    if (ocr) {
        dropped_noise = drop_ocr_noise_words(statement, *ocr);
        std::string every_text = ocr->text;
        for (const std::string& text : texts_elsewhere) {
            every_text += '\n';
            every_text += text;
        }
        spellings = marked_spellings(every_text, dictionary);
    }
    merge_doubtful_fields(dropped_noise, drop_lone_marks_at_ends(statement));
    PlainWords printed_plain = words_printed_plain(pages);
    for (const OcrWord& word : printed_plain_elsewhere) {
        printed_plain.emplace(bare_word(word.text));
    }
    // Marks put back from the dictionary or from the same word elsewhere are a guess, not
    // what the scan showed: the editor points them out (a name may be printed without them,
    // as card terminals print "LIDL PLZEN").
    std::vector<DoubtfulField> guessed_marks;
    const auto restore = [&](std::string& field, std::optional<std::size_t> transaction,
                             std::string_view key) {
        std::string tidied = restore_blanks_after_dots(
            restore_ocr_month_case(
                restore_ocr_abbreviations(restore_ocr_capitals(restore_ocr_legal_forms(field)))),
            pages);
        if (statement.period_end.ok()) {
            tidied = restore_ocr_years_after_months(tidied,
                                                    static_cast<int>(statement.period_end.year()));
        }
        // The statement's own spelling of a word before the dictionary's guess.
        const std::string seen_elsewhere = keep_words_printed_plain(
            restore_marks_seen_elsewhere(tidied, spellings), tidied, printed_plain);
        field = restore_misread_marks(
            keep_words_printed_plain(
                restore_ocr_diacritics(restore_statement_word_marks(seen_elsewhere), dictionary),
                seen_elsewhere, printed_plain),
            dictionary);
        if (field != seen_elsewhere) {
            guessed_marks.push_back(
                {transaction, std::string(key),
                 "Diakritiku v textu doplnil slovník, ve skenu nebyla čitelná: ověřte text "
                 "podle stránky PDF."});
        } else if (field != tidied) {
            guessed_marks.push_back(
                {transaction, std::string(key),
                 "Diakritiku v textu doplnil program podle stejného slova jinde ve výpisu, ve "
                 "skenu nebyla čitelná: ověřte text podle stránky PDF."});
        } else if (std::optional<std::string> reason =
                       misread_word_reason(field, dictionary, printed_plain)) {
            guessed_marks.push_back({transaction, std::string(key), std::move(*reason)});
        } else if (trim(field).ends_with(',')) {
            // Once a legal form's comma is put right, no text ends in one: a dot or a speck
            // read as a comma ("Tržby 8. a 9. 3,"). After a day and a month it was the
            // date's dot; it is put back, and named all the same.
            static const Regex day_and_month(
                "(?<![\\p{L}\\p{N}.])(0?[1-9]|[12][0-9]|3[01])\\. ?(0?[1-9]|1[0-2])\\K,(?=\\s*$)");
            field = day_and_month.replace_all(field,
                                              [](const Regex::Match&) { return std::string("."); });
            // In a name, after a word of five letters or more, it was no dot either (no
            // abbreviation is that long) but a speck, which goes ("Příchozí úhrada,").
            static const Regex after_long_word("(?<![\\p{L}\\p{N}.])\\p{L}{5,}\\K,(?=\\s*$)");
            if (key != "message") {
                field = after_long_word.replace_all(
                    field, [](const Regex::Match&) { return std::string(); });
            }
            guessed_marks.push_back(
                {transaction, std::string(key),
                 "OCR v textu přečetlo na konci čárku, nejspíš tečku nebo šum skenu: ověřte text "
                 "podle stránky PDF."});
        }
    };
    restore(statement.owner, std::nullopt, "owner");
    for (std::size_t i = 0; i < statement.transactions.size(); ++i) {
        Transaction& transaction = statement.transactions[i];
        restore(transaction.label, i, "label");
        restore(transaction.counterparty, i, "counterparty");
        restore(transaction.message, i, "message");
    }
    merge_doubtful_fields(dropped_noise, guessed_marks);
    return dropped_noise;
}

std::vector<DoubtfulField> text_fields_read_otherwise(const Statement& statement,
                                                      std::size_t reading,
                                                      std::vector<ReadStatement> others) {
    for (ReadStatement& other : others) {
        if (other.reading != reading) {
            tidy_ocr_text_fields(other.statement, std::nullopt);
        }
    }
    return texts_read_otherwise(statement, reading, others);
}

StatementReading read_statement(const std::filesystem::path& pdf, std::string_view ocr_mode,
                                std::string_view password) {
    if (std::find(OCR_MODES.begin(), OCR_MODES.end(), ocr_mode) == OCR_MODES.end()) {
        throw ConversionError("Neznámý režim OCR: " + std::string(ocr_mode));
    }
    const auto parse_ocr = [&] { return read_ocr_statement(pdf, password); };
    if (ocr_mode == OCR_ALWAYS) {
        return parse_ocr();
    }
    try {
        return StatementReading{
            .statement = _parse_statement_text(pdf, extract_pdf_text(pdf, password), true),
            .doubtful = {},
            .ocr = std::nullopt,
            .dropped_noise = {}};
    } catch (const ConversionError& text_error) {
        if (ocr_mode == OCR_NEVER || pdf_unreadable(text_error)) {
            throw;
        }
        try {
            return parse_ocr();
        } catch (const ConversionError& ocr_error) {
            throw ConversionError("Textová vrstva: " + std::string(text_error.what()) +
                                  " OCR: " + std::string(ocr_error.what()));
        }
    }
}

Statement parse_statement(const std::filesystem::path& pdf, std::string_view ocr_mode,
                          std::string_view password) {
    return read_statement(pdf, ocr_mode, password).statement;
}

}  // namespace vyp
