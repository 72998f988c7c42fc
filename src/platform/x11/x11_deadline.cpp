#include "x11_deadline.h"

#include <poll.h>
#include <xcb/xcbext.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace {

// What the thread that runs the set-up and the caller who waits for it share; whichever of the
// two finishes last frees it.
struct SetUp {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
    xcb_connection_t* connection = nullptr;
};

// Waits until the connection's socket has something to read, or the deadline has passed;
// false then.
bool readableBy(xcb_connection_t* connection, XDeadline deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    if (left <= 0) {
        return false;
    }
    pollfd socket{xcb_get_file_descriptor(connection), POLLIN, 0};
    // An interrupted poll sends the caller back to the connection as a readable socket does;
    // the deadline still ends the wait.
    return ::poll(&socket, 1, static_cast<int>(left)) != 0;
}

} // namespace

xcb_connection_t* connectBy(const char* display, XDeadline deadline) {
    // xcb_connect reads the server's answer to the set-up with no limit and offers no way to
    // bound it, so it runs on a thread of its own. One that is still waiting at the deadline is
    // left to it: the run fails and ends, and the thread with it.
    auto setUp = std::make_shared<SetUp>();
    std::thread connecting([setUp, name = std::string(display)] {
        xcb_connection_t* connection = xcb_connect(name.c_str(), nullptr);
        const std::lock_guard<std::mutex> lock(setUp->mutex);
        if (setUp->abandoned) {
            xcb_disconnect(connection);
            return;
        }
        setUp->connection = connection;
        setUp->done = true;
        setUp->finished.notify_one();
    });
    std::unique_lock<std::mutex> lock(setUp->mutex);
    if (!setUp->finished.wait_until(lock, deadline, [&] { return setUp->done; })) {
        setUp->abandoned = true;
        lock.unlock();
        connecting.detach();
        return nullptr;
    }
    lock.unlock();
    // The thread has nothing left to do; joined, it is gone before the holder is forked.
    connecting.join();
    return setUp->connection;
}

XWait awaitReplyBy(xcb_connection_t* connection, unsigned int sequence, XDeadline deadline,
                   void** reply) {
    *reply = nullptr;
    xcb_flush(connection);
    for (;;) {
        xcb_generic_error_t* error = nullptr;
        // Reads what the socket holds without blocking; true once the reply or an error is
        // there, or the connection has broken.
        if (xcb_poll_for_reply(connection, sequence, reply, &error) != 0) {
            std::free(error);
            return *reply != nullptr ? XWait::answered : XWait::failed;
        }
        if (!readableBy(connection, deadline)) {
            return XWait::late;
        }
    }
}

xcb_generic_event_t* nextEventBy(xcb_connection_t* connection, XDeadline deadline) {
    xcb_flush(connection);
    for (;;) {
        if (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            return event;
        }
        if (xcb_connection_has_error(connection) || !readableBy(connection, deadline)) {
            return nullptr;
        }
    }
}
