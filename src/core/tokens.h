#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/decimal.h"
#include "core/regex.h"
#include "core/statement.h"
#include "core/text.h"

namespace vyp {

// Amount tokens: pattern fragments without capture groups of their own; a layout
// wraps each in one capture group where it embeds it.
// Strict: optional "-", digits grouped by single spaces or a plain run, ",", 2 digits.
inline constexpr std::string_view MONEY_RE = "-?(?:[0-9]{1,3}(?: [0-9]{3})*|[0-9]+),[0-9]{2}";
// Flexible: optional sign, groups by space or no-break space, "," or "." before 2 digits.
inline constexpr std::string_view FLEX_MONEY_RE =
    "[+-]?(?:[0-9]{1,3}(?:[ \\x{A0}][0-9]{3})*|[0-9]+)[,.][0-9]{2}";
// Dotted: optional sign, at least one "."-group or a plain run, ",", 2 digits.
inline constexpr std::string_view UCB_MONEY_RE =
    "[+-]?(?:[0-9]{1,3}(?:\\.[0-9]{3})+|[0-9]+),[0-9]{2}";

// The Czech names of the months, in the nominative and the genitive, in small letters with
// or without their marks: an alternation without capture groups, to match caselessly.
inline constexpr std::string_view CZECH_MONTH_NAMES_RE =
    "leden|ledna|[úu]nor|[úu]nora|b[řr]ezen|b[řr]ezna|duben|dubna|kv[ěe]ten|kv[ěe]tna|"
    "[čc]erven(?:ec)?|[čc]ervna|[čc]ervence|srpen|srpna|z[áa][řr][íi]|[řr][íi]jen|[řr][íi]jna|"
    "listopadu?|prosinec|prosince";

// A month's name and the year after it ("únor 2025"), the year group 1; to match
// caselessly. A year that goes on in digits or a slash ("2025/1") is none.
std::string month_name_year_pattern();

// Account token: optional prefix "1-6 digits-", 1-10 digits, "/" with optional white
// space around it, a 4-digit bank code; no digit may touch either end. `misread_prefix`
// also allows one space on either side of the prefix's hyphen, or a dot for it.
std::string account_pattern(bool misread_prefix);
// Full date d. m. yyyy; groups 1 to 3 are day, month and year.
std::string full_date_pattern();
// The account token as printed; while OCR text is read, with a misread prefix allowed.
const Regex& ACCOUNT_RE();
const Regex& FULL_DATE_RE();

// The small readers every layout needs for the tokens above.
// A run of digits as an int; 0 when it holds none or overflows (the patterns bound the
// digit count, so a layout never meets either).
int to_int(std::string_view digits);
// A date from three capture groups of `m`: day at `first_group`, then month and year.
// std::invalid_argument (from make_date) when they form no real date.
Date date_from_groups(const Regex::Match& m, int first_group);
// The text with all white space removed: recognition and layout split tokens at random.
std::string without_white_space(std::string_view text);

// The account part of an ACCOUNT_RE token (before its "/") with its prefix joined by a
// plain "-": the gaps and the dot that OCR reads for the hyphen go; other white space stays.
std::string with_plain_prefix(std::string_view account);

// An account token "prefix-number/bank" (as ACCOUNT_RE finds it) without its white space,
// its prefix joined by "-", split at its last "/".
struct AccountToken {
    std::string account;
    std::string bank_code;
};
AccountToken split_account_token(std::string_view token);

// Reads one printed amount exactly; "Neplatná částka: {value}" otherwise.
Decimal _money(std::string_view value);

// Searches `pattern` (compiled with Regex::Multiline) line-wise in `text` and returns the
// first match; "V PDF chybí údaj: {name}" without one. While a LenientReading lives on the
// thread, a missing field is noted there instead and the match comes back empty.
Regex::Match _find(std::string_view text, const Regex& pattern, std::string_view name);

// Reading a statement leniently, for a person to complete it: while one lives on a thread,
// the layouts note every header field they cannot find instead of stopping at the first,
// read its empty text as zero or as no date, read a date that does not exist as no date,
// and take a statement without transactions.
// The strict road (no LenientReading) is not touched.
class LenientReading {
  public:
    LenientReading();
    ~LenientReading();
    LenientReading(const LenientReading&) = delete;
    LenientReading& operator=(const LenientReading&) = delete;

    // The names of the missing fields as the layouts call them ("období"), in the order
    // they were looked for, each once.
    const std::vector<std::string>& missing_fields() const { return missing_; }
    // How many fields _find did find meanwhile.
    std::size_t found_fields() const { return found_; }

  private:
    friend bool note_missing_field(std::string_view name);

    friend Regex::Match _find(std::string_view text, const Regex& pattern, std::string_view name);

    LenientReading* previous_;
    std::vector<std::string> missing_;
    std::size_t found_ = 0;
};

// True while a LenientReading lives on this thread.
bool reading_leniently();
// Notes `name` as missing in the thread's LenientReading; false (nothing noted) on the
// strict road, where the caller then throws as before.
bool note_missing_field(std::string_view name);

// Reading a text that OCR recognised: while one lives on a thread, the layouts allow for
// what recognition does to lines that carry no field of their own (a date line that only
// repeats a date, misread into digits no date has). Fields are never guessed. The text
// layer is read without one.
class OcrTextReading {
  public:
    // `recognised`: whether the text read in the scope came from OCR; a scope for a text
    // layer changes nothing.
    explicit OcrTextReading(bool recognised = true);
    ~OcrTextReading();
    OcrTextReading(const OcrTextReading&) = delete;
    OcrTextReading& operator=(const OcrTextReading&) = delete;

  private:
    bool previous_;
};

// True while an OcrTextReading lives on this thread.
bool reading_ocr_text();

// A pattern as the text layer prints it, and as OCR text may show it: the one for the text
// being read.
struct TextPattern {
    Regex printed;
    Regex recognised;

    const Regex& of_text() const { return reading_ocr_text() ? recognised : printed; }
};

// The transaction block scheme shared by the layouts.
struct TransactionBlock {
    std::string_view start_line;
    Regex::Match start;                     // the start-line match, within start_line
    std::vector<std::string_view> details;  // the lines up to the next start line
};

enum class StartLineMatch {
    AtLineStart,  // anchored at the start of the line
    Anywhere,     // searched anywhere in the line
};

using StartLineCondition = std::function<bool(const Regex::Match&, std::string_view line)>;

std::vector<TransactionBlock> transaction_blocks(std::string_view text, const Regex& start_line,
                                                 StartLineMatch how,
                                                 const StartLineCondition& condition = {});

// A line of one column of text without what OCR read of specks of a stain far beside it,
// as short words ("okamžitá          Ps", "ass        27104390022 VS: 1"): a few characters
// past a wide gap at either end of the line.
std::string_view without_far_ocr_specks(std::string_view line);

// A line of OCR text without one or two marks OCR read before its first word, or stuck to
// it ("© zapsaná v", "-zapsaná v", "(© Fio banka"): a page line a layout knows by how it
// opens. The line itself where nothing stands before its first letter or digit.
std::string_view without_ocr_speck_before(std::string_view line);

// OCR text with the lines between the marker of each page after the first and the first
// line below it, within `most_lines`, that opens with `heading` (the last of the page's
// column headings) left empty: the page's heading, and what OCR read of a stain or fold
// beside it, which would end the last movement of the page before. A page whose heading
// line is not found keeps its lines.
std::string blank_later_ocr_page_headings(std::string_view text, std::string_view heading,
                                          std::size_t most_lines);

}  // namespace vyp
