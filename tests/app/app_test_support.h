#pragma once

#include <QString>
#include <QStringList>
#include <QtTest>
#include <deque>
#include <filesystem>
#include <vector>

#include "app/dialogs.h"
#include "app/folders.h"
#include "core/statement.h"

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
        QString
            kind;  // "information", "warning", "error", "question", "open_file", "choose_folder"
        QWidget* parent = nullptr;
        QString title;
        QString text;
        QString folder;
        QStringList filters;
    };

    std::vector<Call> calls;
    // Answers of the pickers in order; an empty text (or no answer left) cancels.
    std::deque<QString> picker_answers;
    // Answers of yes/no questions in order; no answer left means no.
    std::deque<bool> question_answers;

    bool message(QWidget* parent, MessageKind kind, const QString& title,
                 const QString& text) override {
        calls.push_back({kind_name(kind), parent, title, text, {}, {}});
        if (kind != MessageKind::Question) {
            return true;
        }
        return next(question_answers, false);
    }

    QString open_file(QWidget* parent, const QString& title, const QString& folder,
                      const QStringList& filters) override {
        calls.push_back({QStringLiteral("open_file"), parent, title, {}, folder, filters});
        return next(picker_answers, QString());
    }

    QString choose_folder(QWidget* parent, const QString& title, const QString& folder) override {
        calls.push_back({QStringLiteral("choose_folder"), parent, title, {}, folder, {}});
        return next(picker_answers, QString());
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

}  // namespace vyp::test
