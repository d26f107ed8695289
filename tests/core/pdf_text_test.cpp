#include <gtest/gtest.h>

#include "core/errors.h"
#include "layouts/pipeline.h"
#include "support/test_support.h"

namespace vyp {
namespace {

// A minimal, valid PDF whose page tree holds no page at all.
const char* kPdfWithoutPages =
    "%PDF-1.4\n"
    "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
    "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\n"
    "trailer << /Root 1 0 R /Size 3 >>\n"
    "%%EOF\n";

std::string conversion_message(const std::filesystem::path& pdf) {
    return test::conversion_message([&] { extract_pdf_text(pdf); });
}

TEST(PdfText, JoinsPagesWithOneLineFeedAndKeepsLayout) {
    test::TempDir dir;
    const auto pdf = test::make_pdf("Strana jedna\n   odsazeno   sloupec\n\fStrana dvě\n",
                                    dir / "two-pages.pdf");
    const std::string text = extract_pdf_text(pdf);
    EXPECT_EQ(text.find('\f'), std::string::npos);
    EXPECT_NE(text.find("Strana jedna\n"), std::string::npos) << text;
    EXPECT_NE(text.find("odsazeno"), text.find("sloupec"));
    EXPECT_NE(text.find("\nStrana dvě"), std::string::npos) << text;
    EXPECT_NE(text.back(), '\f');
}

TEST(PdfText, BadFilesGetAClearCzechMessage) {
    test::TempDir dir;
    std::vector<test::UnreadablePdf> cases = test::make_unreadable_pdfs(dir.path());
    test::write_file(dir / "no-pages.pdf", kPdfWithoutPages);
    std::filesystem::create_directory(dir / "folder.pdf");
    cases.push_back({dir / "folder.pdf", "PDF nelze načíst: cesta je složka, ne soubor"});
    cases.push_back({dir / "no-pages.pdf", "PDF neobsahuje textovou vrstvu (sken vyžaduje OCR)."});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pdf.filename().string());
        EXPECT_EQ(conversion_message(c.pdf), c.message);
    }
}

// Poppler sizes its object table by the largest object number or table size a file names:
// a few bytes naming one far beyond PDF's limit cost gigabytes and a minute. Such a file is
// refused as damaged before poppler reads it.
TEST(PdfText, ObjectNumbersBeyondThePdfLimitAreRefused) {
    test::TempDir dir;
    const std::string pages = kPdfWithoutPages;
    const auto with = [&](std::string_view from, std::string_view to) {
        std::string bytes = pages;
        bytes.replace(bytes.find(from), from.size(), to);
        return bytes;
    };
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"size.pdf", with("/Size 3", "/Size 2000000000")},
        {"object.pdf", with("2 0 obj", "33333330\n0 obj")},
        {"xref.pdf", with("trailer", "xref\n0 90000000\n0000000000 65535 f \ntrailer")},
    };
    const std::string damaged = "PDF nelze načíst: soubor PDF je poškozený";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::write_file(dir / c.name, c.bytes);
        EXPECT_EQ(conversion_message(dir / c.name), damaged);
        EXPECT_EQ(pdf_page_count(dir / c.name), std::nullopt);
    }
    // Found by fuzzing: 90 bytes that kept poppler busy for half a minute.
    EXPECT_EQ(conversion_message(test::fixture_text_path("hostile/obri-cislo-objektu.pdf")),
              damaged);
    // Numbers within the limit are poppler's to judge.
    test::write_file(dir / "small.pdf", with("/Size 3", "/Size 30"));
    EXPECT_EQ(conversion_message(dir / "small.pdf"),
              "PDF neobsahuje textovou vrstvu (sken vyžaduje OCR).");
}

// A locked PDF opens with its user or owner password only, and says which failure it is.
TEST(PdfText, LockedPdfOpensWithItsPassword) {
    test::TempDir dir;
    const auto open = test::fixture_pdf("csob/leden-2024.pdf");
    const auto locked = test::make_locked_pdf(open, dir / "zamčený.pdf", "Heslo 123 ěš");
    const std::string expected = extract_pdf_text(open);

    EXPECT_EQ(extract_pdf_text(locked, "Heslo 123 ěš"), expected);
    EXPECT_EQ(extract_pdf_text(locked, test::OWNER_PASSWORD), expected);
    EXPECT_EQ(pdf_page_count(locked, "Heslo 123 ěš"), pdf_page_count(open));
    EXPECT_EQ(pdf_page_count(locked), std::nullopt);
    // A PDF without a password does not mind one.
    EXPECT_EQ(extract_pdf_text(open, "cokoli"), expected);

    const struct {
        std::string password;
        std::string message;
        bool password_given;
    } failures[] = {
        {"", "PDF nelze načíst: PDF je chráněno heslem", false},
        {"heslo 123 ěš", "PDF nelze načíst: heslo k PDF není správné", true},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.password);
        try {
            extract_pdf_text(locked, c.password);
            ADD_FAILURE() << "opened without the right password";
        } catch (const PdfLocked& error) {
            EXPECT_EQ(error.what(), c.message);
            EXPECT_EQ(error.password_given(), c.password_given);
        }
    }
}

TEST(PdfText, CzechFileNames) {
    test::TempDir dir;
    const auto pdf = dir / path_from_utf8("výpis č. 1 – leden.pdf");
    std::filesystem::copy_file(test::fixture_pdf("csob/leden-2024.pdf"), pdf);
    EXPECT_NE(extract_pdf_text(pdf).find("Období:"), std::string::npos);
}

}  // namespace
}  // namespace vyp
