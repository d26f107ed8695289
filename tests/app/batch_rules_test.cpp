// The start button's checks, the batch worker and the texts of a run: no window involved.
#include <QtTest>
#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/background.h"
#include "app/batch.h"
#include "app/source_drop.h"
#include "app_test_support.h"
#include "core/errors.h"
#include "support/test_support.h"

using namespace vyp;

namespace {

std::string text(std::string_view view) {
    return std::string(view);
}

// The refusal of `plan_start` as "kind|title|text", or "start" when a run would start.
QString outcome(std::optional<Recognition> recognition, SourceMode source_mode,
                const std::string& source) {
    const auto plan = plan_start(recognition, source_mode, source);
    if (const auto* refusal = std::get_if<StartRefusal>(&plan)) {
        return test::FakeDialogs::kind_name(refusal->kind) + "|" +
               QString::fromStdString(refusal->title) + "|" + QString::fromStdString(refusal->text);
    }
    return QStringLiteral("start");
}

const QString NO_RECOGNITION = QStringLiteral(
    "warning|Vyberte způsob rozpoznání|Před převodem zvolte, zda se má použít textová vrstva "
    "PDF, nebo OCR.");
const QString BAD_FILE = QStringLiteral("error|Neplatný PDF soubor|Vyberte existující PDF soubor.");
const QString BAD_FOLDER = QStringLiteral("error|Neplatná složka|Vyberte existující složku s PDF.");
const QString NO_PDFS =
    QStringLiteral("information|Žádné PDF|Ve vybrané složce nejsou žádné PDF soubory.");

}  // namespace

class BatchRulesTest : public QObject {
    Q_OBJECT

  private slots:
    void start_checks_in_their_order() {
        test::TempDir dir;
        const auto folder = dir / "vypisy";
        std::filesystem::create_directories(folder);
        test::write_file(folder / "scan.PDF", "x");
        test::write_file(folder / "vypis.txt", "x");
        std::filesystem::create_directories(dir / "prazdna");
        std::filesystem::create_directories(dir / "slozka.pdf");
        const auto path = [](const std::filesystem::path& p) { return path_to_utf8(p); };
        const std::string missing = path(dir / "chybi");

        const struct {
            std::optional<Recognition> recognition;
            SourceMode source_mode;
            std::string source;
            QString expected;
        } cases[] = {
            // The recognition choice is checked first, whatever the source.
            {std::nullopt, SourceMode::File, missing, NO_RECOGNITION},
            {std::nullopt, SourceMode::Folder, missing, NO_RECOGNITION},
            {std::nullopt, SourceMode::Folder, path(folder), NO_RECOGNITION},
            // Single-file mode wants an existing file named *.pdf in any case.
            {Recognition::TextLayer, SourceMode::File, path(folder / "scan.PDF"), "start"},
            {Recognition::Ocr, SourceMode::File, path(folder / "vypis.txt"), BAD_FILE},
            {Recognition::TextLayer, SourceMode::File, path(folder), BAD_FILE},
            {Recognition::TextLayer, SourceMode::File, path(dir / "slozka.pdf"), BAD_FILE},
            {Recognition::TextLayer, SourceMode::File, missing + ".pdf", BAD_FILE},
            {Recognition::TextLayer, SourceMode::File, "", BAD_FILE},
            // Folder mode wants an existing folder with PDFs in it.
            {Recognition::TextLayer, SourceMode::Folder, missing, BAD_FOLDER},
            {Recognition::TextLayer, SourceMode::Folder, path(folder / "scan.PDF"), BAD_FOLDER},
            {Recognition::TextLayer, SourceMode::Folder, "", BAD_FOLDER},
            {Recognition::Ocr, SourceMode::Folder, path(dir / "prazdna"), NO_PDFS},
            {Recognition::Ocr, SourceMode::Folder, path(folder), "start"},
            {Recognition::Automatic, SourceMode::Folder, path(folder), "start"},
            {Recognition::Automatic, SourceMode::Folder, missing, BAD_FOLDER},
        };
        for (const auto& c : cases) {
            const QString got = outcome(c.recognition, c.source_mode, c.source);
            if (got != c.expected) {
                QFAIL(qPrintable(
                    QStringLiteral("%1 / %2 / %3: %4")
                        .arg(c.recognition ? text(recognition_text(*c.recognition)).c_str() : "—",
                             text(source_mode_text(c.source_mode)).c_str(),
                             QString::fromStdString(c.source), got)));
            }
        }
    }

    void dropped_paths_become_the_source() {
        test::TempDir dir;
        std::filesystem::create_directories(dir / "x/y");
        std::filesystem::create_directories(dir / "x/z");
        test::write_file(dir / "x/y/a.pdf", "x");
        test::write_file(dir / "x/z/b.Pdf", "x");
        test::write_file(dir / "x/y/c.txt", "x");

        QVERIFY(!dropped_source({}));
        QVERIFY(!dropped_source({dir / "x/y/c.txt", dir / "chybi.pdf"}));
        QVERIFY(!dropped_source({dir / "x/y", dir / "x/z"}));  // which of the two?

        const auto one = dropped_source({dir / "x/y/a.pdf", dir / "x/y/c.txt"});
        QVERIFY(one && one->mode == SourceMode::File);
        QCOMPARE(one->path, dir / "x/y/a.pdf");
        QVERIFY(one->files.empty());

        const auto folder = dropped_source({dir / "x/y"});
        QVERIFY(folder && folder->mode == SourceMode::Folder);
        QCOMPARE(folder->path, dir / "x/y");
        QVERIFY(folder->files.empty());

        // Several PDFs (the same one twice counts once; a folder beside them is ignored).
        const auto several =
            dropped_source({dir / "x/z/b.Pdf", dir / "x/y/a.pdf", dir / "x/z/b.Pdf", dir / "x/y"});
        QVERIFY(several && several->mode == SourceMode::Folder);
        QCOMPARE(several->path, dir / "x");
        QCOMPARE(several->files,
                 (std::vector<std::filesystem::path>{dir / "x/z/b.Pdf", dir / "x/y/a.pdf"}));
        const auto same_folder = dropped_source({dir / "x/y/a.pdf", dir / "x/y/a2.pdf"});
        QVERIFY(same_folder && same_folder->mode == SourceMode::File);  // a2 does not exist
        QCOMPARE(status_files_chosen(3),
                 std::string("Vybráno 3 souborů. Zvolte způsob rozpoznání a spusťte převod."));

        // Dropped PDFs start as they are, after the recognition check.
        QVERIFY(
            std::holds_alternative<StartRefusal>(plan_start_files(std::nullopt, several->files)));
        const auto plan =
            std::get<StartPlan>(plan_start_files(Recognition::Automatic, several->files));
        QCOMPARE(plan.files, several->files);
        QCOMPARE(plan.ocr_mode, text(OCR_AUTO));
    }

    void status_names_the_file_in_work() {
        QCOMPARE(status_converting_file(2, 5, "/vypisy/2024/vypis.pdf"),
                 std::string("Převádím 2 z 5: vypis.pdf…"));
        QCOMPARE(status_converting(2, 5), std::string("Převádím 2 z 5…"));
    }

    void start_plan_fixes_files_and_ocr_mode() {
        test::TempDir dir;
        for (const char* name : {"c.pdf", "B.PDF", "a.pdf", "x.Pdf"}) {
            test::write_file(dir / name, "x");
        }
        const auto by_text = std::get<StartPlan>(
            plan_start(Recognition::TextLayer, SourceMode::Folder, path_to_utf8(dir.path())));
        QCOMPARE(by_text.ocr_mode, text(OCR_NEVER));
        std::vector<std::filesystem::path> expected;
#ifdef _WIN32
        for (const char* name : {"a.pdf", "B.PDF", "c.pdf", "x.Pdf"}) {
#else
        for (const char* name : {"a.pdf", "c.pdf", "B.PDF"}) {
#endif
            expected.push_back(dir / name);
        }
        QCOMPARE(by_text.files, expected);

        const auto by_ocr = std::get<StartPlan>(
            plan_start(Recognition::Ocr, SourceMode::File, path_to_utf8(dir / "B.PDF")));
        QCOMPARE(by_ocr.ocr_mode, text(OCR_ALWAYS));
        QCOMPARE(by_ocr.files, std::vector<std::filesystem::path>{dir / "B.PDF"});

        // The automatic choice reads the text layer and falls back to OCR.
        const auto by_auto = std::get<StartPlan>(
            plan_start(Recognition::Automatic, SourceMode::File, path_to_utf8(dir / "B.PDF")));
        QCOMPARE(by_auto.ocr_mode, text(OCR_AUTO));
        QCOMPARE(text(recognition_text(Recognition::Automatic)),
                 std::string("Automaticky (text, jinak OCR)"));
        QCOMPARE(text(recognition_text(Recognition::TextLayer)),
                 std::string("Originál soubor z banky"));
        QCOMPARE(text(recognition_text(Recognition::Ocr)), std::string("Scan výpisu z banky."));
    }

    void worker_reports_one_row_per_file_then_done() {
        test::TempDir dir;
        const auto mismatch = test::write_totals_mismatch_pdf(dir / "soucty.pdf");
        const auto corrupt = dir / "poskozeny.pdf";
        test::write_file(corrupt, "toto není PDF");
        const auto missing = dir / "chybi.pdf";

        std::vector<BatchEvent> events;
        run_batch(BatchJob{.files = {mismatch, corrupt, missing},
                           .target_dir = dir / "vystup",
                           .output_format = FORMAT_CSOB,
                           .ocr_mode = std::string(OCR_NEVER),
                           .password = {},
                           .ask_password = {},
                           .workers = 1,
                           .stop = {}},
                  [&events](BatchEvent event) { events.push_back(std::move(event)); });

        // Every file's start, then its row; the end of the run last.
        QCOMPARE(events.size(), std::size_t{7});
        const std::filesystem::path sources[] = {mismatch, corrupt, missing};
        for (std::size_t i = 0; i < 3; ++i) {
            const auto& started = std::get<FileStarted>(events[2 * i]);
            QCOMPARE(started.source, sources[i]);
            QCOMPARE(started.index, i + 1);
            QCOMPARE(started.total, std::size_t{3});
            const auto& row = std::get<RowEvent>(events[2 * i + 1]);
            QCOMPARE(row.source, sources[i]);
            QCOMPARE(row.index, i + 1);
            QCOMPARE(row.total, std::size_t{3});
            QVERIFY(row.failed());
            QVERIFY2(result_text(row).starts_with("CHYBA: "), result_text(row).c_str());
        }
        QCOMPARE(result_text(std::get<RowEvent>(events[1])),
                 std::string("CHYBA: Kontrola součtů selhala: výdaje 45318.40 != 45318.41"));
        QVERIFY(
            result_text(std::get<RowEvent>(events[3])).starts_with("CHYBA: PDF nelze načíst: "));
        const auto& done = std::get<DoneEvent>(events[6]);
        QCOMPARE(done.converted, std::size_t{0});
        QCOMPARE(done.total, std::size_t{3});
    }

    void failure_messages_of_every_kind() {
        const auto message = [](auto error) {
            return QString::fromStdString(failure_message(std::make_exception_ptr(error)));
        };
        QCOMPARE(message(ConversionError("V PDF chybí údaj: období")),
                 QStringLiteral("V PDF chybí údaj: období"));
        QCOMPARE(message(std::invalid_argument("Neplatné datum: 31.11.2024")),
                 QStringLiteral("Neplatné datum: 31.11.2024"));
        QCOMPARE(message(InternalError("Interní chyba: GPC řádek má 127 namísto 128 znaků")),
                 QStringLiteral("Interní chyba: GPC řádek má 127 namísto 128 znaků"));
        const std::filesystem::filesystem_error file_error(
            "cannot create directories", "/x", std::make_error_code(std::errc::permission_denied));
        QCOMPARE(message(file_error), QString::fromUtf8(file_error.what()));
        QCOMPARE(message(std::runtime_error("boom")), QStringLiteral("Neočekávaná chyba: boom"));
        QCOMPARE(message(42), QStringLiteral("Neočekávaná chyba."));
    }

    // A scan converted with fields that failed a plausibility check says so in its row.
    void texts_of_a_doubtful_conversion() {
        ConversionResult converted{
            .written = "/out/X.GPC",
            .transaction_count = 3,
            .used_ocr = true,
            .doubtful = {
                {std::nullopt, "account", "Číslo účtu neprojde kontrolou podle modulo 11."},
                {2, "bank_code", "Kód banky 0123 není v seznamu českých bank."}}};
        QCOMPARE(result_text(RowEvent{"a.pdf", 1, 1, converted, {}}),
                 std::string("X.GPC (OCR) – k ověření: 2 údaje"));
        QCOMPARE(converted_text(converted), std::string("X.GPC (OCR)"));
        QCOMPARE(doubt_lines(converted),
                 (std::vector<std::string>{
                     "hlavička výpisu: Číslo účtu neprojde kontrolou podle modulo 11.",
                     "řádek 3: Kód banky 0123 není v seznamu českých bank."}));
        const std::vector<std::pair<std::size_t, std::string>> notes = {
            {0, ""},
            {1, "k ověření: 1 údaj"},
            {4, "k ověření: 4 údaje"},
            {5, "k ověření: 5 údajů"},
            {12, "k ověření: 12 údajů"}};
        for (const auto& [count, note] : notes) {
            converted.doubtful.assign(count, {0, "date", "Datum leží mimo období výpisu."});
            QCOMPARE(doubt_note(converted), note);
        }
    }

    void texts_of_a_run() {
        QCOMPARE(count_text(12), std::string("12"));
        QCOMPARE(count_text(0), std::string("0"));
        QCOMPARE(count_text(std::nullopt), std::string("—"));
        const ConversionResult written{
            .written = "/out/CHYBA.GPC", .transaction_count = 7, .used_ocr = false, .doubtful = {}};
        QCOMPARE(result_text(RowEvent{"a.pdf", 1, 1, written, {}}), std::string("CHYBA.GPC"));
        QCOMPARE(count_text(RowEvent{"a.pdf", 1, 1, written, {}}), std::string("7"));
        QCOMPARE(result_text(RowEvent{"a.pdf", 1, 1, std::nullopt, "zlé"}),
                 std::string("CHYBA: zlé"));
        QCOMPARE(count_text(RowEvent{"a.pdf", 1, 1, std::nullopt, "zlé"}), std::string("—"));
        QCOMPARE(converted_text({.written = "/out/X.GPC",
                                 .transaction_count = 3,
                                 .used_ocr = true,
                                 .doubtful = {}}),
                 std::string("X.GPC (OCR)"));
        QCOMPARE(status_converting(1, 3), std::string("Převádím 1 z 3…"));
        QCOMPARE(status_done(3, 3), std::string("Hotovo: 3 z 3 souborů převedeno."));
        QCOMPARE(summary_text(3, 5),
                 std::string("Převedeno 3 z 5 souborů. Podrobnosti jsou v tabulce."));
        QCOMPARE(status_source_chosen(SourceMode::File),
                 std::string("Vybrán soubor. Zvolte způsob rozpoznání a spusťte převod."));
        QCOMPARE(status_source_chosen(SourceMode::Folder),
                 std::string("Vybrán složka. Zvolte způsob rozpoznání a spusťte převod."));
        QCOMPARE(status_ocr_file_saved("/out/19-2000145399_20240131_001_CSOB.GPC", 12),
                 std::string("Ručně opravený výpis uložen: 19-2000145399_20240131_001_CSOB.GPC "
                             "(12 položek)."));
    }

    void queue_hands_events_over_between_threads_in_order() {
        auto queue = std::make_shared<EventQueue<int>>();
        QVERIFY(!queue->try_take());
        std::atomic<bool> finished{false};
        start_background_thread([queue, &finished] {
            for (int i = 0; i < 10000; ++i) {
                queue->put(i);
            }
            finished = true;
        });
        int expected = 0;
        while (expected < 10000) {
            if (const auto value = queue->try_take()) {
                QCOMPARE(*value, expected);
                ++expected;
            }
        }
        QVERIFY(!queue->try_take());
        QTRY_VERIFY(finished.load());
        QTRY_VERIFY(!background_threads_running());
    }
};

QTEST_GUILESS_MAIN(BatchRulesTest)
#include "batch_rules_test.moc"
