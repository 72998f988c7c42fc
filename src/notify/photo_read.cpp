#include "photo_read.h"

#include "guarded_run.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// One photo's read, on whatever thread reads it.
PhotoRead readPhoto(const RunSettings& settings) {
    PhotoRead result;
    try {
        readShootingData(settings, result.line);
        result.read = true;
    } catch (const std::exception& error) {
        // The library's error, or a standard exception raised while it reads a damaged photo.
        result.message = error.what();
        result.cause = readFailureCause(error);
    }
    return result;
}

// What a reading thread and the run share; the thread keeps it alive for as long as it runs.
// One thread reads the photos of a run one after the other, from `first` on: threads are not
// started and ended for each photo, and a thread that has stalled in the library is left with a
// job of its own that nothing waits for any more.
struct ReadJob {
    ReadJob(const RunSettings& photoSettings, std::vector<std::string> photoPaths,
            std::size_t firstPhoto)
        : settings(photoSettings), photos(std::move(photoPaths)), first(firstPhoto),
          reads(photos.size()), done(photos.size(), false) {}

    const RunSettings settings;
    const std::vector<std::string> photos;
    const std::size_t first;
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<PhotoRead> reads;
    std::vector<bool> done;
    // Set by the run when it needs no more reads from this thread.
    bool stop = false;
};

void readInTurn(const std::shared_ptr<ReadJob>& job) {
    RunSettings settings = job->settings;
    for (std::size_t i = job->first; i < job->photos.size(); ++i) {
        {
            const std::lock_guard<std::mutex> lock(job->mutex);
            if (job->stop) {
                return;
            }
        }
        settings.file = job->photos[i];
        const PhotoRead read = readPhoto(settings);
        const std::lock_guard<std::mutex> lock(job->mutex);
        job->reads[i] = read;
        job->done[i] = true;
        job->finished.notify_one();
    }
}

std::shared_ptr<ReadJob> startReading(const RunSettings& settings,
                                      const std::vector<std::string>& photos, std::size_t first) {
    auto job = std::make_shared<ReadJob>(settings, photos, first);
    std::thread(readInTurn, job).detach();
    return job;
}

void stopReading(ReadJob& job) {
    const std::lock_guard<std::mutex> lock(job.mutex);
    job.stop = true;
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
    return readSelectionWithinBudget(settings, {settings.file}).front();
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
    std::shared_ptr<ReadJob> job;
    for (std::size_t i = 0; i < photos.size(); ++i) {
        // The first photo is always read, as a run of one photo is.
        if (i > 0 && std::chrono::steady_clock::now() - start >= startLimit) {
            PhotoRead skipped;
            skipped.message = notReadInTimeMessage(photos[i], startLimit);
            reads.push_back(skipped);
            continue;
        }
        if (!job) {
            job = startReading(settings, photos, i);
        }
        std::unique_lock<std::mutex> lock(job->mutex);
        if (job->finished.wait_for(lock, photoReadBudget, [&job, i] { return job->done[i]; })) {
            reads.push_back(job->reads[i]);
            continue;
        }
        // The thread is stuck in this photo's read: it is left where it is, and the next photo
        // that is read gets a thread of its own.
        job->stop = true;
        lock.unlock();
        job.reset();
        PhotoRead late;
        late.message = readTooLongMessage(photos[i]);
        reads.push_back(late);
    }
    if (job) {
        stopReading(*job);
    }
    return reads;
}
