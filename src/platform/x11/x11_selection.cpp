#include "x11_selection.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

const char ownerWindowName[] = "shotnote";

// The unmapped window that owns the selection. ICCCM asks that ownership be taken with the
// time of an event, never CurrentTime, so that requests and later owners can be ordered
// against it: naming the window makes the server send a PropertyNotify with that time. The
// name's atom is predefined, so both requests go out before any atom is interned.
xcb_window_t createOwnerWindow(xcb_connection_t* connection) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &eventMask);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, sizeof ownerWindowName - 1, ownerWindowName);
    return window;
}

} // namespace

ClipboardSelection::ClipboardSelection(xcb_connection_t* connection, std::string text)
    : connection_(connection), window_(createOwnerWindow(connection)),
      atomRequests_(requestSelectionAtoms(connection)),
      conversions_(connection, atoms_, std::move(text)) {}

ClipboardSelection::~ClipboardSelection() {
    if (!passedOn_) {
        xcb_destroy_window(connection_, window_);
        xcb_flush(connection_);
    }
}

XWait ClipboardSelection::acquire(XDeadline deadline) {
    XWait wait = receiveSelectionAtoms(connection_, atomRequests_, deadline, atoms_);
    // The timestamp came with the atoms' round trip and waits among the events.
    if (wait == XWait::answered) {
        wait = waitForTimestamp(deadline);
    }
    if (wait != XWait::answered) {
        return wait;
    }
    xcb_set_selection_owner(connection_, window_, atoms_.clipboard, ownedSince_);
    const xcb_get_selection_owner_cookie_t clipboardOwner =
        xcb_get_selection_owner(connection_, atoms_.clipboard);
    const xcb_get_selection_owner_cookie_t managerOwner =
        xcb_get_selection_owner(connection_, atoms_.clipboardManager);
    // Should the server stop here, the ownership may still take effect once it goes on; it then
    // ends with our connection at once, leaving the CLIPBOARD without an owner.
    XcbReply<xcb_get_selection_owner_reply_t> owner;
    XcbReply<xcb_get_selection_owner_reply_t> manager;
    wait = awaitReplyBy(connection_, clipboardOwner, deadline, owner);
    if (wait == XWait::answered) {
        wait = awaitReplyBy(connection_, managerOwner, deadline, manager);
    }
    if (wait != XWait::answered) {
        return wait;
    }
    // The server only turns a request away whose time is older than the selection's last
    // change, so another owner here (or none, once that one left) set it after us: another
    // program, or another run of ours, copied at the same moment, and its text is the newer.
    superseded_ = owner->owner != window_;
    clipboardManagerRunning_ = manager->owner != XCB_WINDOW_NONE;
    return XWait::answered;
}

void ClipboardSelection::askClipboardManagerToSave() {
    // The request names the targets to save, as the freedesktop protocol allows: the manager
    // needs no TARGETS round trip, and leaves out TIMESTAMP, which would be our time, not its.
    const std::vector<xcb_atom_t> textTargets = conversions_.textTargets();
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atoms_.ownProperty,
                        XCB_ATOM_ATOM, 32, static_cast<uint32_t>(textTargets.size()),
                        textTargets.data());
    xcb_convert_selection(connection_, window_, atoms_.clipboardManager, atoms_.saveTargets,
                          atoms_.ownProperty, ownedSince_);
    xcb_flush(connection_);
}

void ClipboardSelection::serveUntilLostOrSaved() {
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
        const Outcome outcome = handleEvent(*event);
        std::free(event);
        // A manager that saved owns the CLIPBOARD by now, or takes it once our window goes. One
        // that refused, such as one that already holds this text, leaves it ours to serve.
        if (outcome == Outcome::Lost || outcome == Outcome::Saved) {
            return;
        }
    }
}

ClipboardSelection::Outcome ClipboardSelection::handleEvent(const xcb_generic_event_t& event) {
    switch (event.response_type & ~0x80) {
    case XCB_SELECTION_REQUEST:
        answer(reinterpret_cast<const xcb_selection_request_event_t&>(event));
        return Outcome::Pending;
    case XCB_SELECTION_CLEAR: {
        const auto& clear = reinterpret_cast<const xcb_selection_clear_event_t&>(event);
        return clear.selection == atoms_.clipboard ? Outcome::Lost : Outcome::Pending;
    }
    case XCB_SELECTION_NOTIFY: {
        const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
        if (notify.requestor != window_ || notify.selection != atoms_.clipboardManager ||
            notify.target != atoms_.saveTargets) {
            return Outcome::Pending;
        }
        return notify.property == XCB_ATOM_NONE ? Outcome::SaveRefused : Outcome::Saved;
    }
    default:
        // Errors from requestors that went away, and events we did not ask for.
        return Outcome::Pending;
    }
}

void ClipboardSelection::answer(const xcb_selection_request_event_t& request) {
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = convert(request);
    xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(connection_);
}

xcb_atom_t ClipboardSelection::convert(const xcb_selection_request_event_t& request) {
    // A request stamped before we took the selection was meant for the owner of that time.
    if (request.selection != atoms_.clipboard || predatesOwnership(request.time)) {
        return XCB_ATOM_NONE;
    }
    if (request.target == atoms_.multiple) {
        // The pairs travel in the named property, so without one the request is invalid.
        const bool converted =
            request.property != XCB_ATOM_NONE &&
            conversions_.storeMultiple(request.requestor, request.property, ownedSince_);
        return converted ? request.property : xcb_atom_t{XCB_ATOM_NONE};
    }
    // Clients older than ICCCM 2.0 send no property and expect the target's name to be used.
    const xcb_atom_t property =
        request.property == XCB_ATOM_NONE ? request.target : request.property;
    const bool converted =
        conversions_.store(request.requestor, request.target, property, ownedSince_);
    return converted ? property : xcb_atom_t{XCB_ATOM_NONE};
}

bool ClipboardSelection::predatesOwnership(xcb_timestamp_t time) const {
    // Server time is a 32-bit count of milliseconds that wraps around every 49.7 days; the
    // difference tells which of two nearby times came first.
    return time != XCB_CURRENT_TIME && static_cast<int32_t>(time - ownedSince_) < 0;
}

XWait ClipboardSelection::waitForTimestamp(XDeadline deadline) {
    while (xcb_generic_event_t* event = nextEventBy(connection_, deadline)) {
        const bool isOurs =
            (event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<xcb_property_notify_event_t*>(event)->window == window_;
        if (isOurs) {
            ownedSince_ = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
        } else {
            // Nothing else can be addressed to a window that owns no selection yet.
            handleEvent(*event);
        }
        std::free(event);
        if (isOurs) {
            return XWait::answered;
        }
    }
    return xcb_connection_has_error(connection_) ? XWait::failed : XWait::late;
}
