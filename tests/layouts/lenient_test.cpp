// Reading a statement leniently for the editor: every missing header field is collected
// instead of stopping at the first, the rest reads as on the strict road, and the strict
// road itself still stops.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/tokens.h"
#include "layouts/registry.h"
#include "support/test_support.h"

namespace vyp {
namespace {

std::string replaced_everywhere(std::string text,
                                const std::vector<std::pair<std::string, std::string>>& changes) {
    for (const auto& [from, to] : changes) {
        std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        for (; at != std::string::npos; at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
    }
    return text;
}

struct MissingCase {
    const char* fixture;
    std::vector<std::pair<std::string, std::string>> labels_broken;
    std::optional<Layout> layout;  // chosen by the user where detection cannot tell
    std::vector<std::string> missing;
};

TEST(LenientReading, CollectsEveryMissingHeaderFieldAndReadsTheRest) {
    const std::vector<MissingCase> cases = {
        {"csob/leden-2024.txt",
         {{"Počáteční zůstatek:", "Poč. stav:"}, {"Konečný zůstatek:", "Kon. stav:"}},
         std::nullopt,
         {"opening_balance", "closing_balance"}},
        // ČSOB movements print no year: without the period they take the statement's year.
        {"csob/leden-2024.txt",
         {{"Období:", "Obd.:"}},
         std::nullopt,
         {"period_start", "period_end"}},
        {"fio/brezen-2025.txt",
         {{"Starý zůstatek", "Minulý stav"}},
         std::nullopt,
         {"opening_balance"}},
        {"kb/brezen-2025.txt",
         {{"Česká koruna", "CZK"}},
         std::nullopt,
         {"opening_balance", "closing_balance"}},
        {"rb/brezen-2025.txt", {{"Název účtu:", "Jméno:"}}, std::nullopt, {"owner"}},
        {"csas/brezen-2025.txt",
         {{"Název účtu:", "Klient:"}, {"Měna účtu:", "Mena:"}},
         std::nullopt,
         {"currency", "owner"}},
        {"ucb/brezen-2025.txt", {{"IBAN CZ", "IBAN ??"}}, std::nullopt, {"account", "bank_code"}},
        // Without its period line a Raiffeisenbank text has none of its markers left.
        {"rb/brezen-2025.txt",
         {{"za období:", "za obd.:"}},
         Layout::RB,
         {"period_start", "period_end"}},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string original = test::fixture_text(c.fixture);
        const Statement expected = parse_statement_text("x.pdf", original, false);
        const std::string broken = replaced_everywhere(original, c.labels_broken);
        EXPECT_THROW(parse_statement_text("x.pdf", broken, false), ConversionError);

        const LenientStatement read = read_statement_text_leniently("x.pdf", broken, c.layout);
        EXPECT_EQ(read.missing_fields, c.missing);
        EXPECT_EQ(read.layout, detect_layout(original));
        ASSERT_EQ(read.statement.transactions.size(), expected.transactions.size());
        for (std::size_t i = 0; i < expected.transactions.size(); ++i) {
            EXPECT_EQ(read.statement.transactions[i].amount, expected.transactions[i].amount);
            EXPECT_EQ(read.statement.transactions[i].date, expected.transactions[i].date);
        }
        const auto kept = [&](std::string_view key) {
            return std::find(c.missing.begin(), c.missing.end(), key) == c.missing.end();
        };
        if (kept("opening_balance")) {
            EXPECT_EQ(read.statement.opening_balance, expected.opening_balance);
        } else {
            EXPECT_EQ(read.statement.opening_balance, Decimal());
        }
        if (kept("period_start")) {
            EXPECT_EQ(read.statement.period_start, expected.period_start);
        } else {
            EXPECT_FALSE(read.statement.period_start.ok());
        }
        if (kept("account")) {
            EXPECT_EQ(read.statement.account, expected.account);
        } else {
            EXPECT_EQ(read.statement.account, "");
        }
        if (kept("owner")) {
            EXPECT_EQ(read.statement.owner, expected.owner);
        }
        EXPECT_EQ(read.statement.closing_balance,
                  kept("closing_balance") ? expected.closing_balance : Decimal());
    }
}

TEST(LenientReading, TakesAStatementWithoutTransactions) {
    const std::string full = test::fixture_text("csob/leden-2024.txt");
    const std::string header = full.substr(0, full.find("Přehled pohybů"));
    EXPECT_THROW(parse_statement_text("x.pdf", header, false), ConversionError);
    const LenientStatement read = read_statement_text_leniently("x.pdf", header);
    EXPECT_TRUE(read.missing_fields.empty());
    EXPECT_TRUE(read.statement.transactions.empty());
    EXPECT_EQ(read.statement.account, "19-2000145399");
}

TEST(LenientReading, ReadsWithTheChosenLayout) {
    const std::string text = test::fixture_text("fio/brezen-2025.txt");
    const LenientStatement as_fio = read_statement_text_leniently("x.pdf", text, Layout::Fio);
    EXPECT_EQ(as_fio.layout, Layout::Fio);
    EXPECT_TRUE(as_fio.missing_fields.empty());
    // Read as another bank, hardly any header field is found, and nothing stops.
    const LenientStatement as_csob = read_statement_text_leniently("x.pdf", text, Layout::CSOB);
    EXPECT_EQ(as_csob.layout, Layout::CSOB);
    EXPECT_FALSE(as_csob.missing_fields.empty());
}

// A date misread into one that does not exist stops the strict road; read leniently it is
// left empty for the person to type, and the rest of the statement is read.
TEST(LenientReading, LeavesADateThatDoesNotExistEmpty) {
    const struct {
        const char* fixture;
        std::string from;
        std::string to;
    } cases[] = {
        {"kb/brezen-2025.txt", "\n3. 3. 2025    ACME", "\n31. 2. 2025    ACME"},
        {"csob/leden-2024.txt", "\n02.01. ", "\n31.02. "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string original = test::fixture_text(c.fixture);
        const std::string misread = replaced_everywhere(original, {{c.from, c.to}});
        EXPECT_THROW(parse_statement_text("x.pdf", misread, false), std::invalid_argument);
        const LenientStatement read = read_statement_text_leniently("x.pdf", misread);
        const Statement expected = parse_statement_text("x.pdf", original, false);
        ASSERT_EQ(read.statement.transactions.size(), expected.transactions.size());
        EXPECT_FALSE(read.statement.transactions[0].date.ok());
        EXPECT_EQ(read.statement.transactions[1].date, expected.transactions[1].date);
        EXPECT_TRUE(read.missing_fields.empty());
    }
}

// In OCR text, a movement whose date OCR misread into a run of digits is read without its
// date instead of being lost; the text layer is read as it prints.
TEST(LenientReading, KeepsAMovementWhoseDateOcrMisreadIntoDigits) {
    const struct {
        const char* fixture;
        std::string from;
        std::string to;
        std::size_t row;  // the movement the misread date opens
    } cases[] = {
        {"fio/brezen-2025.txt", "\n7.3.2025        Okamžitá", "\n7532025        Okamžitá", 4},
        {"ucb/brezen-2025.txt", "\n3.3.2025   3.3.2025   Příchozí",
         "\n332025   3.3.2025   Příchozí", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string original = test::fixture_text(c.fixture);
        const std::string misread = replaced_everywhere(original, {{c.from, c.to}});
        const Statement expected = parse_statement_text("x.pdf", original, false);
        EXPECT_EQ(read_statement_text_leniently("x.pdf", misread).statement.transactions.size(),
                  expected.transactions.size() - 1);
        const OcrTextReading recognised_text;
        const LenientStatement read = read_statement_text_leniently("x.pdf", misread);
        ASSERT_EQ(read.statement.transactions.size(), expected.transactions.size());
        EXPECT_FALSE(read.statement.transactions[c.row].date.ok());
        EXPECT_EQ(read.statement.transactions[c.row].amount, expected.transactions[c.row].amount);
        EXPECT_EQ(read.statement.transactions[c.row + 1].date,
                  expected.transactions[c.row + 1].date);
        // The strict road never guesses a date.
        EXPECT_THROW(parse_statement_text("x.pdf", misread), std::invalid_argument);
    }
}

// When no layout's markers are found, the layout that reads the most is taken; a text in
// which no layout finds anything is still refused.
TEST(LenientReading, GuessesTheLayoutWhenNoMarkersAreFound) {
    const std::string text = replaced_everywhere(test::fixture_text("fio/brezen-2025.txt"),
                                                 {{"Fio banka", "Fio b4nka"}});
    ASSERT_EQ(detect_layout(text), Layout::CSOB);
    const LenientStatement guessed = read_statement_text_leniently("x.pdf", text);
    EXPECT_EQ(guessed.layout, Layout::Fio);
    EXPECT_TRUE(guessed.missing_fields.empty());
    EXPECT_THROW(read_statement_text_leniently("x.pdf", "Nic, co by připomínalo výpis.\n"),
                 ConversionError);
}

// The strict road is untouched once a lenient reading is over, even on the same thread.
TEST(LenientReading, EndsWithItsScope) {
    const std::string broken = replaced_everywhere(test::fixture_text("fio/brezen-2025.txt"),
                                                   {{"Starý zůstatek", "Minulý stav"}});
    {
        LenientReading reading;
        EXPECT_TRUE(reading_leniently());
        (void)parse_statement_text("x.pdf", broken, false);
        EXPECT_EQ(reading.missing_fields(), std::vector<std::string>{"starý zůstatek"});
    }
    EXPECT_FALSE(reading_leniently());
    EXPECT_EQ(test::conversion_message([&] { (void)parse_statement_text("x.pdf", broken, false); }),
              "V PDF chybí údaj: starý zůstatek");
}

TEST(LenientReading, NamesTheHeaderKeysOfEveryFieldName) {
    EXPECT_EQ(header_keys_of_field("období"),
              (std::vector<std::string_view>{"period_start", "period_end"}));
    EXPECT_EQ(header_keys_of_field("suma výdajů"), (std::vector<std::string_view>{"debit_total"}));
    EXPECT_TRUE(header_keys_of_field("neznámý údaj").empty());
}

}  // namespace
}  // namespace vyp
