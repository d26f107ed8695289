/*
 * Renders a statement as fixed-width GPC records, or hands it to the Gemini writer when the
 * format's table row says so. One header record comes first, then each transaction's main record,
 * followed in some variants by supplementary and message records. Field helpers cut or pad each
 * value to its exact width, and _line refuses a record whose total is not 128 characters. The
 * variant taken from the table row selects the account layout, document number, value date, data
 * code and extra records.
 */
#include "output/gpc.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/text.h"
#include "output/formats.h"
#include "output/gemini.h"
#include "output/gpc_detail.h"

namespace vyp {

namespace {

constexpr std::size_t RECORD_LENGTH = 128;

// Excess digits are dropped from the left, so the result has exactly `length` characters: "1234"
// in three gives "234", "7" gives "007".
std::string zero_padded(const std::string& digits, std::size_t length) {
    if (digits.size() >= length) {
        return digits.substr(digits.size() - length);
    }
    return std::string(length - digits.size(), '0') + digits;
}

std::string two_digits(unsigned value) {
    return zero_padded(std::to_string(value % 100), 2);
}

// Case mapping for a search of an ASCII word: only characters whose lower case or
// case folding yields ASCII letters can take part in a match, so the mapping covers
// ASCII and those few; every other character stays as it is (it can never match).
std::string fold_for_ascii_search(std::string_view text, bool full_case_folding) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = decode_utf8(text, pos);
        // Only ASCII capitals are lowered; accented letters pass through unchanged, which is
        // enough because the words searched for are plain ASCII.
        if (c >= U'A' && c <= U'Z') {
            out.push_back(static_cast<char>(c - U'A' + U'a'));
            continue;
        }
        switch (c) {
            case U'\u212A':  // KELVIN SIGN
                out.push_back('k');
                continue;
            case U'\u0130':  // CAPITAL I WITH DOT ABOVE: "i" and a combining dot
                // The combining dot stays between the letters, so a word that starts with this
                // capital followed by "NKASO" does not match "inkas".
                out.append("i\u0307");
                continue;
            default:
                break;
        }
        // These mappings belong to case folding but not to lower-casing. A label spelled "inka"
        // plus a long s therefore matches in casefold_contains and not in lower_contains.
        if (full_case_folding) {
            switch (c) {
                case U'\u00DF':  // SHARP S
                case U'\u1E9E':  // CAPITAL SHARP S
                    out.append("ss");
                    continue;
                case U'\u017F':  // LONG S
                    out.push_back('s');
                    continue;
                case U'\uFB05':  // LIGATURE LONG S T
                case U'\uFB06':  // LIGATURE ST
                    out.append("st");
                    continue;
                case U'\uFB00':
                    out.append("ff");
                    continue;
                case U'\uFB01':
                    out.append("fi");
                    continue;
                case U'\uFB02':
                    out.append("fl");
                    continue;
                case U'\uFB03':
                    out.append("ffi");
                    continue;
                case U'\uFB04':
                    out.append("ffl");
                    continue;
                case U'\u0149':  // N PRECEDED BY APOSTROPHE
                    out.append("\u02BCn");
                    continue;
                case U'\u1E9A':  // A WITH RIGHT HALF RING
                    out.append("a\u02BE");
                    continue;
                default:
                    break;
            }
        }
        // Reached only by characters that no case above mapped: each mapped case continues the
        // while loop, not just the switch.
        append_utf8(out, c);
    }
    return out;
}

// The word must already be lower-case ASCII, since only the text is folded.
bool lower_contains(std::string_view text, std::string_view word) {
    return fold_for_ascii_search(text, false).find(word) != std::string::npos;
}

bool casefold_contains(std::string_view text, std::string_view word) {
    return fold_for_ascii_search(text, true).find(word) != std::string::npos;
}

}  // namespace

// Everything but ASCII digits is skipped, so separators vanish and a value without digits gives
// all zeros. When there are too many digits, the last ones are kept.
std::string _digits(std::string_view value, std::size_t length) {
    std::string digits;
    for (char c : value) {
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
        }
    }
    return zero_padded(digits, length);
}

// Gives the absolute value in hundredths without a decimal point, so callers must write the sign
// in a field of its own: -1234.56 in 14 positions is "00000000123456". Fractions below a hundredth
// are cut off, whereas the Gemini writer rounds.
std::string _amount(const Decimal& value, std::size_t length) {
    const auto too_large = [&] {
        return ConversionError("Částka " + value.to_string() + " je pro GPC příliš vysoká.");
    };
    std::string digits;
    try {
        digits = int128_to_string(value.abs().hundredths_truncated());
    } catch (const DecimalOverflow&) {
        // The overflow stays attached as the nested exception, while callers can still catch a
        // ConversionError.
        std::throw_with_nested(too_large());
    }
    // This check must precede zero_padded, which would silently drop the leading digits of an
    // amount that is too long.
    if (digits.size() > length) {
        throw too_large();
    }
    return zero_padded(digits, length);
}

std::string _safe_text(std::string_view value, std::size_t length) {
    // The text is cut and padded as UTF-32, so the width counts characters and an accented letter
    // is never split. White space is collapsed first, so runs of spaces do not use up the field.
    std::u32string text = to_u32(collapse_white_space(value));
    if (text.size() > length) {
        text.resize(length);
    }
    text.append(length - text.size(), U' ');
    return to_utf8(text);
}

// The first dash separates prefix and number; without one the prefix is six zeros. "19-1234567890"
// gives "0000191234567890".
std::string _gpc_account(std::string_view value) {
    const std::size_t dash = value.find('-');
    if (dash == std::string_view::npos) {
        return _digits({}, 6) + _digits(value, 10);
    }
    return _digits(value.substr(0, dash), 6) + _digits(value.substr(dash + 1), 10);
}

// Each of the 16 positions is used exactly once, so digits are only rearranged: "19-1234567890" is
// first "0000191234567890" and then "0896123457000019".
std::string _kb_internal_account(std::string_view value) {
    // Output position i takes the standard field's character at ORDER[i] (1-based).
    static constexpr int ORDER[16] = {16, 14, 15, 12, 7, 8, 9, 10, 11, 13, 1, 2, 3, 4, 5, 6};
    const std::string standard = _gpc_account(value);
    std::string out;
    for (int position : ORDER) {
        out.push_back(standard[position - 1]);
    }
    return out;
}

std::string _line(std::initializer_list<std::string_view> parts) {
    std::string record;
    for (std::string_view part : parts) {
        record.append(part);
    }
    // Bytes would be the wrong measure: an accented Czech letter takes two bytes in UTF-8 but one
    // in Windows-1250, the encoding of the written file. A mismatch means that field widths do not
    // add up, hence InternalError and not ConversionError.
    const std::size_t length = code_point_count(record);
    if (length != RECORD_LENGTH) {
        throw InternalError("Interní chyba: GPC řádek má " + std::to_string(length) +
                            " namísto 128 znaků");
    }
    return record;
}

std::string _ddmmyy(const Date& date) {
    const int year = static_cast<int>(date.year());
    return two_digits(static_cast<unsigned>(date.day())) +
           two_digits(static_cast<unsigned>(date.month())) +
           two_digits(static_cast<unsigned>(((year % 100) + 100) % 100));
}

// A deposit ("vklad") or direct debit ("inkas") in the label gives 1102. The search finds parts of
// words, so "Inkaso" matches too.
std::string _standard_data_code(const Transaction& transaction) {
    return lower_contains(transaction.label, "vklad") || lower_contains(transaction.label, "inkas")
               ? "1102"
               : "1101";
}

// Built from three parts: a fixed 1, then 7 for another bank or 0 for the same one, then 02 for a
// direct debit or 01 otherwise. Bank code "0800" with label "Inkaso" gives "1702". An empty bank
// code counts as the same bank.
std::string _kb_data_code(const Transaction& transaction) {
    const bool other_bank = !transaction.bank_code.empty() && transaction.bank_code != "0100";
    const bool direct_debit = casefold_contains(transaction.label, "inkas");
    return std::string("1") + (other_bank ? "7" : "0") + (direct_debit ? "02" : "01");
}

namespace {

using Variant = GpcVariant;

std::string account_field(Variant variant, std::string_view account) {
    return variant == Variant::KB ? _kb_internal_account(account) : _gpc_account(account);
}

std::string sign_of(const Decimal& value) {
    return value.is_negative() ? "-" : "+";
}

// The last `width` digits of a number, left-padded with zeros. A sign has no place in
// a digit field, so a negative number gives the digits of its absolute value.
std::string last_digits(long long value, std::size_t width) {
    return zero_padded(std::to_string(value < 0 ? -value : value), width);
}

std::string kb_iban_prefix_field(const Statement& statement) {
    const std::string prefix = statement.iban_prefix.empty()
                                   ? "CZ00" + _digits(statement.bank_code, 4)
                                   : statement.iban_prefix;
    const std::u32string first = to_u32(prefix).substr(0, 8);
    return _safe_text(to_utf8(first), 8);
}

std::string header_record(const Statement& statement, Variant variant,
                          const std::string& own_account) {
    // Both forms are 14 characters long: eight for the IBAN prefix plus six, or all blanks.
    // Changing one length breaks the 128 total.
    const std::string tail =
        variant == Variant::KB ? kb_iban_prefix_field(statement) + "PB    " : std::string(14, ' ');
    // The balances carry a sign field after the amount. The two totals are followed by a fixed
    // "0", so a sign on them would not show in the record.
    return _line({"074", own_account, _safe_text(statement.owner, 20),
                  _ddmmyy(statement.period_start), _amount(statement.opening_balance, 14),
                  sign_of(statement.opening_balance), _amount(statement.closing_balance, 14),
                  sign_of(statement.closing_balance), _amount(statement.debit_total, 14), "0",
                  _amount(statement.credit_total, 14), "0", last_digits(statement.number, 3),
                  _ddmmyy(statement.period_end), tail});
}

// Each branch yields 13 characters. The KB form is month, day, "000" and the position within the
// statement, so the third transaction, dated 5 March, gets "0305000000003"; the other forms rely
// on the digits of the identifier.
std::string document_number(Variant variant, const Transaction& transaction, std::size_t position) {
    switch (variant) {
        case Variant::FIO:
            return _digits(transaction.identifier, 13);
        case Variant::KB:
            return two_digits(static_cast<unsigned>(transaction.date.month())) +
                   two_digits(static_cast<unsigned>(transaction.date.day())) + "000" +
                   last_digits(static_cast<long long>(position), 6);
        default:
            return "1000000" + _digits(transaction.identifier, 6);
    }
}

std::string value_date_field(Variant variant, const Transaction& transaction) {
    switch (variant) {
        case Variant::FIO:
            return "000000";
        case Variant::KB: {
            const Date value = transaction.value_date.value_or(transaction.date);
            // Here zeros mean that the value date equals the booking date, so a date is written
            // only when the two differ.
            return value == transaction.date ? "000000" : _ddmmyy(value);
        }
        case Variant::RB:
            return _ddmmyy(transaction.value_date.value_or(transaction.date));
        default:
            // The remaining variants repeat the booking date and ignore a separate value date.
            return _ddmmyy(transaction.date);
    }
}

std::string data_code_field(Variant variant, const Transaction& transaction) {
    switch (variant) {
        case Variant::KB:
            return "0" + _kb_data_code(transaction);
        case Variant::CSAS:
        case Variant::RB:
            return "0" + _standard_data_code(transaction);
        default:
            return "00203";  // "0" and 0203, the ISO 4217 number of the koruna
    }
}

// The amount is written without a sign; the digit after it tells the direction, "1" for negative
// and "2" for zero or positive. `position` counts from 1 and only the KB document number uses it.
std::string transaction_record(Variant variant, const std::string& own_account,
                               const Transaction& transaction, std::size_t position) {
    // The label takes the description's place when there is no counterparty, which is why
    // statement_to_gpc writes no supplementary record in that case.
    const std::string& description =
        transaction.counterparty.empty() ? transaction.label : transaction.counterparty;
    return _line({"075", own_account, account_field(variant, transaction.counter_account),
                  document_number(variant, transaction, position), _amount(transaction.amount, 12),
                  transaction.amount.is_negative() ? "1" : "2",
                  _digits(transaction.variable_symbol, 10), "00", _digits(transaction.bank_code, 4),
                  _digits(transaction.constant_symbol, 4), _digits(transaction.specific_symbol, 10),
                  value_date_field(variant, transaction), _safe_text(description, 20),
                  data_code_field(variant, transaction), _ddmmyy(transaction.date)});
}

// Columns 30-35 hold a date in GPC readers' eyes; "000000" says "no date".
std::string supplementary_record(const Transaction& transaction) {
    return _line({"076", _safe_text(transaction.identifier, 26), "000000",
                  _safe_text(transaction.label, 92), " "});
}

// Characters [from, from + count) of the stored message, counted in code points.
std::string message_slice(const std::u32string& message, std::size_t from, std::size_t count) {
    // The guard is needed because substr throws when the start lies beyond the end: a
    // ten-character message has no second slice at 35.
    if (from >= message.size()) {
        return {};
    }
    return to_utf8(message.substr(from, count));
}

// Holds 70 message characters from `from` on, in two fields of 35. Each slice is cut before its
// white space is collapsed, so extra spaces shorten the visible text of that field without pulling
// in characters from the next.
std::string message_record(std::string_view kind, const std::u32string& message, std::size_t from) {
    return _line({kind, _safe_text(message_slice(message, from, 35), 35),
                  _safe_text(message_slice(message, from + 35, 35), 35), std::string(55, ' ')});
}

}  // namespace

std::string statement_to_gpc(const Statement& statement, OutputFormat output_format) {
    if (statement.currency != "CZK") {
        throw ConversionError("Podporována je zatím pouze měna CZK, nikoli " + statement.currency +
                              ".");
    }
    // The writer is chosen before any GPC field is built, and std::get below depends on the Gemini
    // case having returned already.
    const OutputWriter& writer = output_format_row(output_format).writer;
    if (std::holds_alternative<GeminiWriter>(writer)) {
        return statement_to_gemini(statement);
    }
    const Variant variant = std::get<GpcVariant>(writer);
    // Computed once and passed on, so the header and all transaction records carry the same
    // account field.
    const std::string own_account = account_field(variant, statement.account);

    std::vector<std::string> records;
    records.push_back(header_record(statement, variant, own_account));
    std::size_t position = 0;
    for (const Transaction& transaction : statement.transactions) {
        ++position;
        records.push_back(transaction_record(variant, own_account, transaction, position));
        // The label gets its own record only if the counterparty already occupies the description
        // of the main record.
        if (variant == Variant::CSOB && !transaction.counterparty.empty() &&
            !transaction.label.empty()) {
            records.push_back(supplementary_record(transaction));
        }
        if ((variant == Variant::CSOB || variant == Variant::RB) && !transaction.message.empty()) {
            // Converted once to UTF-32 so that the offsets 0 and 70 count characters.
            const std::u32string message = to_u32(transaction.message);
            records.push_back(message_record("078", message, 0));
            // The first record covers characters 0 to 69 and the second 70 to 139; anything beyond
            // 140 is left out. A message of exactly 70 characters needs no second record.
            if (message.size() > 70) {
                records.push_back(message_record("079", message, 70));
            }
        }
    }

    std::string text;
    for (const std::string& record : records) {
        text += record;
        // The line ending is added after _line has checked the length, so it is not part of the
        // 128 characters; the last record gets one too.
        text += "\r\n";
    }
    return text;
}

}  // namespace vyp
