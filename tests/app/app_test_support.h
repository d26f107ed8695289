#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <deque>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/dialogs.h"
#include "app/folders.h"
#include "app/ocr_editor.h"
#include "app/transaction_dialog.h"
#include "core/statement.h"
#include "support/test_support.h"

// Readable failure messages when QCOMPARE compares paths.
namespace std::filesystem {
inline char* toString(const path& value) {
    return qstrdup(vyp::path_to_utf8(value).c_str());
}
}  // namespace std::filesystem

namespace vyp::test {

// Records every message box and picker the windows ask for and answers from a script,
// so no test ever blocks on a modal window.
class FakeDialogs : public Dialogs {
  public:
    struct Call {
        // "information", "warning", "error", "question", "open_file", "choose_folder",
        // "open_folder", "password"
        QString kind;
        QWidget* parent = nullptr;
        QString title;
        QString text;
        QString folder;
        QStringList filters;
        QString select_file;  // open_folder only
        bool retry = false;   // password only: the last password did not fit
        PasswordContext password_context = PasswordContext::Run;  // password only
    };

    std::vector<Call> calls;
    // Answers of the pickers in order; an empty text (or no answer left) cancels.
    std::deque<QString> picker_answers;
    // Answers of yes/no questions in order; no answer left means no.
    std::deque<bool> question_answers;
    // Answers of password questions in order; none (or no answer left) skips or cancels.
    std::deque<std::optional<PasswordAnswer>> password_answers;

    bool message(QWidget* parent, MessageKind kind, const QString& title,
                 const QString& text) override {
        Call& call = record(kind_name(kind), parent);
        call.title = title;
        call.text = text;
        if (kind != MessageKind::Question) {
            return true;
        }
        return next(question_answers, false);
    }

    QString open_file(QWidget* parent, const QString& title, const QString& folder,
                      const QStringList& filters) override {
        Call& call = record(QStringLiteral("open_file"), parent);
        call.title = title;
        call.folder = folder;
        call.filters = filters;
        return next(picker_answers, QString());
    }

    QString choose_folder(QWidget* parent, const QString& title, const QString& folder) override {
        Call& call = record(QStringLiteral("choose_folder"), parent);
        call.title = title;
        call.folder = folder;
        return next(picker_answers, QString());
    }

    // Records the request; no file manager ever opens in a test.
    void open_folder(QWidget* parent, const QString& folder, const QString& select_file) override {
        Call& call = record(QStringLiteral("open_folder"), parent);
        call.folder = folder;
        call.select_file = select_file;
    }

    // The file's name is recorded as the text.
    std::optional<PasswordAnswer> ask_password(QWidget* parent, const QString& file_name,
                                               bool retry, PasswordContext context) override {
        Call& call = record(QStringLiteral("password"), parent);
        call.text = file_name;
        call.retry = retry;
        call.password_context = context;
        return next(password_answers, std::optional<PasswordAnswer>());
    }

    static QString kind_name(MessageKind kind) {
        switch (kind) {
            case MessageKind::Information:
                return QStringLiteral("information");
            case MessageKind::Warning:
                return QStringLiteral("warning");
            case MessageKind::Error:
                return QStringLiteral("error");
            case MessageKind::Question:
                return QStringLiteral("question");
        }
        return {};
    }

  private:
    // A new call of `kind`, its other fields empty.
    Call& record(QString kind, QWidget* parent) {
        Call& call = calls.emplace_back();
        call.kind = std::move(kind);
        call.parent = parent;
        return call;
    }

    template <typename T>
    static T next(std::deque<T>& answers, T fallback) {
        if (answers.empty()) {
            return fallback;
        }
        T answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Working folders inside a temporary folder, with the input and output folders created.
inline WorkingFolders temporary_working_folders(const std::filesystem::path& root) {
    WorkingFolders folders = working_folders(root / "program", root / "Plocha");
    std::filesystem::create_directories(folders.APP_ROOT);
    std::filesystem::create_directories(folders.INPUT_DIR);
    std::filesystem::create_directories(folders.OUTPUT_DIR);
    return folders;
}

inline QString qs(const std::filesystem::path& path) {
    return QString::fromStdString(path_to_utf8(path));
}

// The main window over temporary working folders, answering its dialogs from a script.
// Tests call open() in init() and close() in cleanup().
struct MainWindowFixture {
    std::unique_ptr<TempDir> dir;
    WorkingFolders folders;
    FakeDialogs dialogs;
    std::unique_ptr<App> app;

    void open() {
        dir = std::make_unique<TempDir>();
        folders = temporary_working_folders(dir->path());
        dialogs = FakeDialogs();
        app = std::make_unique<App>(folders, dialogs);
        app->show();
        if (!QTest::qWaitForWindowExposed(app.get())) {
            qFatal("the main window did not show");
        }
    }

    void close() {
        app.reset();
        dir.reset();
    }

    template <typename T>
    T* find(const char* name) const {
        T* widget = app->findChild<T*>(QString::fromLatin1(name));
        if (widget == nullptr) {
            qFatal("no widget %s", name);
        }
        return widget;
    }

    void click(const char* name) const {
        QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton);
    }
    QTreeWidget* table() const { return find<QTreeWidget>("table"); }
    QProgressBar* progress() const { return find<QProgressBar>("progress"); }
    QPushButton* run_button() const { return find<QPushButton>("run_button"); }
    QPushButton* edit_button() const { return find<QPushButton>("edit_button"); }
    QTimer* poll_timer() const { return find<QTimer>("poll_timer"); }
};

// The child of an editor or transaction dialog with the object name; a missing one ends the
// test program, as the widget's name is then wrong in the test or in the window.
template <typename T>
T* named_child(const QObject* window, const QString& name) {
    T* child = window->findChild<T*>(name);
    if (child == nullptr) {
        qFatal("no child %s", qPrintable(name));
    }
    return child;
}

inline QPushButton* button_of(const QWidget* window, const char* name) {
    return named_child<QPushButton>(window, QString::fromLatin1(name));
}

inline QTreeWidget* transaction_table(const OcrEditor* editor) {
    return named_child<QTreeWidget>(editor, QStringLiteral("transactions"));
}

inline QPlainTextEdit* status_view_of(const OcrEditor* editor) {
    return named_child<QPlainTextEdit>(editor, QStringLiteral("status_view"));
}

// The dialog's entry of a transaction field ("date", "amount", …).
inline QLineEdit* dialog_field(const TransactionDialog* dialog, const char* key) {
    return named_child<QLineEdit>(dialog, QStringLiteral("field_") + QLatin1String(key));
}

// A ČSOB statement whose printed debit total is one heller off its transactions.
inline std::filesystem::path write_totals_mismatch_pdf(const std::filesystem::path& pdf) {
    std::string statement = fixture_text("csob/leden-2024.txt");
    const std::string printed = "Celkové výdaje:                     45 318,40";
    const auto at = statement.find(printed);
    if (at == std::string::npos) {
        throw std::runtime_error("the fixture has no debit total line any more");
    }
    statement.replace(at, printed.size(), "Celkové výdaje:                     45 318,41");
    make_pdf(statement, pdf);
    std::filesystem::remove(pdf.parent_path() / (pdf.filename().string() + ".txt"));
    return pdf;
}

}  // namespace vyp::test
