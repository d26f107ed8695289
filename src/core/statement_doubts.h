#pragma once

// Fields of a statement that a person should look at before trusting it: running balances
// that do not follow, words OCR was unsure of, and implausible values. What can be decided
// about them without a window lives here; the editor marks and explains them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/decimal.h"
#include "core/ocr_evidence.h"
#include "core/plausibility.h"
#include "core/reading_agreement.h"
#include "core/statement.h"

namespace vyp {

// Confidence (0 to 100) below which OCR's reading of a word of an amount, a date, a symbol
// or a text field is doubtful.
inline constexpr float LOW_OCR_CONFIDENCE = 70;

// The amount that would make a transaction's running balance follow from the balance
// before it.
struct AmountProposal {
    std::size_t transaction = 0;
    Decimal amount;

    bool operator==(const AmountProposal&) const = default;
};

// Whether `fields` name the field `key` of that transaction (none: of the header).
bool names_field(const std::vector<DoubtfulField>& fields, std::optional<std::size_t> transaction,
                 std::string_view key);

// Adds the fields of `more` that `into` does not name yet (a field keeps its first reason),
// and keeps header fields first, then the transactions in order.
void merge_doubtful_fields(std::vector<DoubtfulField>& into,
                           const std::vector<DoubtfulField>& more);

struct StatementDoubts {
    // Header fields first, then the transactions in order; a field appears once, with the
    // first reason found (balance, then confidence, then plausibility).
    std::vector<DoubtfulField> fields;
    std::vector<AmountProposal> proposals;  // in transaction order
};

// Where a statement prints running balances (any transaction has one other than zero),
// each must equal the balance before it (the opening balance for the first) plus its
// amount. A break is put down to the balance when the next balance (or the closing
// balance) follows from the corrected one, and otherwise to the amount, with the amount
// that makes the balance follow as a proposal (the reasons name no amount: the window
// shows the proposal in its own format).
// Without a known opening balance (one the reading did not find), the first balance is
// taken as it is printed.
StatementDoubts running_balance_doubts(const Statement& statement, bool opening_known = true);

// Why a running balance that settle_misread_balances put right is doubtful.
inline constexpr std::string_view BALANCE_SETTLED =
    "Zůstatek nenavazoval na předchozí zůstatek a částku, další zůstatek ale navazuje na "
    "opravený: program ho opravil. Ověřte ho podle stránky PDF.";

// Each running balance that running_balance_doubts puts down to the balance (the next
// balance, or the closing one, follows from the previous balance and the row's amount)
// set to that balance: the printed balances on either side of it tell it to the heller.
// Its doubt in `doubtful` gives way to one that says so.
void settle_misread_balances(Statement& statement, std::vector<DoubtfulField>& doubtful);

// Identifiers that mix letters and digits where OCR easily reads one for the other: an "O",
// "I" or "l" beside a digit, or a "0" or "1" beside a letter ("SEPA88412OPQ"). Another
// reading of the scan confuses them alike, so such an identifier is always a person's to
// check on the page. Identifiers of digits alone, or of letters alone, are left out.
std::vector<DoubtfulField> confusable_identifier_doubts(const Statement& statement);

// The identifiers of `statement` that mix letters and digits with a zero between two
// letters read as an "O", and an "O" between two digits as a zero ("L0AN0004471" becomes
// "LOAN0004471", "PAY12O4" "PAY1204"), neither neighbour a zero or "O" itself: the likelier
// reading, though confusable_identifier_doubts still names them for a person to check.
void read_confusable_identifier_characters(Statement& statement);

// The identifiers of `statement`, read from a prepared page image, that the first reading
// of the scan (`first_reading`: what its texts read of the page images as they are) read
// alike but for an "O" where this one has a zero, or the other way round: binarising a
// page fills an "O" out into a zero's shape ("SEPA884120PQ" for "SEPA88412OPQ"), so the
// first reading's is taken, and its zeros for an "O" of this one ("PAY00OO112"). An "O" it
// read with a zero or "O" beside it is not: in a run of zeros ("LOAN0004471") the first
// reading misreads one as an "O" as readily. Its row is the one of the same date and
// amount (or, where none is, of the same amount and counter account); where it has none,
// more than one, or its texts read the identifier otherwise, the identifier stays.
// confusable_identifier_doubts names them all the same.
void take_first_reading_letters_o(Statement& statement,
                                  const std::vector<ReadStatement>& first_reading);

// Identifiers a misread character shows in: one that holds a character identifiers are not
// made of (a speck read as "*" or "~"); one of digits alone whose digits stand in another
// pattern than those of most other identifiers of the statement (a digit read twice, or
// lost: banks number their movements in one width); and one of that pattern that begins
// otherwise than most of them (numbered in sequence, they share their leading digits).
// Where a digit is misread in so many of them that they share no start, `start_of_others`
// (see identifier_start_of_readings) stands for theirs. Identifiers a layout made from a
// row's place are left out, and so are statements with too few identifiers of digits alone
// to compare.
std::vector<DoubtfulField> identifier_shape_doubts(const Statement& statement,
                                                   std::string_view start_of_others = {});

// The start that the identifiers of other readings of a scan share, of the pattern most
// identifiers of `statement` have (three quarters of them, four at least, as
// identifier_shape_doubts asks of a statement's own); empty where they share none. The
// reading `statement` came from is not to be among `others`: where it misread the leading
// digits of many identifiers, its other text misread them alike.
std::string identifier_start_of_readings(const Statement& statement,
                                         const std::vector<ReadStatement>& others);

// Each identifier of `statement` that identifier_shape_doubts names, put right from other
// readings of the scan: those with one row of the same date and amount (of the same amount
// and counter account where they have none: they misread the date), wherever it
// stands, whose identifier has the statement's shape and is no other row's. Taken where no
// such reading reads another, or where one alone of those read reads it alike but for its
// characters identifiers are not made of ("LOAN0004471" for "LOAN@004471", beside
// "LOANGO04471"); a few short words that the misread identifier spilled into the
// counterparty beside it go with it. Returns a doubt for each identifier that only one
// reading read so: a well-shaped identifier may be misread too.
std::vector<DoubtfulField> settle_misshapen_identifiers(Statement& statement,
                                                        const std::vector<ReadStatement>& others,
                                                        std::string_view start_of_others = {});

// Why an identifier that mend_zeros_of_identifier_starts put right is doubtful.
inline constexpr std::string_view IDENTIFIER_ZEROS_MENDED =
    "Identifikace začínala jinak než ostatní identifikace výpisu, nulu OCR nejspíš přečetlo "
    "jako 6, 8 nebo 9: program ji opravil. Ověřte ji podle stránky PDF.";

// Each identifier of `statement` that identifier_shape_doubts names for starting otherwise
// than most ("602828500002" among "0003…", "0004…"), with a 6, 8 or 9 where the start they
// share has a zero: OCR reads a zero so, as it does in a year. The zero is put back where
// that gives the identifier the statement's start and shape, and no other row holds it; its
// doubts in `doubtful` give way to one that says so. For those no other reading read right.
void mend_zeros_of_identifier_starts(Statement& statement, std::string_view start_of_others,
                                     std::vector<DoubtfulField>& doubtful);

// Why an identifier that settle_misshapen_identifiers took from one reading is doubtful.
inline constexpr std::string_view IDENTIFIER_FROM_ONE_READING =
    "Identifikaci správného tvaru přečetlo jen jedno jiné čtení skenu: ověřte ji podle "
    "stránky PDF.";

// Rows that name a counter account but whose identifier a layout made from their place,
// in a statement most of whose rows carry a reference of their own: a payment always has
// one there, so its line was lost, and with it, where they are empty, the counterparty and
// the message printed on it. Fees and interest, which have no counter account, are left
// out: statements print them without a reference.
std::vector<DoubtfulField> lost_reference_doubts(const Statement& statement);

// The text fields of a row of an OCR statement (label, counterparty, message) that read
// nearly alike, case aside, but not quite: a bank that prints a name twice prints it the
// same both times, so OCR misread one of them ("Miller GmbH" and "MŮLLER GMBH" for
// "Müller"). Both are named. None for a text layer.
std::vector<DoubtfulField> twin_text_doubts(const Statement& statement);

// The text fields of the rows of an OCR statement that hold a number OCR must have
// misread: a month before "/" and a year whose "0" reads as a "6", "8" or "9" ("MZDA
// 93/2025" for "03/2025"; an order "44/2025" stays), a year after a month's name or after
// the slash more than a year from the statement's ("DPH za únor 2825"), or one or two digits
// alone, all the field holds (a speck or a piece of a number read as a message). None for
// a text layer.
std::vector<DoubtfulField> misread_number_text_doubts(const Statement& statement);

// The text fields of the rows of an OCR statement with a word where no text has it: a
// preposition or a conjunction of one letter at the end ("Nákup u": OCR lost what
// followed), in a label or counterparty, a long number before its words (the account or
// reference of the column beside it) or more digits than letters and no word (a date line
// or specks read for a name), or a message that opens with the row's counterparty (its line
// read twice); a label that holds an account where the row has none (misread, it was not
// taken for the counter account), with the counter account and the counterparty; and the
// reference and symbols of a row whose label or counterparty holds a date with a long
// number after it (the row's lines read as one). None for a text layer.
std::vector<DoubtfulField> misplaced_word_text_doubts(const Statement& statement);

// Why text_field_doubts names a field whose text holds the date and amount of a movement.
inline constexpr std::string_view HIDDEN_MOVEMENT_REASON =
    "V textu je datum a částka: OCR k němu nejspíš připojilo další pohyb nebo jeho část. "
    "Ověřte podle stránky PDF, zda transakce nechybí.";

// The text fields of an OCR statement (the owner, and the label, counterparty and message
// of each transaction) that show what OCR added to them: characters standing alone that
// are no word (specks of the scan read as "=", "|-" or a dash at an end of the field), a
// quote without its pair, the date and amount of a movement (a start line OCR joined to
// the row above: the movement itself is missing then), or a bank's page footer (its
// register entry, its seat, "IČO/"), or no word at all in a label or counterparty (another line
// read in its place; the counterparty's own line then reads as part of the message, which is named
// too). None for a text layer.
std::vector<DoubtfulField> text_field_doubts(const Statement& statement);

// A line of an OCR statement's text that reads like a movement, a date and then an amount,
// but that no transaction of the statement was read from: OCR misread its start or joined
// it to other text, and the movement is missing.
struct UnreadMovementLine {
    int page = 0;      // 1-based, by the text's page markers; 0 where it has none
    std::string line;  // the line with its white space collapsed
    Decimal amount;    // the first amount after the date, as printed
};

// The lines of `text` (the OCR text `statement` was read from) that hold a date (with its
// year or without) and an amount with two decimals, none of whose amounts is one of the
// statement's transactions: each transaction accounts for one line, first by its very
// amount, then by one a digit or two apart. The line's amount is the first after its first
// date (the first of all where none follows it). A line whose amount is the opening or
// closing balance or a total, and that no transaction accounts for, is a summary line; an
// amount followed by "%" is a rate. None for a text layer.
std::vector<UnreadMovementLine> unread_movement_lines(const Statement& statement,
                                                      std::string_view text);

// Adds to `fields` (the doubtful fields of an OCR statement) what follows from them or what
// no further reading settles: the fields of confusable_identifier_doubts,
// identifier_shape_doubts, lost_reference_doubts, twin_text_doubts,
// misread_number_text_doubts and misplaced_word_text_doubts, a date and value date of a
// row that differ in one digit alone and by more days than they usually are apart, a value date
// that reads the same as a doubtful date of its row (a misread "0" of the font is misread alike in
// both), and every symbol of a row one of whose symbols is doubtful (one misread or lost symbol
// shifts the others into its column), and the counterparty, counter account, identifier and
// symbols of a row of an OCR statement whose text holds the date and amount of another
// movement (see HIDDEN_MOVEMENT_REASON), whose lines they may be, and a symbol of a row
// whose text holds a symbol of that kind with its label that the row does not read alike.
void add_related_doubts(const Statement& statement, std::vector<DoubtfulField>& fields);

// Dates a lenient reading could not read, the running balance doubts, the words that OCR
// read with a confidence below
// LOW_OCR_CONFIDENCE (`evidence` as locate_transactions gives it; empty for a text layer)
// and the plausibility checks, merged.
StatementDoubts find_statement_doubts(const Statement& statement,
                                      const std::vector<TransactionEvidence>& evidence,
                                      bool opening_known = true);

// When changing the amount of one transaction explains every difference of the totals
// check (debits, credits and the closing balance), that transaction and the amount. Among
// several that could, the one with a proposal of that very amount, else the one whose
// printed digits differ from it in one or two places (a misread digit); none when that
// still leaves more than one, or when the totals agree.
std::optional<AmountProposal> amount_explaining_totals(const Statement& statement,
                                                       const StatementDoubts& doubts);

}  // namespace vyp
