#pragma once

#include <functional>

namespace vyp {

// Starts `work` on a background thread that does not keep the program alive: the program
// may end while it runs (see `finish_background_threads`). `work` must not throw.
void start_background_thread(std::function<void()> work);

// Whether a background thread is still working.
bool background_threads_running();

// Called once the windows are gone: joins the background threads that have finished and,
// when one is still working, ends the process at once with `status` so that no destructor
// of the program's static objects runs under that thread's feet. Returns `status` otherwise.
int finish_background_threads(int status);

}  // namespace vyp
