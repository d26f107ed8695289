#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "layouts/pipeline.h"
#include "layouts/layouts.h"
#include "batch/convert.h"
#include "output/files.h"
#include "support/test_support.h"

namespace vyp::test {

// One transaction on one line: date|label|identifier|amount|account/bank|VS|KS|SS|
// counterparty|message|value date.
inline std::string describe(const Transaction& t) {
    return iso_date(t.date) + "|" + t.label + "|" + t.identifier + "|" + t.amount.to_string() +
           "|" + t.counter_account + "/" + t.bank_code + "|" + t.variable_symbol + "|" +
           t.constant_symbol + "|" + t.specific_symbol + "|" + t.counterparty + "|" + t.message +
           "|" + (t.value_date ? iso_date(*t.value_date) : "-");
}

// The header on one line: year|number|period|account/bank|owner|currency|
// opening..closing|-debit +credit|IBAN prefix.
inline std::string describe_header(const Statement& s) {
    return std::to_string(s.year) + "|" + std::to_string(s.number) + "|" +
           iso_date(s.period_start) + ".." + iso_date(s.period_end) + "|" + s.account + "/" +
           s.bank_code + "|" + s.owner + "|" + s.currency + "|" + s.opening_balance.to_string() +
           ".." + s.closing_balance.to_string() + "|-" + s.debit_total.to_string() + " +" +
           s.credit_total.to_string() + "|" + s.iban_prefix;
}

using LayoutParser = Statement (*)(const std::filesystem::path&, std::string_view);

inline std::string conversion_message(LayoutParser parse, const std::string& text) {
    return conversion_message([&] { parse("vypis.pdf", text); });
}

// Each text holds a date no calendar knows: the parser throws the plain
// std::invalid_argument the callers report as a date error, never a ConversionError.
inline void expect_impossible_dates(LayoutParser parse, const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        try {
            parse("vypis.pdf", text);
            ADD_FAILURE() << "no error";
        } catch (const ConversionError& error) {
            ADD_FAILURE() << "a conversion error instead of the plain value error: "
                          << error.what();
        } catch (const std::invalid_argument&) {
        }
    }
}

// A fixture statement PDF read the whole way (text layer, detection, parser, totals
// check) gives this header and these transactions; no layout here prints balances.
struct FixtureStatement {
    const char* pdf;  // under the fixture folder, e.g. "kb/brezen-2025.pdf"
    std::string header;
    std::vector<std::string> transactions;
};

inline void expect_fixture_statement(const FixtureStatement& expected, Layout layout) {
    SCOPED_TRACE(expected.pdf);
    const auto pdf = fixture_pdf(expected.pdf);
    EXPECT_EQ(detect_layout(extract_pdf_text(pdf)), layout);
    const Statement s = parse_statement(pdf, OCR_NEVER);
    EXPECT_EQ(s.source, pdf);
    EXPECT_FALSE(s.used_ocr);
    EXPECT_EQ(describe_header(s), expected.header);
    ASSERT_EQ(s.transactions.size(), expected.transactions.size());
    for (std::size_t i = 0; i < expected.transactions.size(); ++i) {
        EXPECT_EQ(describe(s.transactions[i]), expected.transactions[i]) << "transaction " << i + 1;
        EXPECT_EQ(s.transactions[i].balance, Decimal(0));
    }
}

// Writes one statement PDF in every output format. A GPC file holds the account record
// and one movement record per transaction (with the variant's supplementary records),
// every record 128 characters long; the Gemini file is not empty.
inline void expect_converts_into_every_format(const std::filesystem::path& pdf) {
    TempDir out;
    const std::size_t count = parse_statement(pdf, OCR_NEVER).transactions.size();
    for (OutputFormat format : OUTPUT_FORMATS) {
        SCOPED_TRACE(pdf.filename().string() + " " + std::string(format_name(format)));
        const ConversionResult result = convert_file(pdf, out.path(), format, OCR_NEVER);
        EXPECT_EQ(result.transaction_count, count);
        const std::string bytes = read_file(result.written);
        if (format == FORMAT_UCB) {
            EXPECT_FALSE(bytes.empty());
            continue;
        }
        std::size_t records = 0;
        std::size_t movements = 0;
        for (std::size_t start = 0; start < bytes.size(); ++records) {
            const std::size_t end = bytes.find("\r\n", start);
            ASSERT_NE(end, std::string::npos);
            EXPECT_EQ(end - start, 128u);
            const std::string kind = bytes.substr(start, 3);
            EXPECT_EQ(kind == "074", records == 0) << kind;
            movements += kind == "075";
            start = end + 2;
        }
        EXPECT_EQ(movements, count);
    }
}

}  // namespace vyp::test
