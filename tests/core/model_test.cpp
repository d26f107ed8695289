/*
 * Checks the plain data types that a conversion fills in, together with their dates, mode texts
 * and error type. Statements and transactions are built with designated initialisers, so the
 * fields left out show their defaults. Dates are made by make_date, which refuses impossible ones,
 * and printed by iso_date.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/errors.h"
#include "core/statement.h"

namespace vyp {
namespace {

TEST(Model, TransactionFromTheFiveRequiredFields) {
    const Transaction t{
        .date = make_date(2024, 1, 5),
        .label = "Platba",
        .identifier = "1",
        .amount = *Decimal::parse("-1.00"),
        .balance = Decimal(),
    };
    EXPECT_EQ(t.counter_account, "");
    EXPECT_EQ(t.bank_code, "");
    EXPECT_EQ(t.variable_symbol, "");
    EXPECT_EQ(t.constant_symbol, "");
    EXPECT_EQ(t.specific_symbol, "");
    EXPECT_EQ(t.counterparty, "");
    EXPECT_EQ(t.message, "");
    EXPECT_FALSE(t.value_date.has_value());
}

TEST(Model, StatementsNeverShareTransactions) {
    const Date d = make_date(2024, 1, 31);
    Statement a{
        .source = "a.pdf",
        .year = 2024,
        .number = 1,
        .period_start = d,
        .period_end = d,
        .account = "1",
        .bank_code = "0300",
        .owner = "A",
        .currency = "CZK",
        .opening_balance = 0,
        .closing_balance = 0,
        .debit_total = 0,
        .credit_total = 0,
    };
    // The copy is taken before the push below, so a transaction added to one statement must not
    // show up in the other.
    Statement b = a;
    b.source = "b.pdf";
    b.owner = "B";
    a.transactions.push_back(Transaction{
        .date = d,
        .label = "x",
        .identifier = "1",
        .amount = 0,
        .balance = 0,
    });
    EXPECT_TRUE(b.transactions.empty());
    EXPECT_FALSE(a.used_ocr);
    EXPECT_EQ(a.iban_prefix, "");
}

TEST(Model, ImpossibleDatesAreAPlainValueError) {
    // Only the first entry names the tuple type; the braced ones after it convert to it. They
    // cover a day past the month's end, 29 February outside a leap year, and years outside 1 to
    // 9999.
    for (auto [y, m, d] : {std::tuple{2024, 11, 31},
                           {2024, 13, 1},
                           {2024, 1, 0},
                           {2023, 2, 29},
                           {2024, 0, 10},
                           {2024, -1, 10},
                           {0, 1, 1},
                           {-1, 1, 1},
                           {10000, 1, 1},
                           {100000, 1, 1}}) {
        SCOPED_TRACE(std::to_string(d) + "." + std::to_string(m) + "." + std::to_string(y));
        try {
            make_date(y, m, d);
            ADD_FAILURE() << "no error";
        } catch (const ConversionError&) {
            // ConversionError derives from std::invalid_argument, so its handler has to come
            // first; after the general one it would never be reached.
            ADD_FAILURE() << "must not be a ConversionError";
        } catch (const std::invalid_argument&) {
        }
    }
    EXPECT_EQ(iso_date(make_date(2024, 2, 29)), "2024-02-29");
    // The year is padded to four digits, so year 1 prints as 0001.
    EXPECT_EQ(iso_date(make_date(1, 1, 1)), "0001-01-01");
    EXPECT_EQ(iso_date(make_date(9999, 12, 31)), "9999-12-31");
}

TEST(Model, ModeTexts) {
    EXPECT_EQ(OCR_MODES[0], "Automaticky");
    EXPECT_EQ(OCR_ALWAYS, "Vždy použít OCR");
    EXPECT_EQ(OCR_NEVER, "Bez OCR");
}

TEST(Model, ConversionErrorIsAValueError) {
    const ConversionError error("Zpráva");
    // Binding the reference compiles only while ConversionError derives publicly from
    // std::invalid_argument.
    const std::invalid_argument& base = error;
    EXPECT_STREQ(base.what(), "Zpráva");
}

}  // namespace
}  // namespace vyp
