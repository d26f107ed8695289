#pragma once

// How far other readings of the same scan bear out a statement: a number that readings of
// differently prepared images read alike is less likely misread than one read only once.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/plausibility.h"
#include "core/statement.h"

namespace vyp {

// Another reading of the scan: what it read and the header fields (JSON keys, as a lenient
// reading names them) that it could not read.
struct OtherReading {
    Statement statement;
    std::vector<std::string> missing_fields;
};

// A statement that one reading of a scan gave, with that reading's index (the first
// reading, of the page images as they are, is 0).
struct ReadStatement {
    std::size_t reading = 0;
    Statement statement;
};

struct ReadingAgreement {
    // The number fields (amounts, dates, accounts, codes, symbols, identifiers) that no
    // other reading read the same: header fields first, then the transactions in order.
    // A transaction that no other reading has at all has every field it holds here. So has
    // the identifier of a row numbered by its place where other rows, or another reading
    // of the same row, have a reference.
    std::vector<DoubtfulField> unconfirmed;
    // The identifiers that another reading read alike but yet another read otherwise: two
    // readings of differently prepared images may misread a digit alike.
    std::vector<DoubtfulField> disputed;
    std::size_t transactions_found = 0;  // transactions that some other reading has too
};

// Why an identifier of ReadingAgreement::disputed is doubtful.
inline constexpr std::string_view IDENTIFIER_DISPUTED =
    "Identifikaci přečetla jiná čtení skenu různě: ověřte ji podle stránky PDF.";

// Whether a layout made the identifier of the transaction at `index` up from its place
// ("3" for the third row), having found no reference of its own.
bool made_from_place(const Transaction& t, std::size_t index);

// Why a row numbered by its place is doubtful where the statement prints references.
inline constexpr std::string_view REFERENCE_LOST =
    "Identifikaci transakce se ve skenu nepodařilo najít.";

// Compares `statement` field by field with `others`. A transaction of another reading is
// taken for the same movement when enough of its numbers agree (the amount weighs most),
// so a reading that lost or misread a row does not shift the rows after it.
ReadingAgreement compare_with_other_readings(const Statement& statement,
                                             const std::vector<OtherReading>& others);

// Why a symbol that numbers_only_others_read names is doubtful.
inline constexpr std::string_view SYMBOL_READ_BY_OTHERS_ONLY =
    "Symbol přečetlo jiné čtení skenu, přijaté čtení ho nepřečetlo: ověřte ho podle stránky "
    "PDF.";
// The symbols `statement` holds empty where another reading of the scan (`others`, the
// statement's own reading not among them) read one for the same movement, and the
// identifiers a layout made from a row's place where another reading found the row's
// reference (named REFERENCE_LOST): what a reading loses with a line OCR could not read,
// which no check of its own can doubt.
std::vector<DoubtfulField> numbers_only_others_read(const Statement& statement,
                                                    const std::vector<OtherReading>& others);

// Why a text field of texts_read_otherwise is doubtful.
inline constexpr std::string_view TEXT_READ_OTHERWISE =
    "Jiné čtení skenu přečetlo v textu stejná písmena, ale jiné číslice nebo znaménka: "
    "ověřte text podle stránky PDF.";

// Why a text field of texts_read_otherwise has a name the first reading read with a letter
// otherwise.
inline constexpr std::string_view LETTER_READ_BY_FIRST_READING =
    "První čtení skenu přečetlo ve jménu jiné písmeno: ověřte text podle stránky PDF.";

// Why a text field of texts_read_otherwise lacks marks the first reading read.
inline constexpr std::string_view MARKS_READ_BY_FIRST_READING =
    "První čtení skenu přečetlo v textu diakritiku, kterou přijaté čtení nemá: ověřte text "
    "podle stránky PDF.";

// The text fields (label, counterparty, message) of `statement`, read by the reading
// `reading` of its scan, that the same movement of another reading reads with the same
// letters (case and marks aside) but other digits or signs among them ("Faktura 2025-631"
// and "Faktura 2025-031", "účet. CZK" and "účet CZK"); white space aside, as readings
// space a text differently, and marks too, as a binarised image loses them. Named where
// the first reading, of the page images as they are, reads it so (a prepared image misreads
// a "0" as a "6" more often), or where no other reading reads it alike. A field the first
// reading reads alike but with more marks ("DŘEVOSTAV" for "DREVOSTAV": a binarised image
// loses them) is named too, for that, and so is a label or counterparty where the first
// reading read one letter of a name otherwise, a word of the same length that opens with a
// capital ("Muller" where the first reading read "Miller": neither reading could read the
// "ü"). Empty fields are left out.
std::vector<DoubtfulField> texts_read_otherwise(const Statement& statement, std::size_t reading,
                                                const std::vector<ReadStatement>& others);

// Why a text field whose marks take_first_reading_marks_on_capitals put back is doubtful.
inline constexpr std::string_view MARKS_TAKEN_FROM_FIRST_READING =
    "Diakritiku ve jménu psaném velkými písmeny převzal program z prvního čtení skenu, přijaté "
    "čtení ji nepřečetlo: ověřte text podle stránky PDF.";
// The owner and the text fields (label, counterparty, message) of `statement`, read by the
// reading `reading` of a prepared image, with the marks put back on a word in capitals that
// the first reading (of the page images as they are) read with them, the same letters
// otherwise ("DŘEVOSTAV" for "DREVOSTAV"): binarising a page loses the small marks over
// capitals, which the dictionary cannot put back on a name. Small letters stay as read (the
// first reading takes the dot of an "i" for an acute). Returns the fields changed.
std::vector<DoubtfulField> take_first_reading_marks_on_capitals(
    Statement& statement, std::size_t reading, const std::vector<ReadStatement>& others);

// Why a legal form that take_legal_forms_read_otherwise put in a name is doubtful.
inline constexpr std::string_view LEGAL_FORM_READ_OTHERWISE =
    "Právní formu firmy přečetlo jiné čtení skenu, přijaté čtení ji přečetlo jako jiné "
    "znaky: ověřte text podle stránky PDF.";
// The owner and the text fields (label, counterparty, message) of `statement`, read by the
// reading `reading` of its scan, with a legal form put in where that reading misread it as
// a short run of other signs ("NOVÁK TRADING SSE", "ČSOB Leasing, 8.5. Leasingová smlouva")
// and the same field of another reading (the same movement, for a transaction) reads the
// same words around a legal form there ("NOVAK TRADING s.r.o."), or the same words with a
// form after them where the field lost it ("ELEKTRO PLUS" beside "ELEKTRO PLUS s.r.o."):
// OCR reads the dots and letters of a form as other signs, or loses them to a stain, but
// never makes one up out of other print. Taken only where every other reading that reads a
// form there reads the same one. Returns the fields changed.
std::vector<DoubtfulField> take_legal_forms_read_otherwise(
    Statement& statement, std::size_t reading, const std::vector<ReadStatement>& others);

// Why a row's amount that settle_amounts_by_totals took from another reading is doubtful.
inline constexpr std::string_view AMOUNT_SETTLED_BY_TOTALS =
    "Částku přečetla jiná čtení skenu jinak a výpis souhlasí se součty jen s jednou z nich: "
    "ověřte ji podle stránky PDF.";

// Where `statement`'s totals do not agree, the amounts that other readings read otherwise
// for the same movements (taken for the same by every number but the amount, a reference
// weighing too) put in place of its own where exactly one choice of up to four of them
// makes every total agree. No amount is ever guessed: each was read by another reading,
// and the printed totals confirm the choice. For a layout whose debit and credit totals
// are the sums of its rows (`totals_from_movements`), the sums follow the amounts tried
// and only the balances confirm them. Returns the rows whose amount changed, in order;
// none when no choice or more than one agrees, and then `statement` is as it was.
std::vector<std::size_t> settle_amounts_by_totals(Statement& statement,
                                                  const std::vector<OtherReading>& others,
                                                  bool totals_from_movements = false);

// A date of `statement` that breaks the order of its rows (see misordered_rows) put right
// from other readings of the scan: those with as many rows whose row there is the same
// movement (the same amount, counter account or identifier) and dated so that the order
// holds. Taken only when all such readings read the same date; a value date read the
// same as the misread date goes with it where that reading has it so, and is named in
// `doubtful` where it does not. The doubts that the plausibility checks raised over the
// misread date leave `doubtful`. Returns whether a date was put right.
bool settle_misordered_dates(Statement& statement, const std::vector<Statement>& others,
                             std::vector<DoubtfulField>& doubtful);

}  // namespace vyp
