/*
 * Checks the decimal type used for amounts: an unscaled 128-bit integer together with a number of
 * decimal places. The cases go from text to value and back through parse and to_string, then
 * through arithmetic, rounding and comparison, and end at the limits of the range. Two rules run
 * through them: a result that does not fit throws DecimalOverflow instead of wrapping round, and
 * the scale is kept for printing but ignored when comparing.
 */
#include "core/decimal.h"

#include <gtest/gtest.h>

#include <functional>

namespace vyp {
namespace {

// Dereferences the parse result without a check, so it may be given only text that parse accepts.
Decimal dec(const char* text) {
    return *Decimal::parse(text);
}

// Trailing zeros survive because they are part of the scale, so "1234.50" keeps two places. A plus
// sign and leading zeros are not kept: "000123" comes back as "123".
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
        // Has to stop the case here, since dec would dereference an empty result on the next line.
        ASSERT_TRUE(Decimal::parse(c.text));
        EXPECT_EQ(dec(c.text).to_string(), c.plain);
    }
}

// Digits are required on both sides of the point, and neither an exponent, a comma nor a space is
// accepted. The run of nines is well formed but larger than a 128-bit integer can hold.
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

// A sum takes the larger scale of its operands: 1.5 + 0.25 gives 1.75. The default value is zero
// without places, so it can start a sum and 0 + 0.10 + 0.20 still prints as 0.30.
TEST(Decimal, Arithmetic) {
    EXPECT_EQ((dec("100.00") + dec("50.00") - dec("20.00")).to_string(), "130.00");
    EXPECT_EQ((Decimal() + dec("0.10") + dec("0.20")).to_string(), "0.30");
    EXPECT_EQ((-dec("12.30")).to_string(), "-12.30");
    EXPECT_EQ(dec("-12.30").abs().to_string(), "12.30");
    EXPECT_EQ(Decimal().to_string(), "0");
    EXPECT_EQ((dec("1.5") + dec("0.25")).to_string(), "1.75");
}

// A tie goes to the even last digit: 1.005 becomes 1.00 but 1.015 becomes 1.02, while 0.1251 is
// past the tie and becomes 0.13. Rounding also pads to the places asked for, 2.5 to 2.50;
// truncating only cuts, so 2.5 stays as it is.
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
    // The value is brought to whole hundredths: 1234.567 loses its last digit and gives 123456,
    // while -12.3 is padded and gives -1230.
    EXPECT_EQ(int128_to_string(dec("1234.567").hundredths_truncated()), "123456");
    EXPECT_EQ(int128_to_string(dec("-12.3").hundredths_truncated()), "-1230");
}

TEST(Decimal, OverflowIsAnErrorNotUndefined) {
    // The range ends near 1.7 * 10^38, so seventeen of these 10^37 still fit and the eighteenth
    // summand overflows.
    const Decimal big = Decimal::from_unscaled(Decimal::pow10(37) * 1, 0);
    EXPECT_THROW(big + big + big + big + big + big + big + big + big + big + big + big + big + big +
                     big + big + big + big,
                 DecimalOverflow);
    // Five more places multiply the unscaled number by 10^5, which makes 10^42.
    EXPECT_THROW((void)(big.with_scale_at_least(5)), DecimalOverflow);
}

// The ends of the 128-bit range.
const char* const MAX_TEXT = "170141183460469231731687303715884105727";
const char* const MIN_TEXT = "-170141183460469231731687303715884105728";

Decimal max_value() {
    return dec(MAX_TEXT);
}

// Reached by subtraction, because parse refuses its text and no negation can yield it: the
// negative end lies one further from zero than the positive one.
Decimal min_value() {
    return -max_value() - Decimal(1);
}

TEST(Decimal, TheMostNegativeValueHasNoOpposite) {
    const Decimal min = min_value();
    EXPECT_EQ(min.to_string(), MIN_TEXT);
    EXPECT_TRUE(min.is_negative());
    EXPECT_THROW((void)(-min), DecimalOverflow);
    EXPECT_THROW((void)min.abs(), DecimalOverflow);
    EXPECT_THROW((void)min.hundredths_truncated(), DecimalOverflow);
    EXPECT_THROW((void)min.with_scale_at_least(1), DecimalOverflow);
    // With no places to remove nothing is scaled or negated, so even the minimum passes through
    // unchanged.
    EXPECT_EQ(min.round_half_even(0).to_string(), MIN_TEXT);
    EXPECT_EQ(min.truncate(0).to_string(), MIN_TEXT);
    EXPECT_EQ((-max_value()).abs().to_string(), MAX_TEXT);
    // Nothing is parsed beyond the positive end, so the text of the minimum is refused.
    EXPECT_FALSE(Decimal::parse(MIN_TEXT));
}

TEST(Decimal, AdditionAndSubtractionAtTheEndsOfTheRange) {
    const Decimal max = max_value();
    const Decimal min = min_value();
    const Decimal one(1);
    const struct {
        const char* name;
        // The operation is kept as a function so that it runs, and throws, inside the check below
        // and not while the table is being built.
        std::function<Decimal()> operation;
        const char* result;  // nullptr: out of range
    } cases[] = {
        {"max + 1", [&] { return max + one; }, nullptr},
        {"max - -1", [&] { return max - Decimal(-1); }, nullptr},
        {"max + max", [&] { return max + max; }, nullptr},
        {"min - 1", [&] { return min - one; }, nullptr},
        {"min + -1", [&] { return min + Decimal(-1); }, nullptr},
        {"0 - min", [&] { return Decimal() - min; }, nullptr},
        {"max - min", [&] { return max - min; }, nullptr},
        {"max + 0", [&] { return max + Decimal(); }, MAX_TEXT},
        {"min + 0", [&] { return min + Decimal(); }, MIN_TEXT},
        {"max + min", [&] { return max + min; }, "-1"},
        {"-1 - min", [&] { return Decimal(-1) - min; }, MAX_TEXT},
        {"min - min", [&] { return min - min; }, "0"},
        {"max - max", [&] { return max - max; }, "0"},
        {"min - -max", [&] { return min - (-max); }, "-1"},
        {"max at two places + 0.01",
         [&] { return Decimal::from_unscaled(max.unscaled(), 2) + dec("0.01"); }, nullptr},
        {"max + 0.1 needs a place more than fits", [&] { return max + dec("0.1"); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.result == nullptr) {
            EXPECT_THROW((void)c.operation(), DecimalOverflow);
        } else {
            EXPECT_EQ(c.operation().to_string(), c.result);
        }
    }
}

TEST(Decimal, ComparisonsAtTheEndsOfTheRangeNeverFail) {
    const Decimal max = max_value();
    const Decimal min = min_value();
    // Bringing max or min to two places would leave the range; they still compare.
    EXPECT_GT(max, dec("1.00"));
    EXPECT_LT(dec("1.00"), max);
    EXPECT_LT(min, dec("-1.00"));
    EXPECT_GT(dec("-1.00"), min);
    EXPECT_NE(max, dec("0.01"));
    EXPECT_NE(dec("-0.01"), min);
    EXPECT_LT(min, max);
    EXPECT_EQ(max, Decimal::from_unscaled(max.unscaled(), 0));
    // The same unscaled number with one place is ten times the value it has with two, so the
    // comparison must weigh the scales and not the stored integers alone.
    EXPECT_GT(Decimal::from_unscaled(max.unscaled(), 1), Decimal::from_unscaled(max.unscaled(), 2));
    EXPECT_LT(Decimal::from_unscaled(min.unscaled(), 0),
              Decimal::from_unscaled(min.unscaled(), 36));
}

TEST(Decimal, NegativePlacesAreRefused) {
    // The value itself is small; the negative count of places alone causes the error.
    EXPECT_THROW((void)dec("1.25").round_half_even(-1), DecimalOverflow);
    EXPECT_THROW((void)dec("1.25").truncate(-1), DecimalOverflow);
    EXPECT_EQ(max_value().round_half_even(0).to_string(), MAX_TEXT);
    // One place on the maximum makes it end in 572.7, which rounds up to 573.
    EXPECT_EQ(Decimal::from_unscaled(max_value().unscaled(), 1).round_half_even(0).to_string(),
              "17014118346046923173168730371588410573");
}

}  // namespace
}  // namespace vyp
