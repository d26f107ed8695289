#pragma once

// Labels as OCR reads them. A scan's text often loses diacritics ("Pocatecni zustatek"),
// confuses O with 0 and l with 1 or I, spaces words differently or reads a table rule as
// "|" between them. The layouts find their labels by their exact text, so a statement
// read from such a text loses a header field; these functions put the exact labels back.
// The tolerance covers label words only: digits of amounts, dates and symbols are never
// touched, because a label always has letters where a number has digits.

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "core/ocr.h"

namespace vyp {

// A pattern (for Regex) that finds `label` in OCR text with the tolerance above. The
// label's case stays significant apart from the confusable letters.
std::string ocr_label_pattern(std::string_view label);

// `text` with every tolerant occurrence of one of `labels` replaced by the label's exact
// text. Labels are tried longest first, so a longer label wins over one it contains. A speck
// stuck to the front of a label after a blank ("-Měna") becomes a blank.
std::string restore_ocr_labels(std::string_view text, std::span<const std::string_view> labels);

// `text` with a lone colon or equals sign among the dashes that end a line made a dash: the
// dash of an empty symbol read with a speck beside it, or twice over ("pokladně   :   -
// -", "pokladně   -   -   ="). A blank would lose its column.
std::string restore_ocr_symbol_dashes(std::string_view text);

// `text` with lone specks of punctuation blanked out: a dust grain or a fax speck read
// as ":", "." or "'" standing alone between blanks, a table rule stuck to a lone "-"
// ("|-" for the "-" of an empty symbol), a quote stuck to an amount or to the first word
// of a line, or a lone character before the date that opens a line, where it breaks the
// pattern of a line. Each speck becomes one blank, so columns stay where they are. A lone
// "-" stays: statements print it for an empty symbol, and a lone colon among the dashes
// that end a line becomes one.
std::string blank_ocr_specks(std::string_view text);

// `text` (a name or message of an OCR statement) with the legal forms of Czech firms put
// right where OCR misread a letter of them: "S.r.o.", "s.r.0." and "s,r.o." become
// "s.r.o.", "a.5." and "a.s," at the end become "a.s.", "spol. S r.o." becomes "spol. s r.o.".
// A form printed in capitals ("S.R.O.", "A.S.") keeps them; only a digit read for a letter
// changes there.
std::string restore_ocr_legal_forms(std::string_view text);

// `text` (a name or message of an OCR statement) with the capitals of a word of capitals
// put right where OCR read a digit or a mark for them: an "O" that opens it read as a zero
// ("0SSZ Brno" becomes "OSSZ Brno"), an "S" within it read as a five ("O5SZ"), a "C" that
// opens it read as an opening bracket that no closing one follows ("Obalové materiály (Z
// s.r.o."). A word with more digits or small letters, or a short one ("0A12", "0Ka",
// "A0SSZ", "A5B"), stays as it is.
std::string restore_ocr_capitals(std::string_view text);

// `text` (a name or message of an OCR statement) with the marks put back that OCR drops
// from the abbreviations of Czech bodies that pay and are paid every month, where their
// capitals leave no doubt: "FU pro" (a tax office, "FÚ pro Jihomoravský kraj"), "CSSZ",
// "CEZ", "CSOB" and "CNB". Two letters are too few for the dictionary, which leaves them
// as they are. So is the "D" of "DPH" (value added tax) that OCR read as an "O" or a zero
// ("OPH za únor"), which no text means. Only a word of these very capitals changes.
std::string restore_ocr_abbreviations(std::string_view text);

// `text` (a text field of an OCR statement) with a month's name that OCR read with a
// capital after a word that ends no sentence written small again ("Nájem Leden 2024":
// Czech writes the months small, and OCR reads a small "l" as a capital). A month's name
// that opens the text or a sentence, or follows a word in capitals, stays as read.
std::string restore_ocr_month_case(std::string_view text);

// `text` (a text field of an OCR statement) with the year after a month's name put right
// where OCR misread one of its digits into a year no text means ("DPH únor 2625"): the one
// year of those around the statement's `year` (the one before, it, the one after) that
// differs from it in one digit.
std::string restore_ocr_years_after_months(std::string_view text, int year);

// `text` (a name or message of an OCR statement) with the marks put back that OCR dropped
// from the words of accounts, interest and loans statements print ("účtu", "úroků"), read
// with a plain "u" for their "ú", where the dictionary cannot: it also knows a rare word
// without a mark ("učtu" for "účtu"), or the marks go in more than one way ("uctu": "účtu"
// or "účtů"). Of the statement words whose letters are the word's and whose marks include
// every mark OCR read (an acute on an "e" may be a caron: "Uvér"), the one with the fewest
// marks more is taken; a tie leaves the word as read. Each letter keeps its case.
std::string restore_statement_word_marks(std::string_view text);

// The one of `labels` that `text` (a whole text field of an OCR statement, such as a
// bank's kind of movement) is a misreading of: the same letters and digits once case,
// marks, blanks and punctuation are set aside, but for one letter read otherwise, added or
// lost in eight ("Odvod dané z urokhů" for "Odvod daně z úroků"). None where `text` is one
// of them as it stands, where none is that close, or where two are equally close.
std::optional<std::string_view> misread_ocr_label(std::string_view text,
                                                  std::span<const std::string_view> labels);

// The spellings with marks of the words of an OCR text that the Czech `dictionary` knows
// (a misread mark makes no word: "MŮLLER" for "MÜLLER"), in lower case, by their letters
// without marks, each with the times the text holds it: "Novák" and "NOVÁK" give "novák"
// twice for "novak". None without a dictionary.
using MarkedSpellings = std::map<std::u32string, std::map<std::u32string, std::size_t>>;
MarkedSpellings marked_spellings(std::string_view text,
                                 const std::optional<std::filesystem::path>& dictionary);

// `text` (a name or message of an OCR statement) with the marks put back on each word that
// the statement's text (`spellings`, see marked_spellings) holds elsewhere with marks, in
// one spelling only, where the word lost them or misread them: OCR read "NOVAK TRADING" in
// the header where it read "Novák" in a movement, "Naméšť" where it read "Náměšť". Where
// the text spells a word with marks in more ways (a misreading may make another word:
// "Namést"), the spelling it holds at least twice as often as any other is the word's. A
// word with a mark where the spelling has none stays. Each letter keeps its case; a word of
// codes or addresses ("ROHLIK.CZ") stays as it is, and so does a word the text spells with
// marks in two ways about as often.
std::string restore_marks_seen_elsewhere(std::string_view text, const MarkedSpellings& spellings);

// `text` (a name or message of an OCR statement) with the blanks after dots put back that
// the repair of the recognised text took out for the layouts' dates, where the words of
// `pages` show them: "splatnost 25.3." becomes "splatnost 25. 3." when OCR read "25." and
// "3." as two words. A run that OCR read as one word anywhere stays as it is.
std::string restore_blanks_after_dots(std::string_view text, std::span<const OcrPage> pages);

// `text` with each date that opens a line but that OCR misread into a run of digits
// ("7532025" for "7.3.2025") replaced by the impossible date "0.0." and its year, so that
// a lenient reading still takes the line for the movement it opens and leaves its date
// empty for a person to type. The run must hold at least five digits (a day and a year),
// end in a year (1990 to 2099), perhaps with a speck after it, and be followed by more of
// the line. A date read right and every other line stay as they are.
std::string mark_unreadable_dates(std::string_view text);

// `text` with the comma that OCR read for a dot in a date put right: "5,12.2024" and "2, 3.
// 2025" become "5.12.2024" and "2. 3. 2025", and so does a speck read as a second dot or a
// mark after one: "1..4.2025" and "15.:12.2023" become "1.4.2025 " and "15.12.2023 ". Only
// a date of one or two digits of day and of month and a year 1900 to 2099 with at least one
// dot is changed; its digits and blanks stay as they are. Two dates that open a line joined
// by a dot, which the dot repair of the OCR text makes of "4.3.2025. 4.3.2025." (a speck
// read as a dot after each), are set apart again, and the dot after the second becomes a
// blank: "4.3.2025 4.3.2025 ". So does a dot after the one date that opens a line before a
// word ("31.3.2025. Úrok"), and specks stuck to a date alone on its line ("3.) 2.) 2025");
// a digit speck before the first of two opening dates goes where it makes a day no month
// has.
std::string restore_ocr_date_separators(std::string_view text);

// `text` with the dash between an account's prefix and number put back where OCR read it
// as a blank ("Odchozí úhrada      705 77628031/0710"): after a word and a wide gap, one to
// six digits, one blank and the number with its bank code become "705-77628031/0710" when
// prefix and number both pass their mod-11 check. Any other digits before an account stay.
std::string restore_ocr_account_dashes(std::string_view text);

// `text` with the country code of a Czech IBAN put right where OCR misread it ("C2", "€2",
// "CZ/" for "CZ"): after the label "IBAN", one to three characters and then the IBAN's 22
// digits (in groups of four or not) become "CZ" and the digits, when that IBAN passes its
// check digits. The digits and their blanks stay as they are, and so does every IBAN whose
// check fails. A zero of the digits after "IBAN CZ" read as a round letter (O, o, D, Q) is a
// zero again where that IBAN then passes its check.
std::string restore_ocr_iban_country(std::string_view text);

// `text` with the currency code after an amount put right where OCR misread one of its
// letters as a look-alike ("-2 140,00 C2K", "12,35 (ZK", "€UR", "45 200,00 Ké" for "Kč"):
// the row would be lost.
std::string restore_ocr_currency_codes(std::string_view text);

// `text` with the asterisks of a card number's mask put back where OCR read specks for some
// of them ("516844"*****1234" becomes "516844******1234"), a plus among them too
// ("516844**+**+*1234", "516844°°°'*°1234"); one asterisk among its marks tells a mask. An
// "S" read for a five that opens the number is a five again ("S16844******1234"). So is
// a mask printed in groups of four ("4125 **+* +*** 3318", "4125 **** ***x 3318"), and
// the colon of a label before a card number read as a semicolon ("Karta; 415512XXXXXX9876").
std::string restore_ocr_card_masks(std::string_view text);

// `text` with a symbol of one zero put back where OCR read it as a round mark or letter
// after the symbol's label ("SS: ©", "KS: O"); blanked as a speck, the symbol would be lost.
std::string restore_ocr_zero_symbols(std::string_view text);

// The further reading of an OCR text: specks blanked out, date separators, IBAN country
// codes, currency codes, card masks and labels restored.
std::string tidy_ocr_text(std::string_view text, std::span<const std::string_view> labels);

}  // namespace vyp
