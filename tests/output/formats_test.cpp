/*
 * Pins the table of output formats to a hand-written list, then checks that the lookups by format,
 * by display name and through the parser agree with it. Expected rows are compared by index, so
 * adding or moving a format means changing the list here at the same position.
 */
#include "output/formats.h"

#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"
#include "support/test_support.h"

namespace vyp {
namespace {

using test::conversion_message;

TEST(OutputFormats, OneRowEachInDropDownOrder) {
    const struct {
        OutputFormat format;
        std::string_view name;
        std::string_view cli_name;
    } expected[] = {
        // clang-format off
        {FORMAT_CSOB, "ČSOB GPC", "csob"},
        {FORMAT_CSAS, "Česká spořitelna GPC", "csas"},
        {FORMAT_RB, "Raiffeisenbank GPC", "rb"},
        {FORMAT_FIO, "Fio banka GPC", "fio"},
        {FORMAT_KB, "Komerční banka GPC", "kb"},
        {FORMAT_UCB, "UniCredit Bank Gemini", "ucb"},
        // clang-format on
    };
    // The size must match first, and fatally: the loop takes its bound from the expected list and
    // would index past a shorter table.
    ASSERT_EQ(output_format_table().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const OutputFormatRow& row = output_format_table()[i];
        EXPECT_EQ(OUTPUT_FORMATS[i], expected[i].format);
        EXPECT_EQ(row.format, expected[i].format);
        EXPECT_EQ(row.name, expected[i].name);
        EXPECT_EQ(row.cli_name, expected[i].cli_name);
        // Compares addresses, so the lookup has to hand out the table's own row and not an equal
        // copy.
        EXPECT_EQ(&output_format_row(row.format), &row);
        EXPECT_EQ(format_name(row.format), expected[i].name);
        EXPECT_EQ(output_format_named(expected[i].name), expected[i].format);
    }
}

TEST(OutputFormats, GeminiOnlyForUniCredit) {
    for (const OutputFormatRow& row : output_format_table()) {
        // Two booleans are compared, so a Gemini writer on another row fails just as UniCredit
        // without one does.
        EXPECT_EQ(std::holds_alternative<GeminiWriter>(row.writer), row.format == FORMAT_UCB)
            << row.name;
    }
}

TEST(OutputFormats, UnknownNameIsRefused) {
    EXPECT_FALSE(output_format_named("ČSOB"));
    EXPECT_FALSE(output_format_named("csob"));  // the CLI's short names are not display names
    // The refused name is repeated after the colon as passed; an empty one leaves the message
    // ending in a space.
    EXPECT_EQ(conversion_message([] { parse_output_format("Neznámý formát"); }),
              "Neznámý výstupní formát: Neznámý formát");
    EXPECT_EQ(conversion_message([] { parse_output_format(""); }), "Neznámý výstupní formát: ");
    EXPECT_EQ(parse_output_format("Komerční banka GPC"), FORMAT_KB);
}

}  // namespace
}  // namespace vyp
