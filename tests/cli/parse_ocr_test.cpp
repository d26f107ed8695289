// `parse` of a scan adds where OCR read the statement; a text PDF's JSON has nothing of it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/test_support.h"

namespace vyp {
namespace {

using test::run_cli;

// ordered_json keeps the keys in the order they were printed, where plain json would sort them by
// name. Comparing the result with a list therefore checks the order of the output as well as its
// names.
std::vector<std::string> keys_of(const nlohmann::ordered_json& json) {
    std::vector<std::string> keys;
    for (const auto& item : json.items()) {
        keys.push_back(item.key());
    }
    return keys;
}

const std::vector<std::string> BOX_KEYS = {"left", "top", "width", "height"};

// A confidence is a number from 0 to 100, or null where no word of the value was found.
void expect_confidence(const nlohmann::ordered_json& value) {
    // ASSERT leaves only this helper, so the caller goes on to its next check. It must come before
    // get, which throws on a value that is not a number.
    if (!value.is_null()) {
        ASSERT_TRUE(value.is_number());
        EXPECT_GE(value.get<double>(), 0);
        EXPECT_LE(value.get<double>(), 100);
    }
}

TEST(CliParseOcr, ScanPrintsWhereEachTransactionWasRead) {
    const auto result = run_cli(
        {"parse", "--ocr-mode", "always", test::fixture_pdf("csob/brezen-2024.scan.pdf").string()});
    // Parsing the output of a failed run would throw and hide the cause, so the status is asserted
    // first and stderr goes into the message.
    ASSERT_EQ(result.status, 0) << result.err;
    const auto json = nlohmann::ordered_json::parse(result.out);
    // The statement's own keys first and unchanged, then the OCR evidence.
    EXPECT_EQ(keys_of(json),
              (std::vector<std::string>{
                  "source", "year", "number", "period_start", "period_end", "account", "bank_code",
                  "owner", "currency", "opening_balance", "closing_balance", "debit_total",
                  "credit_total", "transactions", "used_ocr", "iban_prefix", "ocr"}));
    EXPECT_EQ(json["used_ocr"], true);
    const auto& ocr = json["ocr"];
    EXPECT_EQ(keys_of(ocr),
              (std::vector<std::string>{"pages", "transactions", "header", "doubtful"}));

    ASSERT_EQ(ocr["pages"].size(), 1u);
    const auto& page = ocr["pages"][0];
    EXPECT_EQ(keys_of(page), (std::vector<std::string>{"width", "height", "dpi"}));
    EXPECT_EQ(page["dpi"], 300);

    // The evidence runs parallel to the statement's transactions, entry k for transaction k. The
    // count of four is asserted because index 3 is read further down.
    ASSERT_EQ(ocr["transactions"].size(), json["transactions"].size());
    ASSERT_EQ(ocr["transactions"].size(), 4u);
    for (const auto& t : ocr["transactions"]) {
        SCOPED_TRACE(t.dump());
        EXPECT_EQ(keys_of(t), (std::vector<std::string>{"page", "lines", "amount_confidence",
                                                        "date_confidence", "symbol_confidence"}));
        // Pages are counted from 1 in the output, so the only page of the scan is 1 and not 0.
        EXPECT_EQ(t["page"], 1);
        ASSERT_FALSE(t["lines"].empty());
        for (const auto& box : t["lines"]) {
            EXPECT_EQ(keys_of(box), BOX_KEYS);
            // left + width is the first pixel past the box, so it may equal the page width but not
            // exceed it.
            EXPECT_LE(box["left"].get<int>() + box["width"].get<int>(), page["width"].get<int>());
            EXPECT_LE(box["top"].get<int>() + box["height"].get<int>(), page["height"].get<int>());
        }
        // expect_confidence lets null pass, so these two lines are what demands that the amount
        // and the date were found for each transaction.
        EXPECT_TRUE(t["amount_confidence"].is_number());
        EXPECT_TRUE(t["date_confidence"].is_number());
        expect_confidence(t["amount_confidence"]);
        expect_confidence(t["date_confidence"]);
        expect_confidence(t["symbol_confidence"]);
    }
    // The fee prints no symbol.
    EXPECT_TRUE(ocr["transactions"][3]["symbol_confidence"].is_null());

    ASSERT_FALSE(ocr["header"].empty());
    EXPECT_EQ(ocr["header"][0]["field"], "period_start");
    for (const auto& field : ocr["header"]) {
        EXPECT_EQ(keys_of(field), (std::vector<std::string>{"field", "page", "box", "confidence"}));
        EXPECT_EQ(keys_of(field["box"]), BOX_KEYS);
        expect_confidence(field["confidence"]);
    }
    // The list may be empty. Only the shape of the entries that do occur is checked: an unsigned
    // index or null as the transaction.
    for (const auto& doubt : ocr["doubtful"]) {
        EXPECT_EQ(keys_of(doubt), (std::vector<std::string>{"transaction", "field", "reason"}));
        EXPECT_TRUE(doubt["transaction"].is_null() || doubt["transaction"].is_number_unsigned());
    }
}

TEST(CliParseOcr, TextPdfPrintsNoOcrEvidence) {
    const std::string pdf = test::fixture_pdf("csob/leden-2024.pdf").string();
    const auto automatic = run_cli({"parse", pdf});
    const auto never = run_cli({"parse", "--ocr-mode", "never", pdf});
    ASSERT_EQ(automatic.status, 0) << automatic.err;
    ASSERT_EQ(never.status, 0) << never.err;
    EXPECT_FALSE(nlohmann::ordered_json::parse(automatic.out).contains("ocr"));
    // The two outputs are compared as text, so even a changed key order or space between the
    // automatic and the OCR-free run would show.
    EXPECT_EQ(automatic.out, never.out);
}

}  // namespace
}  // namespace vyp
