#include "photo_read.h"

#include "guarded_run.h"

#include <condition_variable>
#include <cstdint>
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
    }
    const std::lock_guard<std::mutex> lock(job->mutex);
    job->result = result;
    job->done = true;
    job->finished.notify_one();
}

// The message of a photo whose read was not started, as the reads before it took too long.
std::string notReadInTimeMessage(const std::string& photo, std::chrono::milliseconds startLimit) {
    const std::int64_t milliseconds = startLimit.count();
    const std::string took = milliseconds % 1000 == 0 ? std::to_string(milliseconds / 1000) + " s"
                                                      : std::to_string(milliseconds) + " ms";
    return photo + ": Not read, as reading the photos before it took over " + took;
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

bool tooManyPhotos(std::size_t count, std::string& message) {
    if (count <= selectionLimit) {
        return false;
    }
    message = "Too many photos: " + std::to_string(count) + " given, at most " +
              std::to_string(selectionLimit) + " at a time";
    return true;
}

std::vector<PhotoRead> readSelectionWithinBudget(RunSettings settings,
                                                 const std::vector<std::string>& photos,
                                                 std::chrono::milliseconds startLimit) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<PhotoRead> reads;
    reads.reserve(photos.size());
    for (const std::string& photo : photos) {
        settings.file = photo;
        // The first photo is always read, as a run of one photo is.
        if (!reads.empty() && std::chrono::steady_clock::now() - start >= startLimit) {
            PhotoRead skipped;
            skipped.message = notReadInTimeMessage(photo, startLimit);
            reads.push_back(skipped);
        } else {
            reads.push_back(readPhotoWithinBudget(settings));
        }
    }
    return reads;
}
