#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace vyp {

// A first-in first-out queue that a worker thread fills and the window thread drains
// without ever blocking on it. Shared through std::shared_ptr, so either side may go first.
template <typename Event>
class EventQueue {
  public:
    void put(Event event) {
        const std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }

    // The oldest waiting event, or nothing when the queue is empty; never waits.
    std::optional<Event> try_take() {
        const std::lock_guard lock(mutex_);
        if (events_.empty()) {
            return std::nullopt;
        }
        Event event = std::move(events_.front());
        events_.pop_front();
        return event;
    }

  private:
    std::mutex mutex_;
    std::deque<Event> events_;
};

}  // namespace vyp
