#pragma once

#include <functional>

namespace vyp {

class App;
class Dialogs;

// Start-up: makes the program's folder the working directory, creates the working folders
// on the desktop, shows the main window with the choices of the last session and runs the
// event loop until the user closes it.
// Needs a QApplication. Returns the exit status, 0; a conversion still running then is
// abandoned by ending the process at once. Working-folder failures throw before any
// window opens.
int run();
// The same with the given dialogs, calling `on_shown` once the main window is shown.
int run(Dialogs& dialogs, const std::function<void(App&)>& on_shown);

}  // namespace vyp
