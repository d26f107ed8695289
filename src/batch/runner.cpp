#include "batch/runner.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "core/errors.h"

namespace vyp {

namespace {

// The password that the user gave for all files of a run, shared by its workers, who ask
// their questions one at a time.
class SharedPassword {
  public:
    explicit SharedPassword(std::string password) : password_(std::move(password)) {}
    std::string get() const {
        const std::lock_guard lock(mutex_);
        return password_;
    }
    void set(std::string password) {
        const std::lock_guard lock(mutex_);
        password_ = std::move(password);
    }
    // Held while a question is asked.
    std::mutex& question() { return question_; }

  private:
    mutable std::mutex mutex_;
    std::mutex question_;
    std::string password_;
};

// Converts one file, asking for its password while it is locked and the user answers.
// Fills the row's result or its message.
void convert_one(const BatchJob& job, const std::filesystem::path& pdf,
                 SharedPassword& password_for_all, RowEvent& row) {
    std::string password = password_for_all.get();
    std::vector<std::string> tried;
    int asked = 0;
    for (;;) {
        try {
            row.converted =
                convert_file(pdf, job.target_dir, job.output_format, job.ocr_mode, password);
            return;
        } catch (const PdfLocked& locked) {
            tried.push_back(password);
            if (!job.ask_password || asked == PASSWORD_ATTEMPTS) {
                throw;
            }
            const std::lock_guard question(password_for_all.question());
            // A password for all given while this file waited is tried before asking.
            const std::string for_all = password_for_all.get();
            if (std::find(tried.begin(), tried.end(), for_all) == tried.end()) {
                password = for_all;
                continue;
            }
            ++asked;
            const std::optional<PasswordAnswer> answer =
                job.ask_password(PasswordRequest{pdf, locked.password_given()});
            if (!answer) {
                row.error = SKIPPED_LOCKED_PDF;
                return;
            }
            password = answer->password;
            if (answer->for_all) {
                password_for_all.set(password);
            }
        }
    }
}

RowEvent convert_row(const BatchJob& job, std::size_t index, SharedPassword& password_for_all) {
    const std::filesystem::path& pdf = job.files[index];
    RowEvent row{pdf, index + 1, job.files.size(), std::nullopt, {}};
    try {
        convert_one(job, pdf, password_for_all, row);
    } catch (...) {
        // Whatever fails stays this file's row; the run goes on with the next file.
        row.error = failure_message(std::current_exception());
    }
    return row;
}

bool stop_requested(const BatchJob& job) {
    return job.stop && job.stop->load();
}

// What the workers tell the calling thread, which alone calls `emit`.
class RunState {
  public:
    RunState(const BatchJob& job, std::size_t workers)
        : job_(job), rows_(job.files.size()), working_(workers) {}

    // A worker's next file, none when every file is begun or the run is stopped. Files are
    // begun in their order, and their starts are told in that order.
    std::optional<std::size_t> take() {
        const std::lock_guard lock(mutex_);
        if (next_ == job_.files.size() || abandoned_ || stop_requested(job_)) {
            return std::nullopt;
        }
        const std::size_t index = next_++;
        started_.push_back(index);
        changed_.notify_one();
        return index;
    }

    void finish(RowEvent row) {
        const std::lock_guard lock(mutex_);
        const std::size_t slot = row.index - 1;
        rows_[slot] = std::move(row);
        changed_.notify_one();
    }

    void worker_done() {
        const std::lock_guard lock(mutex_);
        --working_;
        changed_.notify_one();
    }

    // The calling thread's loop: tells every start and the rows in file order as they
    // come, until the workers are done. Returns the number of converted files.
    std::size_t report(const std::function<void(BatchEvent)>& emit) {
        const std::size_t total = job_.files.size();
        std::size_t converted = 0;
        std::size_t next_row = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] {
                return !started_.empty() || (next_row < total && rows_[next_row]) || working_ == 0;
            });
            // Starts and rows merged by the file's place, a start before its own row, so
            // that one worker's events come as start, row, start, row.
            std::vector<BatchEvent> events;
            std::size_t start = 0;
            const auto emit_starts_up_to = [&](std::size_t index) {
                for (; start < started_.size() && started_[start] <= index; ++start) {
                    const std::size_t file = started_[start];
                    events.emplace_back(FileStarted{job_.files[file], file + 1, total});
                }
            };
            for (; next_row < total && rows_[next_row]; ++next_row) {
                emit_starts_up_to(next_row);
                if (rows_[next_row]->converted) {
                    ++converted;
                }
                events.emplace_back(std::move(*rows_[next_row]));
                rows_[next_row].reset();
            }
            emit_starts_up_to(total);
            started_.clear();
            const bool finished = working_ == 0;
            // The workers go on while the caller looks at the events.
            lock.unlock();
            try {
                for (BatchEvent& event : events) {
                    emit(std::move(event));
                }
            } catch (...) {
                // Nobody hears the rest: the workers finish their files and begin no more.
                lock.lock();
                abandoned_ = true;
                throw;
            }
            lock.lock();
            if (finished && started_.empty()) {
                return converted;
            }
        }
    }

    bool stopped_early() {
        const std::lock_guard lock(mutex_);
        return next_ < job_.files.size();
    }

  private:
    const BatchJob& job_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;
    bool abandoned_ = false;
    std::vector<std::size_t> started_;  // begun, not yet told
    std::vector<std::optional<RowEvent>> rows_;
    std::size_t working_;
};

}  // namespace

std::size_t default_workers() {
    return std::max(1u, std::thread::hardware_concurrency());
}

void run_batch(const BatchJob& job, const std::function<void(BatchEvent)>& emit) {
    const std::size_t total = job.files.size();
    const std::size_t workers =
        std::clamp<std::size_t>(job.workers, 1, std::max<std::size_t>(total, 1));
    SharedPassword password_for_all(job.password);
    std::size_t converted = 0;
    if (workers == 1) {
        // One worker works on the calling thread: handing each event over to it would cost
        // a one-file run more waiting than its own work.
        std::size_t next = 0;
        for (; next < total && !stop_requested(job); ++next) {
            emit(FileStarted{job.files[next], next + 1, total});
            RowEvent row = convert_row(job, next, password_for_all);
            if (row.converted) {
                ++converted;
            }
            emit(std::move(row));
        }
        emit(DoneEvent{converted, total, next < total});
        return;
    }
    RunState state(job, workers);
    {
        std::vector<std::jthread> threads;
        threads.reserve(workers);
        for (std::size_t i = 0; i < workers; ++i) {
            threads.emplace_back([&] {
                while (const std::optional<std::size_t> index = state.take()) {
                    state.finish(convert_row(job, *index, password_for_all));
                }
                state.worker_done();
            });
        }
        converted = state.report(emit);
    }
    emit(DoneEvent{converted, total, state.stopped_early()});
}

std::string converted_text(const ConversionResult& result) {
    std::string text = path_to_utf8(result.written.filename());
    if (result.used_ocr) {
        text += " (OCR)";
    }
    return text;
}

std::string result_text(const RowEvent& row) {
    if (!row.converted) {
        return std::string(ERROR_PREFIX) + row.error;
    }
    std::string text = converted_text(*row.converted);
    if (const std::string note = doubt_note(*row.converted); !note.empty()) {
        text += " – " + note;
    }
    return text;
}

std::string doubt_note(const ConversionResult& result) {
    const std::size_t count = result.doubtful.size();
    if (count == 0) {
        return {};
    }
    const char* noun = count == 1 ? "údaj" : count <= 4 ? "údaje" : "údajů";
    return "k ověření: " + std::to_string(count) + " " + noun;
}

std::vector<std::string> doubt_lines(const ConversionResult& result) {
    std::vector<std::string> lines;
    for (const DoubtfulField& field : result.doubtful) {
        lines.push_back((field.transaction ? "řádek " + std::to_string(*field.transaction + 1)
                                           : std::string("hlavička výpisu")) +
                        ": " + field.reason);
    }
    return lines;
}

}  // namespace vyp
