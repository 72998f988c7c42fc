#include "photo_read.h"

#include "guarded_run.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// What the reading thread and the run share; the thread keeps it alive for as long as it runs.
struct ReadJob {
    explicit ReadJob(const RunSettings& photoSettings) : settings(photoSettings) {}

    const RunSettings settings;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    PhotoRead result;
};

void read(const std::shared_ptr<ReadJob>& job) {
    PhotoRead result;
    try {
        readShootingData(job->settings, result.line);
        result.read = true;
    } catch (const std::exception& error) {
        // The library's error, or a standard exception raised while it reads a damaged photo.
        result.message = error.what();
        result.cause = readFailureCause(error);
    }
    const std::lock_guard<std::mutex> lock(job->mutex);
    job->result = result;
    job->done = true;
    job->finished.notify_one();
}

} // namespace

PhotoRead readPhotoWithinBudget(const RunSettings& settings) {
    const auto job = std::make_shared<ReadJob>(settings);
    std::thread(read, job).detach();

    std::unique_lock<std::mutex> lock(job->mutex);
    if (!job->finished.wait_for(lock, photoReadBudget, [&job] { return job->done; })) {
        PhotoRead late;
        late.message = readTooLongMessage(settings.file);
        return late;
    }
    return job->result;
}
