/*
 * Plays the requestor's side of X selection transfers by hand, over one xcb connection and one
 * input-only window made in the constructor. Requests reach the CLIPBOARD owner either through the
 * server, as ConvertSelection, or as a SelectionRequest event built here and sent to the owner's
 * window. Calls that name our window end in awaitAnswer, which waits for a SelectionNotify and
 * then fetches the property it names. That wait takes the first notification it finds without
 * matching it to a request, so requests go one at a time. The calls that name a vanished or
 * missing window only make sure that the server has handled them.
 */
#include "x_requestor.h"

#include "platform/x11/xcb_reply.h"

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace testsupport {
namespace {

// Bounds the whole wait for one answer; unrelated events arriving meanwhile don't extend it.
constexpr auto answerLimit = std::chrono::seconds(5);

} // namespace

RawRequestor::RawRequestor(const std::string& display)
    : connection_(xcb_connect(display.c_str(), nullptr)) {
    // xcb_connect returns a connection object even on failure, and it must still be released. That
    // happens here because the destructor doesn't run when a constructor throws.
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        throw std::runtime_error("cannot connect to the X server " + display);
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    // No event mask is needed: a SelectionNotify sent with an empty mask goes to the client that
    // created the window. Input-only is enough, since such a window can still hold properties.
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_flush(connection_);
}

RawRequestor::~RawRequestor() {
    xcb_disconnect(connection_);
}

xcb_atom_t RawRequestor::atom(const std::string& name) {
    // The 0 for only_if_exists makes the server create an unknown atom, so a null reply means a
    // failed request, not a missing name. Each call costs a round trip.
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<uint16_t>(name.size()), name.c_str()),
        nullptr));
    if (!reply) {
        throw std::runtime_error("cannot intern " + name);
    }
    return reply->atom;
}

std::string RawRequestor::atomList(const std::vector<std::string>& names) {
    std::vector<xcb_atom_t> atoms;
    for (const std::string& name : names) {
        atoms.push_back(name.empty() ? xcb_atom_t{XCB_ATOM_NONE} : atom(name));
    }
    return std::string(reinterpret_cast<const char*>(atoms.data()),
                       atoms.size() * sizeof(xcb_atom_t));
}

void RawRequestor::setProperty(const std::string& name, const std::string& type, uint8_t format,
                               const std::string& data) {
    // The server counts items, not bytes: 8 bytes at format 32 are 8 / (32 / 8) = 2 items. The
    // format must be 8, 16 or 32; 0 would divide by zero.
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atom(name), atom(type), format,
                        static_cast<uint32_t>(data.size() / (format / 8)), data.data());
    // The reply's content doesn't matter. Its arrival shows that the server has handled the
    // property change before it, so other clients can see the property on return.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

PropertyValue RawRequestor::property(const std::string& name) {
    PropertyValue value;
    // Reads without deleting, so a repeated call sees the same value. The length is in 32-bit
    // units: 1 << 16 of them cap the result at 262144 bytes.
    XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection_,
                               xcb_get_property(connection_, 0, window_, atom(name),
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 16),
                               nullptr));
    if (reply) {
        value.type = reply->type;
        value.format = reply->format;
        value.data.assign(static_cast<const char*>(xcb_get_property_value(reply.get())),
                          static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    }
    return value;
}

ConversionAnswer RawRequestor::convert(const std::string& target,
                                       const std::optional<std::string>& property,
                                       xcb_timestamp_t time) {
    const xcb_atom_t propertyAtom = property ? atom(*property) : xcb_atom_t{XCB_ATOM_NONE};
    xcb_convert_selection(connection_, window_, atom("CLIPBOARD"), atom(target), propertyAtom,
                          time);
    // awaitAnswer only polls for events, which doesn't send buffered requests; without this flush
    // the conversion could sit unsent until the deadline.
    xcb_flush(connection_);
    return awaitAnswer();
}

ConversionAnswer RawRequestor::askClipboardOwner(const std::string& selection,
                                                 const std::string& target,
                                                 const std::string& property) {
    sendToClipboardOwner(window_, atom(selection), atom(target), atom(property));
    return awaitAnswer();
}

void RawRequestor::convertFromVanishingWindow(const std::string& target,
                                              const std::vector<std::string>& pairs) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const xcb_window_t vanishing = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, vanishing, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    if (!pairs.empty()) {
        const std::string list = atomList(pairs);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, vanishing, atom("_VANISHED"),
                            atom("ATOM_PAIR"), 32,
                            static_cast<uint32_t>(list.size() / sizeof(xcb_atom_t)), list.data());
    }
    // The atoms in the arguments are interned, each with a round trip, before this request is
    // queued. Nothing of ours therefore comes between it and the window's destruction.
    xcb_convert_selection(connection_, vanishing, atom("CLIPBOARD"), atom(target),
                          atom("_VANISHED"), XCB_CURRENT_TIME);
    xcb_destroy_window(connection_, vanishing);
    // The round trip makes sure the server has handled all these requests.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

void RawRequestor::requestForMissingWindow(const std::string& target) {
    // An identifier of ours that no window was ever created with.
    sendToClipboardOwner(xcb_generate_id(connection_), atom("CLIPBOARD"), atom(target),
                         atom("_MISSING"));
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

xcb_window_t RawRequestor::clipboardOwner() {
    XcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, atom("CLIPBOARD")), nullptr));
    // An unowned selection still gets a reply, with owner None, so both cases are checked.
    if (!owner || owner->owner == XCB_WINDOW_NONE) {
        throw std::runtime_error("the CLIPBOARD has no owner to send a request to");
    }
    return owner->owner;
}

void RawRequestor::sendToClipboardOwner(xcb_window_t requestor, xcb_atom_t selection,
                                        xcb_atom_t target, xcb_atom_t property) {
    xcb_selection_request_event_t request{};
    request.response_type = XCB_SELECTION_REQUEST;
    request.time = XCB_CURRENT_TIME;
    // Looked up anew for each request, since ownership can change; with no owner this throws
    // before anything is sent.
    request.owner = clipboardOwner();
    request.requestor = requestor;
    request.selection = selection;
    request.target = target;
    request.property = property;
    xcb_send_event(connection_, 0, request.owner, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(connection_);
}

ConversionAnswer RawRequestor::awaitAnswer() {
    ConversionAnswer answer;
    const auto deadline = std::chrono::steady_clock::now() + answerLimit;
    pollfd socket{xcb_get_file_descriptor(connection_), POLLIN, 0};
    while (!answer.notified && std::chrono::steady_clock::now() < deadline) {
        XcbReply<xcb_generic_event_t> event(xcb_poll_for_event(connection_));
        if (!event) {
            // A broken connection also yields no event, so without this check the loop would go on
            // until the deadline.
            if (xcb_connection_has_error(connection_)) {
                break;
            }
            ::poll(&socket, 1, 50);
            continue;
        }
        // The server sets the top bit on events sent by clients, as selection answers are: 31
        // arrives as 159, and the mask restores 31. Errors have type 0 and are skipped here too.
        if ((event->response_type & ~0x80) != XCB_SELECTION_NOTIFY) {
            continue;
        }
        const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
        answer.notified = true;
        answer.property = notify->property;
    }
    // None covers both a refusal and a timeout; `notified` tells them apart.
    if (answer.property != XCB_ATOM_NONE) {
        // The 1 asks the server to delete the property once it is read to its end, so a later
        // property() call for it finds nothing.
        XcbReply<xcb_get_property_reply_t> value(
            xcb_get_property_reply(connection_,
                                   xcb_get_property(connection_, 1, window_, answer.property,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 16),
                                   nullptr));
        if (value) {
            answer.type = value->type;
            answer.format = value->format;
            answer.data.assign(
                static_cast<const char*>(xcb_get_property_value(value.get())),
                static_cast<std::size_t>(xcb_get_property_value_length(value.get())));
        }
    }
    return answer;
}

} // namespace testsupport
