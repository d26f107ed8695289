/*
 * Hands questions from threads that block to a thread that polls. ask() queues a promise and waits
 * on its future, pending() copies out the front question, and answer() or close() fulfils the
 * promise. mutex_ guards the queue and closed_ throughout.
 */
#include "app/password_exchange.h"

#include <utility>

namespace vyp {

std::optional<PasswordAnswer> PasswordExchange::ask(const PasswordRequest& request) {
    std::future<std::optional<PasswordAnswer>> reply;
    {
        const std::lock_guard lock(mutex_);
        if (closed_) {
            return std::nullopt;
        }
        questions_.push_back(Question{request, {}});
        reply = questions_.back().reply.get_future();
    }
    // Waits with the mutex released; holding it here would keep answer() and close() from
    // fulfilling the promise.
    return reply.get();
}

std::optional<PasswordRequest> PasswordExchange::pending() {
    const std::lock_guard lock(mutex_);
    if (questions_.empty()) {
        return std::nullopt;
    }
    return questions_.front().request;
}

void PasswordExchange::answer(std::optional<PasswordAnswer> answer) {
    const std::lock_guard lock(mutex_);
    if (questions_.empty()) {
        return;
    }
    questions_.front().reply.set_value(std::move(answer));
    questions_.pop_front();
}

void PasswordExchange::close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    for (Question& question : questions_) {
        question.reply.set_value(std::nullopt);
    }
    questions_.clear();
}

}  // namespace vyp
