#include "core/decimal.h"

#include <gtest/gtest.h>

namespace vyp {
namespace {

Decimal dec(const char* text) {
    return *Decimal::parse(text);
}

TEST(Decimal, ParsesAndKeepsScale) {
    const struct {
        const char* text;
        const char* plain;
    } cases[] = {
        {"1234.50", "1234.50"}, {"-12.30", "-12.30"}, {"+7", "7"},       {"0", "0"},
        {"0.00", "0.00"},       {"-0.50", "-0.50"},   {"000123", "123"}, {"1.5", "1.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(Decimal::parse(c.text));
        EXPECT_EQ(dec(c.text).to_string(), c.plain);
    }
}

TEST(Decimal, RejectsWhatIsNoPlainNumber) {
    for (const char* text : {"", "-", "+", ".5", "5.", "1,5", "1e3", "1 000", "--1", "1.2.3",
                             "999999999999999999999999999999999999999999"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Decimal::parse(text));
    }
}

TEST(Decimal, ComparesNumerically) {
    EXPECT_EQ(dec("0"), dec("0.00"));
    EXPECT_EQ(dec("1.50"), dec("1.5"));
    EXPECT_LT(dec("-1.00"), dec("0"));
    EXPECT_GT(dec("10.01"), dec("10.001"));
    EXPECT_NE(dec("130.00"), dec("131.00"));
}

TEST(Decimal, Arithmetic) {
    EXPECT_EQ((dec("100.00") + dec("50.00") - dec("20.00")).to_string(), "130.00");
    EXPECT_EQ((Decimal() + dec("0.10") + dec("0.20")).to_string(), "0.30");
    EXPECT_EQ((-dec("12.30")).to_string(), "-12.30");
    EXPECT_EQ(dec("-12.30").abs().to_string(), "12.30");
    EXPECT_EQ(Decimal().to_string(), "0");
    EXPECT_EQ((dec("1.5") + dec("0.25")).to_string(), "1.75");
}

TEST(Decimal, RoundsHalfEvenAndTruncates) {
    const struct {
        const char* value;
        const char* rounded;
        const char* truncated;
    } cases[] = {
        {"1.005", "1.00", "1.00"},    {"1.015", "1.02", "1.01"},    {"1.025", "1.02", "1.02"},
        {"-1.005", "-1.00", "-1.00"}, {"-1.015", "-1.02", "-1.01"}, {"2.5", "2.50", "2.5"},
        {"0.125", "0.12", "0.12"},    {"0.1251", "0.13", "0.12"},   {"7", "7.00", "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(dec(c.value).round_half_even(2).to_string(), c.rounded);
        EXPECT_EQ(dec(c.value).truncate(2).to_string(), c.truncated);
    }
    EXPECT_EQ(int128_to_string(dec("1234.567").hundredths_truncated()), "123456");
    EXPECT_EQ(int128_to_string(dec("-12.3").hundredths_truncated()), "-1230");
}

TEST(Decimal, OverflowIsAnErrorNotUndefined) {
    const Decimal big = Decimal::from_unscaled(Decimal::pow10(37) * 1, 0);
    EXPECT_THROW(big + big + big + big + big + big + big + big + big + big + big + big + big + big +
                     big + big + big + big,
                 DecimalOverflow);
    EXPECT_THROW((void)(big.with_scale_at_least(5)), DecimalOverflow);
}

}  // namespace
}  // namespace vyp
