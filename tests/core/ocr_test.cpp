// OCR of scanned statements. The scans are real image-only PDFs made by the fixture
// tools, read by the real engine; each page costs a second or more, so scans stay small.
#include "core/ocr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <thread>

#include "core/errors.h"
#include "core/ocr_engine_abi.h"
#include "core/ocr_labels.h"
#include "core/plausibility.h"
#include "core/text.h"
#include "layouts/pipeline.h"
#include "layouts/registry.h"
#include "support/test_support.h"

namespace vyp {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

const std::string SCAN_TEXT = "csob/brezen-2024.scan.txt";
const std::string SCAN_PDF = "csob/brezen-2024.scan.pdf";
const std::string NO_TEXT_LAYER = "PDF neobsahuje textovou vrstvu (sken vyžaduje OCR).";
const std::string NOTHING_RECOGNISED = "OCR v PDF nerozpoznalo žádný text.";

using test::conversion_message;

// Everything a statement holds except where it came from, one field per line.
std::string describe(const Statement& s) {
    std::ostringstream out;
    out << s.year << "/" << s.number << " " << iso_date(s.period_start) << ".."
        << iso_date(s.period_end) << " " << s.account << "/" << s.bank_code << " " << s.owner << " "
        << s.currency << " " << s.opening_balance.to_string() << " "
        << s.closing_balance.to_string() << " " << s.debit_total.to_string() << " "
        << s.credit_total.to_string() << "\n";
    for (const Transaction& t : s.transactions) {
        out << iso_date(t.date) << "|" << t.label << "|" << t.identifier << "|"
            << t.amount.to_string() << "|" << t.balance.to_string() << "|" << t.counter_account
            << "/" << t.bank_code << "|" << t.variable_symbol << "|" << t.constant_symbol << "|"
            << t.specific_symbol << "|" << t.counterparty << "|" << t.message << "\n";
    }
    return out.str();
}

// Restores an environment variable when the test ends.
class SavedEnvironment {
  public:
    explicit SavedEnvironment(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) {
            value_ = value;
        }
    }
    ~SavedEnvironment() {
        if (value_) {
            ::setenv(name_, value_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    SavedEnvironment(const SavedEnvironment&) = delete;
    SavedEnvironment& operator=(const SavedEnvironment&) = delete;

  private:
    const char* name_;
    std::optional<std::string> value_;
};

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// The language data the system's engine uses, to be copied into a fake bundle.
std::optional<fs::path> system_language_data() {
    std::vector<fs::path> candidates;
    if (const char* prefix = std::getenv("TESSDATA_PREFIX")) {
        candidates.emplace_back(prefix);
    }
    for (const char* folder :
         {"/usr/share/tesseract-ocr/5/tessdata", "/usr/share/tesseract-ocr/4.00/tessdata",
          "/usr/share/tessdata", "/usr/local/share/tessdata"}) {
        candidates.emplace_back(folder);
    }
    for (const fs::path& folder : candidates) {
        if (fs::is_regular_file(folder / "ces.traineddata") &&
            fs::is_regular_file(folder / "eng.traineddata")) {
            return folder;
        }
    }
    return std::nullopt;
}

// A bundle folder with a "Tesseract-OCR/tessdata" folder holding the given files;
// a file is a link to the real language data when `real` is set, else empty.
fs::path make_bundle(const TempDir& dir, const std::vector<std::string>& files,
                     const std::optional<fs::path>& real = std::nullopt) {
    const fs::path tessdata = dir / "bundle" / "Tesseract-OCR" / "tessdata";
    fs::create_directories(tessdata);
    for (const std::string& file : files) {
        if (real) {
            fs::create_symlink(*real / file, tessdata / file);
        } else {
            test::write_file(tessdata / file, "");
        }
    }
    return dir / "bundle";
}

TEST(OcrNormalize, RepairsWhatOcrGetsWrong) {
    const struct {
        const char* text;
        const char* repaired;
    } cases[] = {
        // Dashes, quotes and spaces.
        {"a \u2212 b \u2013 c \u2014 d", "a - b - c - d"},
        {"Don\u2019t", "Don't"},
        {"Praha\u00A01", "Praha 1"},
        // Header labels that lost their diacritics; the search is case-sensitive.
        {"VYPIS Z UCTU", "VÝPIS  Z  ÚČTU"},
        {"VYPIS  Z  UCTU", "VYPIS  Z  UCTU"},
        {"Obdobi: x", "Období: x"},
        {"Ucet: 19-2000145399/0300", "Účet: 19-2000145399/0300"},
        {"Název uctu: A", "Název účtu: A"},
        {"Nazev uctu: A", "Název účtu: A"},
        {"Mena: CZK", "Měna: CZK"},
        {"Rok/c. vypisu: 2025/3", "Rok/č. výpisu: 2025/3"},
        {"Rok/č. vypisu: 2025/3", "Rok/č. výpisu: 2025/3"},
        {"Pocatecni zustatek: 1,00", "Počáteční zůstatek: 1,00"},
        {"Konecny zustatek: 1,00", "Konečný zůstatek: 1,00"},
        {"Celkove prijmy: 1,00", "Celkové příjmy: 1,00"},
        {"Celkove vydaje: 1,00", "Celkové výdaje: 1,00"},
        {"OBDOBI: obdobi:", "OBDOBI: obdobi:"},
        // All three passes together.
        {"Obdobi: 1. 3. 2025 \u2013 31. 3. 2025", "Období: 1.3.2025 - 31.3.2025"},
        // Comma repair: exactly two digits after the comma, no word character after them.
        {"1 234 , 56 Kč", "1 234,56 Kč"},
        {"3 ,456", "3 ,456"},
        {"5 ,5", "5 ,5"},
        {"1 , 23", "1,23"},
        {"1 , 23a", "1 , 23a"},
        {"1 , 23_", "1 , 23_"},
        {"1 , 23.", "1,23."},
        {"a , 23", "a , 23"},
        {"1\u00A0234 ,50", "1 234,50"},
        {"12,\n34 Kč", "12,34 Kč"},
        // Dot repair: a digit on both sides, across line ends too.
        {"1 . 2 . 3", "1.2.3"},
        {"ze dne 12.\n3. 2025", "ze dne 12.3.2025"},
        {"1. ledna", "1. ledna"},
        {"konec. 2", "konec. 2"},
        // Marker lines come through unchanged.
        {"--- OCR STRANA 10/10 ---\n", "--- OCR STRANA 10/10 ---\n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(_normalize_ocr_text(c.text), c.repaired);
    }
}

// The tidied reading repairs every line on its own: a line that ends in a speck read as a
// comma or dot keeps the movement on the next line apart.
TEST(OcrNormalize, LineByLineKeepsTheLinesApart) {
    const struct {
        const char* text;
        const char* repaired;
    } cases[] = {
        {"27104955106,\n31.3.2025   Odvod daně z úroků   -0,18",
         "27104955106,\n31.3.2025   Odvod daně z úroků   -0,18"},
        {"Tržby 8. a 9. 3.\n12. 3. 2025   Inkaso", "Tržby 8. a 9.3.\n12.3.2025   Inkaso"},
        {"Obdobi: 1. 3. 2025 \u2013 31. 3. 2025\n1 234 , 56 Kč\n",
         "Období: 1.3.2025 - 31.3.2025\n1 234,56 Kč\n"},
        {"\n\n", "\n\n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(normalize_ocr_lines(c.text), c.repaired);
    }
}

TEST(OcrNormalize, PageMarkerHasNoLeadingZeros) {
    EXPECT_EQ(ocr_page_marker(3, 12), "--- OCR STRANA 3/12 ---");
    EXPECT_EQ(ocr_page_marker(10, 10), "--- OCR STRANA 10/10 ---");
}

TEST(OcrBundle, MissingLanguageDataIsNamedBeforeAnythingElse) {
    const SavedEnvironment saved("TESSDATA_PREFIX");
    const std::optional<std::string> before = environment("TESSDATA_PREFIX");
    const struct {
        std::vector<std::string> files;
        const char* missing;
    } cases[] = {
        {{"eng.traineddata"}, "ces.traineddata"},
        {{"ces.traineddata"}, "eng.traineddata"},
        {{}, "ces.traineddata, eng.traineddata"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        const TempDir dir;
        const fs::path bundle = make_bundle(dir, c.files);
        // The PDF is not even looked at.
        EXPECT_EQ(conversion_message([&] { _extract_pdf_text_ocr(dir / "chybí.pdf", bundle); }),
                  std::string("V zabaleném OCR chybí jazyková data: ") + c.missing);
        EXPECT_EQ(environment("TESSDATA_PREFIX"), before);
    }
}

TEST(OcrBundle, LanguageDataFolderOfTheBundleFeedsTheEngine) {
    const auto system_data = system_language_data();
    if (!system_data) {
        GTEST_SKIP() << "no system language data to copy into a bundle";
    }
    const SavedEnvironment saved("TESSDATA_PREFIX");
    const TempDir dir;
    const fs::path blank = test::make_scan_pdf("", dir / "prázdný.pdf");

    // Real data: the engine starts from the bundle, which TESSDATA_PREFIX now names.
    const fs::path bundle = make_bundle(dir, {"ces.traineddata", "eng.traineddata"}, system_data);
    EXPECT_EQ(conversion_message([&] { _extract_pdf_text_ocr(blank, bundle); }),
              NOTHING_RECOGNISED);
    EXPECT_EQ(environment("TESSDATA_PREFIX"), (bundle / "Tesseract-OCR" / "tessdata").string());

    // Files that are present but unreadable reach the engine, which cannot start.
    const TempDir broken_dir;
    const fs::path broken = make_bundle(broken_dir, {"ces.traineddata", "eng.traineddata"});
    EXPECT_EQ(conversion_message([&] { _extract_pdf_text_ocr(blank, broken); }),
              "OCR program Tesseract není nainstalován nebo není v PATH. Spusťte prosím znovu "
              "instalační skript programu.");

    // Czech data unreadable: the engine would quietly read English only.
    const TempDir half_dir;
    const fs::path half = make_bundle(half_dir, {"eng.traineddata"}, system_data);
    test::write_file(half / "Tesseract-OCR" / "tessdata" / "ces.traineddata", "");
    EXPECT_EQ(conversion_message([&] { _extract_pdf_text_ocr(blank, half); }),
              "OCR programu Tesseract chybí jazyková data: ces.traineddata. Spusťte prosím "
              "znovu instalační skript programu.");
}

TEST(OcrBundle, WithoutLanguageDataFolderTheSystemDataServe) {
    const SavedEnvironment saved("TESSDATA_PREFIX");
    ::unsetenv("TESSDATA_PREFIX");
    const TempDir dir;
    fs::create_directories(dir / "Tesseract-OCR");  // an engine folder without "tessdata"
    const fs::path blank = test::make_scan_pdf("", dir / "prázdný.pdf");
    EXPECT_EQ(conversion_message([&] { _extract_pdf_text_ocr(blank, dir.path()); }),
              NOTHING_RECOGNISED);
    EXPECT_EQ(conversion_message([&] { _extract_pdf_text_ocr(blank, std::nullopt); }),
              NOTHING_RECOGNISED);
    EXPECT_EQ(environment("TESSDATA_PREFIX"), std::nullopt);
}

// Without its engine module (or with a file that is no module) OCR says so in Czech, and
// the module is looked for again on the next call, so a repaired installation works.
TEST(OcrModule, AMissingOrBrokenModuleIsToldAndLookedForAgain) {
    const TempDir dir;
    test::write_file(dir / "vypisovna-ocr.so", "toto není knihovna");
    const fs::path scan = test::fixture_pdf("csob/oprava.scan.pdf");
    for (const fs::path& module : {dir / "chybí.so", dir / "vypisovna-ocr.so"}) {
        SCOPED_TRACE(module.string());
        if (!_set_ocr_module_file(module)) {
            GTEST_SKIP() << "an earlier test of this process loaded the module";
        }
        EXPECT_EQ(conversion_message([&] { extract_pdf_text_ocr(scan); }),
                  "Chybí modul OCR vypisovna-ocr nebo knihovny, které potřebuje. "
                  "Spusťte prosím znovu instalační skript programu.");
    }
    ASSERT_TRUE(_set_ocr_module_file(std::nullopt));
    EXPECT_NE(extract_pdf_text_ocr(scan).find("Přehled pohybů"), std::string::npos);
}

TEST(OcrExtract, FilesThatCannotBeReadFailWithTheReason) {
    const TempDir dir;
    test::write_file(dir / "text.pdf", "toto není PDF");
    test::write_file(dir / "prázdný.pdf", "");
    test::write_file(dir / "bez-stran.pdf",
                     "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                     "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n"
                     "trailer\n<< /Root 1 0 R >>\n%%EOF\n");
    const struct {
        fs::path pdf;
        std::string message;
    } cases[] = {
        {dir / "chybí.pdf", "OCR zpracování PDF selhalo: soubor neexistuje"},
        {dir.path(), "OCR zpracování PDF selhalo: cesta je složka, ne soubor"},
        {dir / "text.pdf", "OCR zpracování PDF selhalo: soubor není PDF"},
        {dir / "prázdný.pdf", "OCR zpracování PDF selhalo: soubor je prázdný"},
        {dir / "bez-stran.pdf", NOTHING_RECOGNISED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pdf.string());
        EXPECT_EQ(conversion_message([&] { extract_pdf_text_ocr(c.pdf); }), c.message);
    }
}

TEST(OcrLimits, PagesRenderWithinThePixelLimit) {
    const OcrLimits limits;
    const struct {
        double width_pt;
        double height_pt;
        std::optional<int> dpi;
    } cases[] = {
        {595, 842, 300},    // A4
        {1191, 1684, 300},  // A2 just fits at full resolution
        {1684, 2384, 215},  // A1: lowered to fit
        {2384, 3370, 152},  // A0: near the lowest resolution still read
        {2600, 3600, std::nullopt},
        {7000, 7000, std::nullopt},
        {0, 842, std::nullopt},
        {-595, 842, std::nullopt},
        {1e300, 1e300, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width_pt) + " x " + std::to_string(c.height_pt));
        const std::optional<int> dpi = ocr_render_dpi(c.width_pt, c.height_pt, limits);
        EXPECT_EQ(dpi, c.dpi);
        if (dpi) {
            const double pixels = (c.width_pt / 72 * *dpi) * (c.height_pt / 72 * *dpi);
            EXPECT_LE(pixels, limits.max_page_pixels);
        }
    }
}

// Hostile PDFs cost a bounded time: each is refused with its reason, quickly.
TEST(OcrLimits, HostilePdfsAreRefusedWithTheirReason) {
    OcrLimits limits;
    limits.render_time = std::chrono::seconds(2);
    const fs::path hostile = test::fixture_text_path("hostile");
    const struct {
        const char* pdf;
        std::string message;
    } cases[] = {
        // A blank page of 7000 × 7000 points would be 2.5 GB of pixels at 300 dpi.
        {"velka-stranka.pdf",
         "OCR zpracování PDF selhalo: stránka 1 je příliš velká (2469 × 2469 mm)"},
        // An image that declares 1,000,000 × 1,000,000 pixels keeps the decoder busy.
        {"obri-obrazek.pdf",
         "OCR zpracování PDF selhalo: stránku 1 se nepodařilo vykreslit do 2 sekund"},
        // Statements have few pages; 101 empty ones are not worth hours of OCR.
        {"101-stran.pdf", "OCR zpracování PDF selhalo: PDF má 101 stran, OCR zpracuje nejvýše 100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pdf);
        EXPECT_EQ(conversion_message(
                      [&] { _extract_pdf_text_ocr(hostile / c.pdf, std::nullopt, limits); }),
                  c.message);
    }
}

TEST(OcrLimits, RecognitionStopsAtItsDeadline) {
    const TempDir dir;
    const fs::path scan =
        test::make_scan_pdf("VÝPIS Z ÚČTU\nDruhá strana 1 234,56 Kč\n", dir / "sken.pdf");
    OcrLimits limits;
    limits.recognition_time = std::chrono::seconds(0);
    EXPECT_EQ(conversion_message([&] { _extract_pdf_text_ocr(scan, std::nullopt, limits); }),
              "OCR zpracování PDF selhalo: rozpoznání stránky 1 trvalo příliš dlouho");
}

TEST(OcrExtract, EveryPageGetsItsMarkerEvenWhenBlank) {
    const TempDir dir;
    // Page 1 is empty and page 3 holds only spaces (so the typesetter keeps it).
    const fs::path scan = test::make_scan_pdf(
        "\fVÝPIS Z ÚČTU\nDruhá strana 1 234,56 Kč\n\f      \n", dir / "tři strany.pdf");
    const std::string text = extract_pdf_text_ocr(scan);

    const std::string first = "--- OCR STRANA 1/3 ---\n";
    const std::string third_marker = "\n--- OCR STRANA 3/3 ---\n";
    ASSERT_TRUE(text.starts_with(first)) << text;
    const std::size_t second = text.find("\n--- OCR STRANA 2/3 ---\n");
    const std::size_t third = text.find(third_marker);
    ASSERT_NE(second, std::string::npos) << text;
    ASSERT_NE(third, std::string::npos) << text;
    EXPECT_EQ(trim(std::string_view(text).substr(first.size(), second - first.size())), "");
    const std::string_view page_two = std::string_view(text).substr(second, third - second);
    EXPECT_NE(page_two.find("Druhá strana 1 234,56 Kč"), std::string::npos) << text;
    EXPECT_EQ(trim(std::string_view(text).substr(third + third_marker.size())), "");
    EXPECT_EQ(text.find("--- OCR STRANA", third + third_marker.size()), std::string::npos);
}

// The renderer process gets the password of a locked scan through a pipe and reads the
// page like that of the open scan.
TEST(OcrExtract, LockedScanIsReadWithItsPassword) {
    const TempDir dir;
    const fs::path scan =
        test::make_scan_pdf("VÝPIS Z ÚČTU\nZůstatek 1 234,56 Kč\n", dir / "sken.pdf");
    const fs::path locked = test::make_locked_pdf(scan, dir / "zamčený sken.pdf", "tajné heslo");

    EXPECT_EQ(extract_pdf_text_ocr(locked, "tajné heslo"), extract_pdf_text_ocr(scan));
    EXPECT_EQ(conversion_message([&] { extract_pdf_text_ocr(locked); }),
              "OCR zpracování PDF selhalo: PDF je chráněno heslem");
    EXPECT_EQ(conversion_message([&] { extract_pdf_text_ocr(locked, "špatné"); }),
              "OCR zpracování PDF selhalo: heslo k PDF není správné");
}

// The renderer and the engine module are looked for beside the program, in the installed
// helper folder, then at their place in the build tree.
TEST(OcrHelpers, HelperFilesAreFoundWhereTheyAre) {
    const TempDir dir;
    test::write_file(dir / "pomocnik", "");
    EXPECT_EQ(helper_file("pomocnik", (dir / "pomocnik").string()), dir / "pomocnik");
    EXPECT_EQ(helper_file("pomocnik", (dir / "chybi").string()), std::nullopt);
    EXPECT_EQ(helper_file("pomocnik", ""), std::nullopt);
    ASSERT_TRUE(renderer_program().has_value());
    EXPECT_EQ(renderer_program()->filename(), "vypisovna-render");
}

// Keeps the pool's size of the test's choosing and puts the default back afterwards.
class OcrThreads {
  public:
    OcrThreads() : saved_(ocr_threads()) {}
    ~OcrThreads() { set_ocr_threads(saved_); }
    OcrThreads(const OcrThreads&) = delete;
    OcrThreads& operator=(const OcrThreads&) = delete;

  private:
    std::size_t saved_;
};

// Pages recognised side by side, also of two documents at once, give byte for byte the
// text that one thread gives.
TEST(OcrPool, ParallelPagesGiveTheTextOfOneThread) {
    const OcrThreads restore;
    const TempDir dir;
    std::string five_pages = test::fixture_text("csob/leden-2024.txt");
    for (const char* at : {"Datum", "Celkové příjmy", "Konečný"}) {
        const std::size_t line = five_pages.rfind('\n', five_pages.find(at));
        ASSERT_NE(line, std::string::npos) << at;
        five_pages.insert(line + 1, "\f");
    }
    const std::vector<fs::path> scans = {
        test::make_scan_pdf(five_pages, dir / "pět stran.pdf"),
        test::fixture_pdf("csas/duben-2025.scan.pdf"),
        test::fixture_pdf("rb/duben-2025.scan.pdf"),
        test::fixture_pdf("csob/brezen-2024.scan.pdf"),
    };
    set_ocr_threads(1);
    std::vector<std::string> one_thread;
    for (const fs::path& scan : scans) {
        one_thread.push_back(extract_pdf_text_ocr(scan));
    }
    // The fixture has two pages of its own; three breaks more make five.
    ASSERT_NE(one_thread[0].find("--- OCR STRANA 5/5 ---"), std::string::npos) << one_thread[0];

    set_ocr_threads(3);
    EXPECT_EQ(ocr_threads(), 3u);
    std::vector<std::string> side_by_side(scans.size());
    {
        std::vector<std::jthread> documents;
        for (std::size_t i = 0; i < 2; ++i) {
            documents.emplace_back([&, i] { side_by_side[i] = extract_pdf_text_ocr(scans[i]); });
        }
    }
    for (std::size_t i = 2; i < scans.size(); ++i) {
        side_by_side[i] = extract_pdf_text_ocr(scans[i]);
    }
    for (std::size_t i = 0; i < scans.size(); ++i) {
        EXPECT_EQ(side_by_side[i], one_thread[i]) << scans[i];
    }
}

// The threads of the process, as the system counts them.
std::size_t thread_count() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& task : fs::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

// Tesseract's loops ask for threads of their own, which beside the pool's workers would
// only contend for the cores: the pool's threads are all that recognition adds.
TEST(OcrPool, RecognitionTakesNoThreadsBeyondThePool) {
    if (!fs::exists("/proc/self/task")) {
        GTEST_SKIP() << "the system does not list a process's threads";
    }
    const OcrThreads restore;
    set_ocr_threads(2);
    const std::size_t before = thread_count();
    const std::string text = extract_pdf_text_ocr(test::fixture_pdf("rb/duben-2025.scan.pdf"));
    ASSERT_NE(text.find("--- OCR STRANA 2/2 ---"), std::string::npos) << text;
    EXPECT_LE(thread_count(), before + 2);
}

TEST(OcrPipeline, ScannedStatementReadsLikeItsText) {
    const Statement expected = parse_statement_text("výpis.pdf", test::fixture_text(SCAN_TEXT));
    ASSERT_EQ(expected.transactions.size(), 4u);

    // The two OCR modes that read scans, on two threads at once, each with its engine.
    Statement always;
    Statement automatic;
    std::string always_error;
    std::string automatic_error;
    const fs::path scan = test::fixture_pdf(SCAN_PDF);
    std::thread first([&] {
        always_error = conversion_message([&] { always = parse_statement(scan, OCR_ALWAYS); });
    });
    std::thread second([&] {
        automatic_error = conversion_message([&] { automatic = parse_statement(scan, OCR_AUTO); });
    });
    first.join();
    second.join();

    EXPECT_EQ(always_error, "(no ConversionError)");
    EXPECT_EQ(automatic_error, "(no ConversionError)");
    for (const Statement* statement : {&always, &automatic}) {
        EXPECT_EQ(describe(*statement), describe(expected));
        EXPECT_TRUE(statement->used_ocr);
        EXPECT_EQ(statement->source, scan);
        EXPECT_TRUE(statement_validation_errors(*statement).empty());
    }
}

TEST(OcrWords, EngineTableGivesWordsWithTheirLines) {
    const std::string tsv =
        "1\t1\t0\t0\t0\t0\t0\t0\t2480\t3508\t-1\t\n"
        "4\t1\t1\t1\t1\t0\t100\t200\t900\t40\t-1\t\n"
        "5\t1\t1\t1\t1\t1\t100\t200\t300\t40\t96.5\tPočáteční\n"
        "5\t1\t1\t1\t1\t2\t420\t201\t280\t40\t91\tzůstatek:\n"
        "5\t1\t1\t1\t1\t3\t800\t199\t200\t41\t40.25\t41 099,50\n"
        "5\t1\t1\t1\t2\t1\t100\t260\t200\t40\t88\tCelkové\n"
        "5\t1\t1\t2\t1\t1\t100\t330\t200\t40\t77\tDatum\n"
        "5\t1\t1\t2\t1\t2\t100\t330\t200\t40\t77\t   \n"
        "5\tx\t1\t2\t1\t3\t100\t330\t200\t40\t77\tvadný\n"
        "5\t1\t1\t2\t1\t4\t100\t330\t200\n"
        // A word the page shows without marks, told after the table; one of another box
        // marks nothing.
        "6\t1\t0\t0\t0\t0\t100\t260\t200\t40\t-1\tCelkové\n"
        "6\t1\t0\t0\t0\t0\t101\t330\t200\t40\t-1\tDatum\n";
    const std::vector<OcrWord> words = _parse_ocr_words(tsv);
    ASSERT_EQ(words.size(), 5u);
    const struct {
        int line;
        int left;
        int top;
        float confidence;
        const char* text;
    } expected[] = {
        {0, 100, 200, 96.5f, "Počáteční"},  {0, 420, 201, 91.0f, "zůstatek:"},
        {0, 800, 199, 40.25f, "41 099,50"}, {1, 100, 260, 88.0f, "Celkové"},
        {2, 100, 330, 77.0f, "Datum"},
    };
    for (std::size_t i = 0; i < words.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(words[i].line, expected[i].line);
        EXPECT_EQ(words[i].left, expected[i].left);
        EXPECT_EQ(words[i].top, expected[i].top);
        EXPECT_FLOAT_EQ(words[i].confidence, expected[i].confidence);
        EXPECT_EQ(words[i].text, expected[i].text);
    }
    EXPECT_EQ(words[2].width, 200);
    EXPECT_EQ(words[2].height, 41);
    for (std::size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(words[i].printed_plain, i == 3) << i;
    }
    EXPECT_TRUE(_parse_ocr_words("").empty());
}

TEST(OcrPipeline, ScanReadingKeepsItsWordsAndDoubts) {
    const fs::path scan = test::fixture_pdf(SCAN_PDF);
    const StatementReading reading = read_statement(scan, OCR_ALWAYS);
    EXPECT_EQ(describe(reading.statement),
              describe(parse_statement_text("výpis.pdf", test::fixture_text(SCAN_TEXT))));
    EXPECT_EQ(reading.doubtful, check_plausibility(reading.statement));

    ASSERT_TRUE(reading.ocr.has_value());
    EXPECT_NE(reading.ocr->text.find("--- OCR STRANA 1/"), std::string::npos);
    ASSERT_EQ(reading.ocr->pages.size(), 1u);
    const OcrPage& page = reading.ocr->pages.front();
    EXPECT_EQ(page.dpi, OCR_DPI);
    ASSERT_FALSE(page.words.empty());
    for (const OcrWord& word : page.words) {
        SCOPED_TRACE(word.text);
        EXPECT_GE(word.left, 0);
        EXPECT_GE(word.top, 0);
        EXPECT_LE(word.left + word.width, page.width);
        EXPECT_LE(word.top + word.height, page.height);
        EXPECT_GE(word.confidence, 0.0f);
        EXPECT_LE(word.confidence, 100.0f);
    }
    const bool amount_found = std::any_of(
        page.words.begin(), page.words.end(),
        [](const OcrWord& word) { return word.text.find("000,00") != std::string::npos; });
    EXPECT_TRUE(amount_found);

    // A text layer has neither words nor doubts.
    const StatementReading text = read_statement(test::fixture_pdf("csob/leden-2024.pdf"));
    EXPECT_FALSE(text.ocr.has_value());
    EXPECT_TRUE(text.doubtful.empty());
}

TEST(OcrLabels, LayoutLabelsComeBackInTidiedText) {
    const std::vector<std::string_view> labels = all_ocr_labels();
    const struct {
        const char* read;
        const char* tidied;
    } cases[] = {
        {"Refl: 250304 PAY0000112", "Ref1: 250304 PAY0000112"},
        {"Datum provedeni | Kod transakce", "Datum provedení Kód transakce"},
        {"M MODUL VYPIS BU 0325", "M_MODUL_VYPIS BU 0325"},
        {"Pocatecni zustatek:   41 099,50", "Počáteční zůstatek:   41 099,50"},
        {"\"Název úctu: NOVÁK", " Název účtu: NOVÁK"},
        // UniCredit's IBAN label, long enough for one letter misread beyond its shapes.
        {"Číslo Gétu IBAN CZ72 2700", "Číslo účtu IBAN CZ72 2700"},
        // The interest rates under the movements, which are no movement's message.
        {"Poč. ur. sazba 0,01 %         Kon. ur. sazba 0,01 %",
         "Poč. úr. sazba 0,01 %         Kon. úr. sazba 0,01 %"},
        // The types of movement that open a row.
        {"31.3.2025       Pripsany úrok       1,23", "31.3.2025       Připsaný úrok       1,23"},
        {"4.3.2025  Bezhotovostní olatba  -12 350,00",
         "4.3.2025  Bezhotovostní platba  -12 350,00"},
        {"Výběr z bankonatu", "Výběr z bankomatu"},
        // ČS's closing thanks, which no movement's message holds.
        {"fa 20250130\nVážire si Vaší důvěry.\nVazine si Vaší důvěry.",
         "fa 20250130\nVážíme si Vaší důvěry.\nVážíme si Vaší důvěry."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        EXPECT_EQ(tidy_ocr_text(c.read, labels), c.tidied);
    }
}

TEST(OcrDiacritics, AWordTheDictionaryTakesForAMisreadingOfOneItKnows) {
    const std::optional<fs::path> dictionary = czech_dictionary();
    ASSERT_TRUE(dictionary.has_value()) << "the Czech dictionary is installed with the program";
    const struct {
        const char* read;
        const char* meant;  // empty: none
    } cases[] = {
        {"Vybér", "Výběr"},
        {"olatba", "platba"},
        {"bankonatu", "bankomatu"},
        {"plnéni", "plnění"},
        // A "č" read as an "é", an "ř" as an "f", in names too.
        {"Finanéni", "Finanční"},
        {"Kuéera", "Kučera"},
        {"potfeby", "potřeby"},
        {"kancelafe", "kanceláře"},
        {"Dvofak", "Dvořák"},
        // Known words, words two known words fit ("připsaný", "připsány") and a name a letter
        // away from another name ("Kovolech") stay unnamed.
        {"Pripsany", ""},
        {"platba", ""},
        {"Kovotech", ""},
        {"Rechnung", ""},
        {"Lidl", ""},
        {"12345", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        EXPECT_EQ(dictionary_misread_word(c.read, dictionary).value_or(""), c.meant);
    }
    EXPECT_FALSE(dictionary_misread_word("Vybér", std::nullopt).has_value());
}

TEST(OcrDiacritics, DroppedMarksComeBackOnlyWhereOneWordFits) {
    const std::optional<fs::path> dictionary = czech_dictionary();
    ASSERT_TRUE(dictionary.has_value()) << "the Czech dictionary is installed with the program";
    const struct {
        const char* read;
        const char* restored;
    } cases[] = {
        {"Najem kancelare brezen 2025", "Nájem kanceláře březen 2025"},
        {"NAJEM BREZEN 2025", "NÁJEM BŘEZEN 2025"},
        {"Prichozi uhrada", "Příchozí úhrada"},
        {"Stavebniny Pokorny s.r.o.", "Stavebniny Pokorný s.r.o."},
        // With its capital, a word both an adverb and an adjective is the adjective.
        {"FÚ pro Olomoucky kraj", "FÚ pro Olomoucký kraj"},
        {"KRAJSKY URAD JIHOMORAVSKY", "KRAJSKÝ ÚŘAD JIHOMORAVSKÝ"},
        {"platba automaticky", "platba automaticky"},
        // A verbal noun wins over the forms of its participle that fit too ("vyúčtovaní",
        // "připsáni"); a noun's cases ("účtu", "účtů") stay for the page to tell.
        {"Vyuctovani 03/2025", "Vyúčtování 03/2025"},
        {"Pripsani uroku", "Připsání uroku"},
        {"Vedení uctu", "Vedení uctu"},
        // Known words, foreign words, codes and words two marked forms would fit stay.
        {"Mzda za únor", "Mzda za únor"},
        {"Rechnung 2024-117 MULLER GMBH", "Rechnung 2024-117 MULLER GMBH"},
        {"Uhrada FV2025A ALZA.CZ", "Úhrada FV2025A ALZA.CZ"},
        {"ROHLIK.CZ a www.rohlik.cz", "ROHLIK.CZ a www.rohlik.cz"},
        {"pojistne", "pojistne"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        EXPECT_EQ(restore_ocr_diacritics(c.read, dictionary), c.restored);
    }
    EXPECT_EQ(restore_ocr_diacritics("Najem", std::nullopt), "Najem");
    EXPECT_EQ(restore_ocr_diacritics("Najem", fs::path("/nonexistent/cs_CZ")), "Najem");
}

TEST(OcrDiacritics, MarksAPageReadingMissedAreReadFromTheWordAgain) {
    // The first page of a statement from a worn office scanner: read as a whole page, OCR
    // drops the marks of "FÚ pro Jihomoravský kraj", and the dictionary cannot tell them
    // back, since "FU" and "Jihomoravsky" are words too.
    const std::string statement = test::fixture_text("csas/brezen-2025.txt");
    const std::string first_page = statement.substr(0, statement.find('\f'));
    TempDir dir;
    const fs::path scan = test::make_scan_pdf(first_page, dir.path() / "office.pdf",
                                              {"--level", "office", "--seed", "1"});
    const std::string text = extract_pdf_text_ocr(scan);
    EXPECT_NE(text.find("\nFÚ pro Jihomoravský kraj\n"), std::string::npos) << text;
    // Words read right keep their letters, those the dictionary knows with marks as well.
    for (const char* kept : {"REALITY CENTRUM s.r.o.", "KOVO MORAVA a.s.",
                             "Celkem přišlo:", "Úhrada faktury 20250112", "Ing. Petr Dvořák"}) {
        EXPECT_NE(text.find(kept), std::string::npos) << kept;
    }
}

TEST(OcrDiacritics, ANameInCapitalsPrintedWithoutMarksIsToldFromOneThatLostThem) {
    // A card terminal prints its town without marks; the dictionary knows it with them.
    // The page tells: nothing over the letters of "PLZEN", marks over "DVOŘÁK".
    const std::string text =
        "Datum      Popis                                       Castka\n"
        "6.1.2025   Platba kartou LIDL PLZEN                   -684,90\n"
        "7.1.2025   Odchozí úhrada STAVEBNINY DVOŘÁK         -1 200,00\n"
        "8.1.2025   Příchozí úhrada Husova 18, Plzeň            500,00\n";
    TempDir dir;
    const fs::path scan =
        test::make_scan_pdf(text, dir.path() / "office.pdf", {"--level", "office", "--seed", "1"});
    const OcrText read = _read_pdf_ocr(scan, bundle_folder());
    ASSERT_EQ(read.pages.size(), 1u);
    std::map<std::string, bool> plain;
    for (const OcrWord& word : read.pages[0].words) {
        plain[word.text] = word.printed_plain;
    }
    EXPECT_TRUE(plain["PLZEN"]) << read.text;
    for (const char* marked : {"DVORAK", "DVOŘÁK", "DVORÁK", "DVOŘAK"}) {
        EXPECT_FALSE(plain[marked]) << marked;
    }
    // Preparing a fax's black and white, or binarising, loses thin marks: such a page
    // image tells nothing of them.
    const fs::path fax =
        test::make_scan_pdf(text, dir.path() / "fax.pdf", {"--level", "fax", "--seed", "1"});
    for (const OcrReading& reading : further_ocr_readings()) {
        for (const OcrPage& page : _read_pdf_ocr(fax, bundle_folder(), {}, {}, reading).pages) {
            for (const OcrWord& word : page.words) {
                EXPECT_FALSE(word.printed_plain) << word.text;
            }
        }
    }
}

TEST(OcrDiacritics, AStatementPrintedWithoutMarksKeepsItsLetters) {
    // Some banks print without diacritics; their words are Czech words with marks, too.
    const std::string plain =
        "Datum      Popis                  Protistrana                        Castka\n"
        "3.3.2025   Odchozi uhrada         FU pro Jihomoravsky kraj        -4 250,00\n"
        "4.3.2025   Vyber hotovosti        MONTAZE SLAMA s.r.o.            -1 000,00\n"
        "5.3.2025   Vklad hotovosti        NOVAK TRADING s.r.o.             2 500,00\n"
        "6.3.2025   Prichozi uhrada        Ing. Marie Vesela                  800,00\n";
    TempDir dir;
    const fs::path scan =
        test::make_scan_pdf(plain, dir.path() / "plain.pdf", {"--level", "office", "--seed", "1"});
    const std::string text = extract_pdf_text_ocr(scan);
    for (const char* kept : {"Odchozi uhrada", "FU pro Jihomoravsky kraj", "Vyber hotovosti",
                             "MONTAZE SLAMA", "NOVAK TRADING", "Prichozi uhrada", "Vesela"}) {
        EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;
    }
}

TEST(OcrDiacritics, TwoDotsOverALetterAreReadAsADiaeresis) {
    // The engine's Czech and English data hold no "ü", "ö" or "ä": it reads "Müller" as
    // "Miller", "Můller" or "MŮLLER", where the page shows two dots. Czech marks stay.
    const std::string text =
        "Datum      Popis                                         Částka\n"
        "6.1.2025   Příchozí úhrada Müller GmbH                 4 800,00\n"
        "7.1.2025   Odchozí úhrada MÜLLER GMBH                   -684,90\n"
        "8.1.2025   Platba kartou Bäckerei Schön               -1 200,00\n"
        "9.1.2025   Převod domů Jan Průcha, Kůrková              500,00\n"
        "10.1.2025  Úhrada JÜRGEN KÖHLER                         -85,00\n";
    TempDir dir;
    for (const char* level : {"office", "poor"}) {
        const fs::path scan = test::make_scan_pdf(text, dir.path() / (std::string(level) + ".pdf"),
                                                  {"--level", level, "--seed", "1"});
        const std::string read = extract_pdf_text_ocr(scan);
        for (const char* words : {"Müller GmbH", "MÜLLER GMBH", "Bäckerei Schön", "JÜRGEN KÖHLER",
                                  "domů Jan Průcha, Kůrková", "Příchozí úhrada"}) {
            EXPECT_NE(read.find(words), std::string::npos) << level << ": " << words << "\n"
                                                           << read;
        }
    }
}

TEST(OcrDigits, AZeroReadAsAnotherDigitIsToldByThePagesOwnZeros) {
    // On a worn scan the engine reads some dotted zeros of the statement's font as nines,
    // while the same page holds dozens of zeros it reads right.
    TempDir dir;
    const fs::path scan =
        test::make_scan_pdf(test::fixture_text("csob/prosinec-leden.txt"), dir.path() / "poor.pdf",
                            {"--level", "poor", "--seed", "1"});
    const std::string text = extract_pdf_text_ocr(scan);
    for (const char* digits : {"1002003004/0100", "-100,00", "2801234567/2010", "20231220",
                               "32 500,00", "38 730,00", "7103"}) {
        EXPECT_NE(text.find(digits), std::string::npos) << digits << "\n" << text;
    }
}

TEST(OcrDigits, AZeroAPreparedImageClosedIsToldByThePagesOwnZeros) {
    // Smoothed, the worn zeros of a fax close into sixes the engine is sure of and takes
    // for no zero at all; the page's own zeros still show them.
    TempDir dir;
    const fs::path scan =
        test::make_scan_pdf(test::fixture_text("ucb/brezen-2025.txt"), dir.path() / "fax.pdf",
                            {"--level", "fax", "--seed", "2"});
    const OcrReading prepared = further_ocr_readings().at(1);
    ASSERT_NE(prepared.preparation & VYP_PREPARE_SMOOTH_BLACK_AND_WHITE, 0);
    const std::string text = _read_pdf_ocr(scan, bundle_folder(), {}, {}, prepared).text;
    for (const char* digits : {"-133.073,05", "140 92 Praha", "2000145399/0800", "KS: 0308"}) {
        EXPECT_NE(text.find(digits), std::string::npos) << digits << "\n" << text;
    }
}

TEST(OcrDigits, AZeroAndAnOInAnIdentifierAreToldApartByTheInkInTheirMiddle) {
    // No spelling tells "SEPA88412OPQ" from "SEPA884120PQ"; the statement's font dots its
    // zeros, and the page's numbers and words show which is which.
    const std::string statement = test::fixture_text("ucb/brezen-2025.txt");
    std::string first_rows;
    for (std::size_t line = 0, at = 0; line < 36; ++line) {
        const std::size_t end = statement.find('\n', at);
        first_rows += statement.substr(at, end - at + 1);
        at = end + 1;
    }
    TempDir dir;
    const fs::path scan = test::make_scan_pdf(first_rows, dir.path() / "office.pdf",
                                              {"--level", "office", "--seed", "1"});
    const std::string text = extract_pdf_text_ocr(scan);
    for (const char* word : {"SEPA88412OPQ", "PAY0000112", "Odchozí úhrada", "Období výpisu"}) {
        EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
    }
}

TEST(OcrPipeline, ScanWithoutOcrOrWithoutAnyTextFails) {
    EXPECT_EQ(conversion_message([] { parse_statement(test::fixture_pdf(SCAN_PDF), OCR_NEVER); }),
              NO_TEXT_LAYER);

    const TempDir dir;
    const fs::path blank = test::make_scan_pdf("", dir / "prázdný.pdf");
    EXPECT_EQ(conversion_message([&] { parse_statement(blank, OCR_ALWAYS); }), NOTHING_RECOGNISED);
    EXPECT_EQ(conversion_message([&] { parse_statement(blank, OCR_AUTO); }),
              "Textová vrstva: " + NO_TEXT_LAYER + " OCR: " + NOTHING_RECOGNISED);
}

TEST(OcrCli, TextCommandPrintsTheRecognisedText) {
    const test::CommandResult result =
        test::run_cli({"text", "--ocr", test::fixture_pdf(SCAN_PDF).string()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with("--- OCR STRANA 1/1 ---\n")) << result.out;
    // The period comes out repaired into the compact date form.
    EXPECT_NE(result.out.find("Období: 1.3.2024 - 31.3.2024"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace vyp
