#pragma once

#include "xcb_reply.h"

#include <xcb/xcb.h>

#include <chrono>

// Waiting for an X server by a deadline. libxcb itself waits without a limit, in the connection
// set-up and in every xcb_*_reply call, so an X server that takes the connection and then does
// not answer (stopped or hung, an Xwayland that is still starting or has stalled, an ssh
// display whose far end is gone) would hold the run for ever.

using XDeadline = std::chrono::steady_clock::time_point;

// How a wait ended: the server answered, the request failed or the connection broke, or the
// deadline passed first.
enum class XWait { answered, failed, late };

// Connects to `display` as xcb_connect does. Null when the set-up has not finished by
// `deadline`; otherwise the connection, which may be in error (server refused or unreachable).
xcb_connection_t* connectBy(const char* display, XDeadline deadline);

// Waits for the reply to the request numbered `sequence` (a cookie's sequence), sending what is
// queued first. On XWait::answered, `reply` holds it, for the caller to free.
XWait awaitReplyBy(xcb_connection_t* connection, unsigned int sequence, XDeadline deadline,
                   void** reply);

template <typename Reply, typename Cookie>
XWait awaitReplyBy(xcb_connection_t* connection, Cookie cookie, XDeadline deadline,
                   XcbReply<Reply>& reply) {
    void* received = nullptr;
    const XWait wait = awaitReplyBy(connection, cookie.sequence, deadline, &received);
    reply.reset(static_cast<Reply*>(received));
    return wait;
}

// The next event, sending what is queued first; null when the connection broke (then
// xcb_connection_has_error says so) or the deadline passed.
xcb_generic_event_t* nextEventBy(xcb_connection_t* connection, XDeadline deadline);
