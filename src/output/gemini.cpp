/*
 * Renders a statement as one MT940-style message: header, reference, account, number and opening
 * balance, then three lines per transaction, the closing balance and the closing mark. Whether a
 * transaction has a counter account decides the form of all three of its lines, and the sign of
 * its amount decides the direction. Free text goes through _gemini_text and amounts through
 * _gemini_amount. Unsupported input throws ConversionError, so no partial text is returned.
 */
#include "output/gemini.h"

#include <vector>

#include "core/errors.h"
#include "core/text.h"
#include "output/gemini_detail.h"
#include "output/gpc_detail.h"

namespace vyp {
namespace {

// Block 1 (basic header: application F, service 01, UniCredit's logical terminal,
// session and sequence zero) and block 2 (input MT940 to the same terminal, normal
// priority), then the opening of text block 4 that "-}" closes.
constexpr std::string_view GEMINI_HEADER = "{1:F01BACXCZPPAXXX0000000000}{2:I940BACXCZPPAXXXN}{4:";
constexpr std::string_view GEMINI_CLOSING = "-}";
constexpr std::string_view CRLF = "\r\n";

// The amount text is at most 15 characters: 999999999999,99.
constexpr std::size_t GEMINI_AMOUNT_WIDTH = 15;
constexpr int GEMINI_MAX_NUMBER = 99999;

std::string too_high(const Decimal& amount) {
    return "Částka " + amount.to_string() + " je pro Gemini příliš vysoká.";
}

// `value` (0 to 99) in two digits.
std::string two_digits(unsigned value) {
    return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// YYMMDD.
std::string gemini_date(const Date& date) {
    // The second remainder keeps the result in 0 to 99 even for a negative year, where % alone
    // gives a negative value.
    const int year = (static_cast<int>(date.year()) % 100 + 100) % 100;
    return two_digits(static_cast<unsigned>(year)) +
           two_digits(static_cast<unsigned>(date.month())) +
           two_digits(static_cast<unsigned>(date.day()));
}

char mark(const Decimal& value) {
    return value.is_negative() ? 'D' : 'C';
}

// line_61, details_line and _gemini_field_86 all ask this one question, so the three lines of a
// transaction agree on its kind.
bool is_transfer(const Transaction& transaction) {
    return !transaction.counter_account.empty();
}

// A zero amount counts as incoming, in step with mark(), which gives it "C".
bool is_incoming(const Transaction& transaction) {
    return !transaction.amount.is_negative();
}

// Ten digits of a symbol, or nothing when the symbol is empty.
std::string optional_symbol(const std::string& symbol) {
    // The empty case is handled here because _digits would turn it into ten zeros; "123" becomes
    // "0000000123".
    return symbol.empty() ? std::string() : _digits(symbol, 10);
}

// Message and label, the non-empty ones joined by a space.
std::string detail_text(const Transaction& transaction) {
    std::string text = transaction.message;
    if (!transaction.label.empty()) {
        if (!text.empty()) {
            text += ' ';
        }
        text += transaction.label;
    }
    // The limit applies to the joined text, so a long message can push the label out entirely.
    return _gemini_text(text, 140);
}

// :60F: and :62F:: the mark, the date, the currency and the amount text.
std::string balance_line(std::string_view tag, const Decimal& balance, const Date& date,
                         const std::string& currency) {
    // An opening balance of 1234.50 on 1 January 2024 gives ":60F:C240101CZK1234,50". The sign
    // survives only in the mark, as the amount text is absolute.
    return std::string(tag) + mark(balance) + gemini_date(date) + currency +
           _gemini_amount(balance);
}

// One date only: the value date, or the booking date when there is none.
std::string line_61(const Transaction& transaction) {
    const Date date = transaction.value_date.value_or(transaction.date);
    std::string origin = "CA PRAHA";
    if (is_transfer(transaction)) {
        origin = is_incoming(transaction) ? "I-GE-CC" : "O-GE-CC";
    }
    // An outgoing transfer of 250 on 5 March 2024 with identifier "AB12" gives
    // ":61:240305D250,00FTRF12//O-GE-CC".
    return ":61:" + gemini_date(date) + mark(transaction.amount) +
           _gemini_amount(transaction.amount) + (is_transfer(transaction) ? "FTRF" : "FMSC") +
           _gemini_reference(transaction.identifier) + "//" + origin;
}

std::string details_line(const Transaction& transaction) {
    if (is_transfer(transaction)) {
        return _gemini_text("NA " + transaction.counter_account + "/" + transaction.bank_code, 34);
    }
    return _gemini_text(transaction.label, 34);
}

}  // namespace

std::string _gemini_text(std::string_view value, std::size_t width) {
    // A separator inside free text would split a subfield of field 86 and shift those after it. It
    // is replaced before the collapse, so the new space merges with its neighbours.
    const std::string collapsed = collapse_white_space(replace_all(value, GEMINI_SEPARATOR, " "));
    std::string out;
    std::size_t pos = 0;
    // The width counts characters, not bytes: decode_utf8 moves pos past a whole character, so the
    // cut never splits one.
    for (std::size_t count = 0; count < width && pos < collapsed.size(); ++count) {
        append_utf8(out, decode_utf8(collapsed, pos));
    }
    return out;
}

std::string _gemini_amount(const Decimal& amount) {
    std::string text;
    try {
        // Rounding comes before the length check because it can add a digit: 999999999999.995
        // becomes 1000000000000.00, which is 16 characters and is refused.
        text = amount.abs().round_half_even(2).to_string();
    } catch (const DecimalOverflow&) {
        throw ConversionError(too_high(amount));
    }
    if (text.size() > GEMINI_AMOUNT_WIDTH) {
        throw ConversionError(too_high(amount));
    }
    // With exactly two decimals the point is the third character from the end.
    text[text.size() - 3] = ',';
    return text;
}

std::string _gemini_balance(const Decimal& amount) {
    return mark(amount) + _gemini_amount(amount);
}

std::string _gemini_account(std::string_view account) {
    return _gpc_account(account);
}

std::string _gemini_reference(std::string_view identifier) {
    std::string digits;
    for (const char c : identifier) {
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    if (digits.empty()) {
        return "NONREF";
    }
    // The end of a long identifier is kept, not its beginning.
    return digits.size() > 16 ? digits.substr(digits.size() - 16) : digits;
}

std::string _gemini_field_86(const Statement& statement, const Transaction& transaction) {
    const std::string detail = detail_text(transaction);
    if (!is_transfer(transaction)) {
        // Outside a transfer the field is plain text without subfields, and the identifier stands
        // in when message and label are both empty.
        return detail.empty() ? _gemini_text(transaction.identifier, 140) : detail;
    }

    const bool incoming = is_incoming(transaction);
    const std::string own_account = _gemini_account(statement.account);
    const std::string counter_account = _gemini_account(transaction.counter_account);
    const std::string& own_bank = statement.bank_code;
    const std::string& counter_bank = transaction.bank_code;
    const std::string& own_name = statement.owner;
    const std::string& counter_name = transaction.counterparty;

    const std::string specific = optional_symbol(transaction.specific_symbol);
    const std::string variable = optional_symbol(transaction.variable_symbol);
    // The payer's side comes before the payee's: for incoming money the counterparty pays, so its
    // bank, account and name go first; for outgoing money the statement's own do. Empty values
    // stay in the list, so each of the 17 subfields keeps its position.
    const std::vector<std::string> subfields = {
        incoming ? "I" : "O",
        "11",
        _gemini_text(incoming ? counter_bank : own_bank, 7),
        _gemini_text(incoming ? own_bank : counter_bank, 7),
        "",
        _gemini_text(transaction.constant_symbol, 10),
        incoming ? counter_account : own_account,
        _gemini_text(incoming ? counter_name : own_name, 20),
        incoming ? own_account : counter_account,
        _gemini_text(incoming ? own_name : counter_name, 20),
        specific,
        specific,
        detail,
        detail,
        variable,
        variable,
        _gemini_text(transaction.identifier, 140),
    };
    return join(subfields, GEMINI_SEPARATOR);
}

std::string statement_to_gemini(const Statement& statement) {
    if (statement.currency != "CZK") {
        throw ConversionError("Podporována je zatím pouze měna CZK, nikoli " + statement.currency +
                              ".");
    }
    // The upper bound also protects the padding below: with more than five digits, 5 -
    // number.size() would wrap around as an unsigned value.
    if (statement.number < 0 || statement.number > GEMINI_MAX_NUMBER) {
        throw ConversionError("Číslo výpisu se nevejde do pěti pozic formátu Gemini.");
    }

    // Only the last ten digits are kept, so an account prefix drops out: "19-1234567890" gives
    // "1234567890". With the six-digit date, the :20: reference is 16 characters long.
    const std::string account_number = _digits(statement.account, 10);
    std::string number = std::to_string(statement.number);
    number.insert(0, 5 - number.size(), '0');

    std::string out;
    const auto line = [&out](const std::string& text) {
        out += text;
        out += CRLF;
    };
    line(std::string(GEMINI_HEADER));
    line(":20:" + gemini_date(statement.period_end) + account_number);
    line(":25:" + account_number);
    line(":28:" + number + "/");
    line(balance_line(":60F:", statement.opening_balance, statement.period_start,
                      statement.currency));
    // A statement without transactions still yields a complete message, with both balances and
    // nothing between them.
    for (const Transaction& transaction : statement.transactions) {
        line(line_61(transaction));
        line(details_line(transaction));
        line(":86:" + _gemini_field_86(statement, transaction));
    }
    line(
        balance_line(":62F:", statement.closing_balance, statement.period_end, statement.currency));
    line(std::string(GEMINI_CLOSING));
    return out;
}

}  // namespace vyp
