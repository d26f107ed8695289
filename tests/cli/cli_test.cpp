/*
 * Runs the command-line program on a fixture statement and checks its exit status and both output
 * streams for the commands text, parse and parse-text, and for command lines it must refuse. The
 * tests share only the path of one PDF. Those that need a faulty statement take the fixture's
 * text, change a few characters, save it in a temporary folder and pass that path on. Status 0
 * stands for success, 1 for input that could not be converted and 2 for wrong usage.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/test_support.h"

namespace vyp {
namespace {

using test::run_cli;

const std::string kPdf = test::fixture_pdf("csob/leden-2024.pdf").string();

TEST(CliText, PrintsTheTextLayer) {
    const auto result = run_cli({"text", kPdf});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("Rok/č. výpisu: 2024/1"), std::string::npos);
    // A form feed is the usual page separator of extracted PDF text; none may reach the output.
    EXPECT_EQ(result.out.find('\f'), std::string::npos);
}

TEST(CliParse, PrintsTheStatementAsJson) {
    const auto result = run_cli({"parse", "--ocr-mode", "never", kPdf});
    ASSERT_EQ(result.status, 0) << result.err;
    // The ordered variant keeps the keys as they were printed. The plain json type sorts them, and
    // the comparison below could then not check their order.
    const auto json = nlohmann::ordered_json::parse(result.out);
    std::vector<std::string> keys;
    for (const auto& item : json.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "source", "year", "number", "period_start", "period_end", "account",
                        "bank_code", "owner", "currency", "opening_balance", "closing_balance",
                        "debit_total", "credit_total", "transactions", "used_ocr", "iban_prefix"}));
    EXPECT_EQ(json["source"], kPdf);
    EXPECT_EQ(json["year"], 2024);
    EXPECT_EQ(json["period_end"], "2024-01-31");
    // Amounts are compared as strings: the output must keep both decimal places, which a JSON
    // number would not.
    EXPECT_EQ(json["opening_balance"], "125430.50");
    EXPECT_EQ(json["used_ocr"], false);
    ASSERT_EQ(json["transactions"].size(), 12u);
    const auto& t = json["transactions"][1];
    EXPECT_EQ(t.size(), 13u);
    EXPECT_EQ(t["date"], "2024-01-03");
    EXPECT_EQ(t["amount"], "-4318.40");
    EXPECT_EQ(t["counter_account"], "19-123457");
    EXPECT_TRUE(t["value_date"].is_null());
    // An entry with a zero amount is kept and counts among the twelve.
    EXPECT_EQ(json["transactions"][9]["amount"], "0.00");
}

TEST(CliParse, FailuresAreReportedOnBothStreams) {
    test::TempDir dir;
    std::string text = test::fixture_text("csob/leden-2024.txt");
    // One hundredth more in the printed closing balance: the entries still add up to 167312.10, so
    // the check must name both values. If the fixture lost this text, find would give npos and
    // replace would throw, so the test cannot go on with an unchanged statement.
    test::write_file(dir / "bad-totals.txt",
                     text.replace(text.find("167 312,10"), 10, "167 312,11"));
    std::string dated = test::fixture_text("csob/leden-2024.txt");
    test::write_file(dir / "bad-date.txt", dated.replace(dated.find("12.01."), 6, "31.02."));
    // Two credits 36 digits long: each is exact, their sum is beyond the range.
    std::string huge = test::fixture_text("csob/leden-2024.txt");
    // With its two decimals each amount has 38 digits; twice that needs 39.
    for (const std::string printed : {"12 000,00", "35 200,00"}) {
        huge.replace(huge.find(printed), printed.size(), std::string(36, '9') + ",00");
    }
    test::write_file(dir / "huge.txt", huge);

    const struct {
        std::vector<std::string> args;
        const char* message;
        const char* kind;
    } cases[] = {
        {{"parse", "--ocr-mode", "never", (dir / "missing.pdf").string()},
         "PDF nelze načíst: soubor neexistuje",
         "conversion"},
        {{"parse-text", (dir / "bad-totals.txt").string()},
         "Kontrola součtů selhala: konečný zůstatek 167312.10 != 167312.11",
         "conversion"},
        {{"parse-text", (dir / "bad-date.txt").string()}, nullptr, "date"},
        {{"parse-text", (dir / "huge.txt").string()},
         "Součet částek výpisu je příliš velký, program s ním neumí počítat.",
         "conversion"},
        {{"parse", "--ocr-mode", "never", test::make_pdf(huge, dir / "huge.pdf").string()},
         "Součet částek výpisu je příliš velký, program s ním neumí počítat.",
         "conversion"},
    };
    // A null message leaves the wording open; such a case checks only the kind and that both
    // streams agree.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const auto result = run_cli(c.args);
        EXPECT_EQ(result.status, 1);
        const auto json = nlohmann::json::parse(result.out);
        EXPECT_EQ(json["error_kind"], c.kind);
        // Standard error holds the message and a line end, nothing else, while standard output
        // stays parseable JSON even on failure.
        EXPECT_EQ(json["error"].get<std::string>() + "\n", result.err);
        if (c.message != nullptr) {
            EXPECT_EQ(json["error"], c.message);
        }
    }
}

TEST(CliParseText, SourceAndNoValidate) {
    test::TempDir dir;
    std::string text = test::fixture_text("csob/leden-2024.txt");
    test::write_file(dir / "s.txt", text.replace(text.find("167 312,10"), 10, "167 312,11"));
    // The same altered balance that fails in the test above passes here. The value is printed as
    // the statement gives it, 167312.11, and not as the entries add up. The name given with
    // --source takes the place of the file's path.
    const auto result =
        run_cli({"parse-text", "--no-validate", "--source", "výpis.pdf", (dir / "s.txt").string()});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto json = nlohmann::json::parse(result.out);
    EXPECT_EQ(json["source"], "výpis.pdf");
    EXPECT_EQ(json["closing_balance"], "167312.11");
}

TEST(CliUsage, WrongCommandLinesExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"neznamy"},
        {"parse"},
        {"parse", "a.pdf", "b.pdf"},
        {"parse", "--ocr-mode", "sometimes", kPdf},
        {"parse", "--ocr-mode"},
        {"text", "--bogus", kPdf},
    };
    for (const auto& args : cases) {
        const auto result = run_cli(args);
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_NE(result.err.find("Použití"), std::string::npos) << result.err;
        // Standard output stays empty, so a caller that reads it never takes the usage text for a
        // result.
        EXPECT_EQ(result.out, "");
    }
    // Help that was asked for is no error.
    EXPECT_EQ(run_cli({"--help"}).status, 0);
}

}  // namespace
}  // namespace vyp
