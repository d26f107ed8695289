/*
 * Checks the building blocks of a GPC record one at a time: digit, amount, text, account and date
 * fields, the length guard on a joined line, and the transaction codes. Field helpers return
 * exactly the requested width or raise an error, which the fixed 128-character record depends on.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"
#include "output/gpc_detail.h"
#include "support/test_support.h"

namespace vyp {
namespace {

Decimal dec(const char* text) {
    return *Decimal::parse(text);
}

// Sets just the label and the bank code, the two inputs varied in the data code cases; the rest is
// filler.
Transaction transaction(std::string label, std::string bank_code = {}) {
    Transaction t{
        .date = make_date(2024, 3, 5),
        .label = std::move(label),
        .identifier = "1",
        .amount = dec("1.00"),
        .balance = dec("0"),
    };
    t.bank_code = std::move(bank_code);
    return t;
}

TEST(GpcDigits, KeepsTheLastDigitsZeroPadded) {
    // The digits join to 123450100 and the last six are kept. Digits dropped on the left raise no
    // error, unlike an amount that is too long.
    EXPECT_EQ(_digits("12-345/0100", 6), "450100");
    EXPECT_EQ(_digits("", 4), "0000");
    EXPECT_EQ(_digits("abc", 3), "000");
    EXPECT_EQ(_digits("558812", 10), "0000558812");
    // Only ASCII digits count: an Arabic-Indic digit is not one.
    EXPECT_EQ(_digits("1\u0663"
                      "2",
                      4),
              "0012");
    EXPECT_EQ(_digits("123", 0), "");
}

TEST(GpcAmount, WholeHundredthsWithoutSign) {
    // Hundredths are cut off, not rounded: 1.239 gives 123. The Gemini amounts round half to even
    // instead, so the two helpers are not interchangeable.
    EXPECT_EQ(_amount(dec("-1.239"), 12), "000000000123");
    EXPECT_EQ(_amount(dec("0"), 12), "000000000000");
    EXPECT_EQ(_amount(dec("1234.5"), 14), "00000000123450");
    EXPECT_EQ(_amount(dec("9999999999.99"), 12), "999999999999");
    EXPECT_EQ(_amount(dec("999999999999.99"), 14), "99999999999999");
}

TEST(GpcAmount, TooLargeNamesTheAmountAsPassed) {
    const auto message = [](const char* value, std::size_t length) {
        return test::conversion_message([&] { _amount(dec(value), length); });
    };
    // In hundredths this is a 1 with twelve zeros, thirteen digits and one more than the field
    // holds.
    EXPECT_EQ(message("10000000000.00", 12), "Částka 10000000000.00 je pro GPC příliš vysoká.");
    EXPECT_EQ(message("-1000000000000.00", 14),
              "Částka -1000000000000.00 je pro GPC příliš vysoká.");
    // Beyond what hundredths can hold at all: still the same clear message.
    EXPECT_EQ(message("100000000000000000000000000000000000000", 14),
              "Částka 100000000000000000000000000000000000000 je pro GPC příliš vysoká.");
}

TEST(GpcSafeText, CollapsesCutsAndPadsByCharacters) {
    // Nine characters remain after cleaning and three spaces fill the field. The Gemini
    // counterpart cuts in the same way but does not pad.
    EXPECT_EQ(_safe_text("  Jan \t Novák\n", 12), "Jan Novák   ");
    EXPECT_EQ(_safe_text("Příchozí úhrada", 5), "Přích");
    EXPECT_EQ(_safe_text("", 3), "   ");
    EXPECT_EQ(_safe_text("a\u00A0\u2003b", 3), "a b");
}

TEST(GpcAccount, StandardAndKbFields) {
    EXPECT_EQ(_gpc_account("123-4567890123"), "0001234567890123");
    // The ten digits of the base number are reordered and the six-digit prefix moves to the end.
    // Numbering the base digits 1 to 10, the order is 10, 8, 9, 6, 1, 2, 3, 4, 5, 7, so 4567890123
    // becomes 3129456780, followed by 000123.
    EXPECT_EQ(_kb_internal_account("123-4567890123"), "3129456780000123");
    EXPECT_EQ(_gpc_account("4567890123"), "0000004567890123");
    EXPECT_EQ(_kb_internal_account("4567890123"), "3129456780000000");
    EXPECT_EQ(_gpc_account("19-2000145399"), "0000192000145399");
    EXPECT_EQ(_gpc_account(""), "0000000000000000");
}

TEST(GpcLine, GuardsTheRecordLength) {
    EXPECT_EQ(_line({std::string(100, 'a'), std::string(28, 'b')}).size(), 128u);
    // Characters, not bytes: 128 Czech letters are 256 bytes and still one record.
    std::string czech;
    for (int i = 0; i < 128; ++i) {
        czech += "č";
    }
    EXPECT_EQ(_line({czech}), czech);
    try {
        // A wrong length raises InternalError and not ConversionError: it means a mistake in
        // composing the fields, not bad input.
        _line({std::string(127, 'x')});
        FAIL() << "no error";
    } catch (const InternalError& error) {
        EXPECT_STREQ(error.what(), "Interní chyba: GPC řádek má 127 namísto 128 znaků");
    }
}

TEST(GpcDate, DayMonthTwoDigitYear) {
    EXPECT_EQ(_ddmmyy(make_date(2024, 1, 31)), "310124");
    EXPECT_EQ(_ddmmyy(make_date(2000, 12, 5)), "051200");
}

TEST(GpcDataCodes, StandardAndKb) {
    struct Case {
        const char* label;
        const char* bank_code;
        const char* standard;
        const char* kb;
    };
    // The standard code ends in 2 for a deposit or direct debit label. In the KB code the second
    // digit is 0 for an empty or 0100 bank code and 7 otherwise, and the last is 2 for a direct
    // debit alone: "INKASO SIPO" with 0300 gives 1702. The final row shows the two functions
    // compare labels differently, the standard one by lower-casing and the KB one by case folding.
    const Case cases[] = {
        {"Vklad hotovosti", "", "1102", "1001"},
        {"INKASO SIPO", "0300", "1102", "1702"},
        {"Inkaso", "0100", "1102", "1002"},
        {"Příchozí úhrada", "0800", "1101", "1701"},
        {"Odchozí úhrada", "0100", "1101", "1001"},
        {"", "", "1101", "1001"},
        // Kelvin sign lower-cases to k; long s folds to s (case folding only).
        {"V\u212ALAD", "", "1102", "1001"},
        {"inka\u017Fo", "", "1101", "1002"},
    };
    for (const Case& c : cases) {
        const Transaction t = transaction(c.label, c.bank_code);
        EXPECT_EQ(_standard_data_code(t), c.standard) << c.label;
        EXPECT_EQ(_kb_data_code(t), c.kb) << c.label;
    }
}

}  // namespace
}  // namespace vyp
