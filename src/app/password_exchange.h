#pragma once

#include <deque>
#include <future>
#include <mutex>
#include <optional>

#include "batch/runner.h"

namespace vyp {

// Lets a batch worker ask the window for a PDF's password and wait for the answer, while
// the window only ever looks without waiting. Shared through std::shared_ptr, so either
// side may go first.
class PasswordExchange {
  public:
    // Worker side: queues the question and waits for its answer. None once the window
    // has closed the exchange.
    std::optional<PasswordAnswer> ask(const PasswordRequest& request);

    // Window side: the oldest unanswered question, if any; never waits.
    std::optional<PasswordRequest> pending();
    // Answers the oldest question (none: skip the file).
    void answer(std::optional<PasswordAnswer> answer);
    // The window is gone: every waiting and every later question is answered with none.
    void close();

  private:
    struct Question {
        PasswordRequest request;
        std::promise<std::optional<PasswordAnswer>> reply;
    };
    std::mutex mutex_;
    std::deque<Question> questions_;
    bool closed_ = false;
};

}  // namespace vyp
