#include "explorer_selection.h"

#include "notify_run.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

// The processes that Explorer starts for one selection meet in a block of shared memory, guarded
// by a named mutex, both in the user's session namespace. The block holds the open gathering (its
// photos, each with the time its process was started) and the turns of the gatherings that have
// closed and wait to run.

namespace {

// Explorer offers a verb with a command line for at most 100 selected items (MultiSelectModel
// Player), so one gathering holds as many.
constexpr unsigned gatheringCapacity = 100;
// A photo's path in UTF-8 with its terminating zero. A longer path does not join a gathering;
// its photo is copied by a run of its own, in its turn.
constexpr std::size_t photoPathCapacity = 4096;
// Explorer starts the processes of one selection one right after the other, and each takes a
// moment to load before it joins, not always in the order they were started (under Wine, five
// processes started 40 ms apart joined within 250 ms, the longest gap 160 ms). The gathering
// closes once no photo has joined for this long,
constexpr ULONGLONG quietMilliseconds = 1000;
// and after this long at the latest, so that the user's notification never waits on photos
// that are not coming.
constexpr ULONGLONG gatheringMilliseconds = 5000;
// A gathering still open this long after it opened is one whose collector died: the next photo
// opens a new one in its place.
constexpr ULONGLONG abandonedMilliseconds = gatheringMilliseconds + 10000;
// How long a closed gathering waits for the runs of the earlier ones, each of which ends within
// its own run limit, before it runs anyway.
constexpr ULONGLONG turnMilliseconds = 60000;
constexpr DWORD pollMilliseconds = 25;
constexpr DWORD lockMilliseconds = 10000;

const wchar_t lockName[] = L"Local\\shotnote explorer selection lock";
const wchar_t gatheringName[] = L"Local\\shotnote explorer selection";
const wchar_t runLockName[] = L"Local\\shotnote explorer selection run";

struct GatheredPhoto {
    ULONGLONG startedAt; // the creation time of the photo's process, in FILETIME units
    char path[photoPathCapacity];
};

// The shared block. The system creates it filled with zeros: no gathering open, no turn taken.
struct SharedGathering {
    ULONGLONG generation; // how many gatherings were ever opened; names the open one
    ULONGLONG openedAt;   // GetTickCount64 when the open gathering was opened
    ULONGLONG lastJoinedAt;
    BOOL open;
    unsigned count;
    unsigned nextTurn;    // the turn that the next closing gathering takes
    unsigned servingTurn; // the turn whose run may publish now
    GatheredPhoto photos[gatheringCapacity];
};

class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() {
        if (handle_ != nullptr) {
            CloseHandle(handle_);
        }
    }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// Holds the named mutex that guards the shared block for as long as it lives. A mutex left by a
// process that ended while holding it is taken over: the block is written under the lock in
// single stores that leave it consistent.
class BlockLock {
public:
    explicit BlockLock(HANDLE mutex) : mutex_(mutex) {
        const DWORD waited = WaitForSingleObject(mutex_, lockMilliseconds);
        held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }
    BlockLock(const BlockLock&) = delete;
    BlockLock& operator=(const BlockLock&) = delete;
    ~BlockLock() {
        if (held_) {
            ReleaseMutex(mutex_);
        }
    }
    bool held() const { return held_; }

private:
    HANDLE mutex_;
    bool held_ = false;
};

class SharedView {
public:
    explicit SharedView(HANDLE mapping)
        : block_(mapping == nullptr ? nullptr
                                    : static_cast<SharedGathering*>(
                                          MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0))) {}
    SharedView(const SharedView&) = delete;
    SharedView& operator=(const SharedView&) = delete;
    ~SharedView() {
        if (block_ != nullptr) {
            UnmapViewOfFile(block_);
        }
    }
    SharedGathering* get() const { return block_; }

private:
    SharedGathering* block_;
};

struct OwnPhoto {
    ULONGLONG startedAt;
    std::string path;
};

ULONGLONG processStartTime() {
    FILETIME created{}, exited{}, kernel{}, user{};
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    return (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

void addPhoto(SharedGathering& gathering, const OwnPhoto& photo) {
    GatheredPhoto& slot = gathering.photos[gathering.count++];
    slot.startedAt = photo.startedAt;
    std::memcpy(slot.path, photo.path.c_str(), photo.path.size() + 1);
}

// Explorer starts the processes in the order of its selection; processes started within the same
// tick of the clock keep the order in which they joined.
std::vector<std::string> takePhotosInExplorerOrder(SharedGathering& gathering) {
    std::vector<GatheredPhoto*> order;
    for (unsigned i = 0; i < gathering.count; ++i) {
        order.push_back(&gathering.photos[i]);
    }
    std::stable_sort(
        order.begin(), order.end(),
        [](const GatheredPhoto* a, const GatheredPhoto* b) { return a->startedAt < b->startedAt; });
    std::vector<std::string> paths;
    for (const GatheredPhoto* photo : order) {
        paths.emplace_back(photo->path);
    }
    gathering.open = FALSE;
    gathering.count = 0;
    return paths;
}

enum class Role { handedOver, collector, alone };

// Under the lock: hands the photo to the open gathering, or opens one and collects for it.
Role joinOrOpen(SharedGathering& gathering, const OwnPhoto& photo, ULONGLONG& generation) {
    if (photo.path.size() >= photoPathCapacity) {
        return Role::alone;
    }
    const ULONGLONG now = GetTickCount64();
    const bool abandoned = now - gathering.openedAt >= abandonedMilliseconds;
    if (gathering.open && !abandoned) {
        if (gathering.count == gatheringCapacity) {
            return Role::alone;
        }
        addPhoto(gathering, photo);
        gathering.lastJoinedAt = now;
        return Role::handedOver;
    }
    generation = ++gathering.generation;
    gathering.open = TRUE;
    gathering.openedAt = now;
    gathering.lastJoinedAt = now;
    gathering.count = 0;
    addPhoto(gathering, photo);
    return Role::collector;
}

// Waits until the open gathering is quiet and closes it, taking its photos and a turn. Empty
// when the lock could not be had.
std::vector<std::string> collect(SharedGathering& gathering, HANDLE lock, ULONGLONG generation,
                                 const OwnPhoto& photo, unsigned& turn) {
    for (;;) {
        Sleep(pollMilliseconds);
        const BlockLock locked(lock);
        if (!locked.held()) {
            return {};
        }
        if (gathering.generation != generation) {
            // This gathering was taken for abandoned while this process stalled, and its photos
            // went with it: this photo alone is left to copy.
            turn = gathering.nextTurn++;
            return {photo.path};
        }
        const ULONGLONG now = GetTickCount64();
        if (gathering.count == gatheringCapacity ||
            now - gathering.lastJoinedAt >= quietMilliseconds ||
            now - gathering.openedAt >= gatheringMilliseconds) {
            turn = gathering.nextTurn++;
            return takePhotosInExplorerOrder(gathering);
        }
    }
}

// Waits for `turn`, holding the run lock once it has come; false when the wait ran out and the
// run goes ahead without it. A run that ended without passing the turn on (its process ended at
// its deadline) left the run lock abandoned: the next one passes its turn on for it.
bool waitForTurn(SharedGathering& gathering, HANDLE lock, HANDLE runLock, unsigned turn) {
    const ULONGLONG giveUpAt = GetTickCount64() + turnMilliseconds;
    for (;;) {
        const DWORD waited = WaitForSingleObject(runLock, pollMilliseconds);
        if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
            // An earlier run is publishing; it ends within its own run limit.
            if (GetTickCount64() >= giveUpAt) {
                return false;
            }
            continue;
        }
        bool due = false;
        {
            const BlockLock locked(lock);
            if (!locked.held()) {
                ReleaseMutex(runLock);
                return false;
            }
            if (waited == WAIT_ABANDONED) {
                ++gathering.servingTurn;
            }
            if (GetTickCount64() >= giveUpAt) {
                // A turn before this one never came (its process died while it waited).
                gathering.servingTurn = turn;
            }
            due = static_cast<int>(turn - gathering.servingTurn) <= 0;
        }
        if (due) {
            return true;
        }
        ReleaseMutex(runLock);
        Sleep(pollMilliseconds);
    }
}

// The turn that this process holds while its run publishes, passed on once.
struct HeldTurn {
    SharedGathering* gathering = nullptr;
    HANDLE lock = nullptr;
    HANDLE runLock = nullptr;
    unsigned turn = 0;
};
HeldTurn heldTurn;

// shotnote-notify's run on `photos`, with the options that the verb's command line gives before
// its photo.
int runOnPhotos(int argc, char* argv[], std::vector<std::string>& photos) {
    std::vector<char*> arguments{argv[0]};
    for (int i = 2; i < argc - 1; ++i) {
        arguments.push_back(argv[i]);
    }
    for (std::string& photo : photos) {
        arguments.push_back(photo.data());
    }
    arguments.push_back(nullptr);
    return runFromDesktop(static_cast<int>(arguments.size() - 1), arguments.data());
}

} // namespace

bool isExplorerSelectionRun(int argc, char* argv[]) {
    return argc >= 3 && std::strcmp(argv[1], explorerSelectionSwitch) == 0;
}

int runExplorerSelection(int argc, char* argv[]) {
    const OwnPhoto photo{processStartTime(), argv[argc - 1]};
    std::vector<std::string> alone{photo.path};

    const OwnedHandle lock(CreateMutexW(nullptr, FALSE, lockName));
    const OwnedHandle runLock(CreateMutexW(nullptr, FALSE, runLockName));
    const OwnedHandle mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                 sizeof(SharedGathering), gatheringName));
    const SharedView view(mapping.get());
    if (lock.get() == nullptr || runLock.get() == nullptr || view.get() == nullptr) {
        std::cerr << argv[0] << ": cannot meet the other photos of the selection (error "
                  << GetLastError() << "); this photo is copied alone\n";
        return runOnPhotos(argc, argv, alone);
    }
    SharedGathering& gathering = *view.get();

    Role role = Role::alone;
    ULONGLONG generation = 0;
    unsigned turn = 0;
    {
        const BlockLock locked(lock.get());
        if (!locked.held()) {
            return runOnPhotos(argc, argv, alone);
        }
        role = joinOrOpen(gathering, photo, generation);
        if (role == Role::alone) {
            turn = gathering.nextTurn++;
        }
    }
    if (role == Role::handedOver) {
        return 0;
    }
    std::vector<std::string> photos = alone;
    if (role == Role::collector) {
        photos = collect(gathering, lock.get(), generation, photo, turn);
        if (photos.empty()) {
            return runOnPhotos(argc, argv, alone);
        }
    }
    if (waitForTurn(gathering, lock.get(), runLock.get(), turn)) {
        heldTurn = {&gathering, lock.get(), runLock.get(), turn};
    }
    const int status = runOnPhotos(argc, argv, photos);
    passSelectionTurnOn();
    return status;
}

void passSelectionTurnOn() {
    if (heldTurn.gathering == nullptr) {
        return;
    }
    {
        const BlockLock locked(heldTurn.lock);
        if (locked.held() && heldTurn.gathering->servingTurn == heldTurn.turn) {
            heldTurn.gathering->servingTurn = heldTurn.turn + 1;
        }
    }
    ReleaseMutex(heldTurn.runLock);
    heldTurn = {};
}
