#include "app/background.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vyp {
namespace {

struct BackgroundThread {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
};

struct Registry {
    std::mutex mutex;
    std::vector<BackgroundThread> threads;

    // Joins the threads that have finished their work (they are at most leaving their
    // thread function); returns how many are still working. Caller holds the mutex.
    std::size_t reap() {
        std::size_t working = 0;
        for (auto it = threads.begin(); it != threads.end();) {
            if (it->finished->load()) {
                it->thread.join();
                it = threads.erase(it);
            } else {
                ++working;
                ++it;
            }
        }
        return working;
    }
};

// Never destroyed: a thread still working at exit keeps its entry.
Registry& registry() {
    static Registry* instance = new Registry;
    return *instance;
}

}  // namespace

void start_background_thread(std::function<void()> work) {
    auto finished = std::make_shared<std::atomic<bool>>(false);
    Registry& threads = registry();
    const std::lock_guard lock(threads.mutex);
    threads.reap();
    threads.threads.push_back(
        {std::thread([work = std::move(work), finished]() mutable {
             work();
             work = nullptr;  // release what the work captured before reporting the end
             finished->store(true);
         }),
         finished});
}

bool background_threads_running() {
    Registry& threads = registry();
    const std::lock_guard lock(threads.mutex);
    return threads.reap() > 0;
}

int finish_background_threads(int status) {
    if (!background_threads_running()) {
        return status;
    }
    // A conversion is still running: abandon it. Its temporary file may stay behind, a
    // finished output file is never touched.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace vyp
