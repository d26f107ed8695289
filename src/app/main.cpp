/*
 * Starts the Qt application and hands control to run(); a standard exception that leaves it is
 * reported on standard error and in a message box, and the process ends with 1.
 */
#include <QApplication>
#include <exception>
#include <iostream>

#include "app/dialogs.h"
#include "app/run.h"

int main(int argc, char** argv) {
    // Must exist before any widget, the error box included.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vypisovna"));
    try {
        return vyp::run();
    } catch (const std::exception& error) {
        // The working folders could not be prepared; no window is open yet.
        const QString text =
            QStringLiteral("Program nelze spustit: ") + QString::fromUtf8(error.what());
        std::cerr << text.toStdString() << '\n';
        vyp::NativeDialogs().message(nullptr, vyp::MessageKind::Error, QStringLiteral("Vypisovna"),
                                     text);
        return 1;
    }
}
