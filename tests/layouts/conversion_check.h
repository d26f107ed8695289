#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/pipeline.h"
#include "output/files.h"
#include "support/test_support.h"

namespace vyp::test {

// Writes one statement PDF in every output format. A GPC file holds the account record
// and one movement record per transaction (with the variant's supplementary records),
// every record 128 characters long; the Gemini file is not empty.
inline void expect_converts_into_every_format(const std::filesystem::path& pdf) {
    TempDir out;
    const std::size_t count = parse_statement(pdf, OCR_NEVER).transactions.size();
    for (std::string_view format : OUTPUT_FORMATS) {
        SCOPED_TRACE(pdf.filename().string() + " " + std::string(format));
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
