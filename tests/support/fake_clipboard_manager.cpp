// A minimal clipboard manager in the freedesktop sense, for the end-to-end tests: it owns the
// CLIPBOARD_MANAGER selection on $DISPLAY and, when the CLIPBOARD owner asks it to convert
// that selection to SAVE_TARGETS, copies the clipboard text, confirms, and from then on owns
// the CLIPBOARD itself so that the text outlives the program that put it there.
//
// Standard output is the tests' view of it: "ready" once it owns CLIPBOARD_MANAGER, and
// "saved: <text>" once it has confirmed a save. With --silent it owns CLIPBOARD_MANAGER but
// never answers SAVE_TARGETS, like a manager that hangs.
//
// It exits on SIGTERM, when another manager takes CLIPBOARD_MANAGER, or when the X connection
// ends.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// XCB_ATOM_NONE and XCB_WINDOW_NONE are enumerators; typed copies mix with atoms and windows.
constexpr xcb_atom_t noAtom = XCB_ATOM_NONE;
constexpr xcb_window_t noWindow = XCB_WINDOW_NONE;

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T> using XcbReply = std::unique_ptr<T, FreeDeleter>;

struct Atoms {
    xcb_atom_t clipboard;
    xcb_atom_t clipboardManager;
    xcb_atom_t saveTargets;
    xcb_atom_t targets;
    xcb_atom_t utf8String;
    xcb_atom_t incr;
    xcb_atom_t null;
    xcb_atom_t manager;
    // Our own properties: where the CLIPBOARD owner delivers conversions, and the zero-length
    // append that makes the server send us a timestamp.
    xcb_atom_t transfer;
    xcb_atom_t stamp;
};

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : noAtom;
}

void announce(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// A SAVE_TARGETS request being worked on: the owner's data is fetched in two steps (TARGETS,
// then the text) while the requestor waits for our SelectionNotify.
struct PendingSave {
    xcb_window_t requestor;
    xcb_atom_t property;
    xcb_timestamp_t time;
};

class ClipboardManager {
public:
    ClipboardManager(xcb_connection_t* connection, bool silent)
        : connection_(connection), silent_(silent) {
        atoms_.clipboard = internAtom(connection_, "CLIPBOARD");
        atoms_.clipboardManager = internAtom(connection_, "CLIPBOARD_MANAGER");
        atoms_.saveTargets = internAtom(connection_, "SAVE_TARGETS");
        atoms_.targets = internAtom(connection_, "TARGETS");
        atoms_.utf8String = internAtom(connection_, "UTF8_STRING");
        atoms_.incr = internAtom(connection_, "INCR");
        atoms_.null = internAtom(connection_, "NULL");
        atoms_.manager = internAtom(connection_, "MANAGER");
        atoms_.transfer = internAtom(connection_, "_FAKE_CLIPBOARD_MANAGER_TRANSFER");
        atoms_.stamp = internAtom(connection_, "_FAKE_CLIPBOARD_MANAGER_STAMP");

        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        root_ = screen->root;
        window_ = xcb_generate_id(connection_);
        const uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &eventMask);
    }

    // ICCCM 2.8: take the manager selection with a real timestamp, check that we got it,
    // and tell the root window's listeners with a MANAGER client message.
    bool takeManagerSelection() {
        const xcb_timestamp_t now = fetchTimestamp();
        xcb_set_selection_owner(connection_, window_, atoms_.clipboardManager, now);
        if (ownerOf(atoms_.clipboardManager) != window_) {
            return false;
        }
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = root_;
        message.type = atoms_.manager;
        message.data.data32[0] = now;
        message.data.data32[1] = atoms_.clipboardManager;
        message.data.data32[2] = window_;
        xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
        return true;
    }

    // Returns when the connection ends or the manager selection is taken from us.
    void serve() {
        while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
            const bool keepGoing = handle(*event);
            std::free(event);
            xcb_flush(connection_);
            if (!keepGoing) {
                return;
            }
        }
    }

private:
    bool handle(const xcb_generic_event_t& event) {
        switch (event.response_type & ~0x80) {
        case XCB_SELECTION_REQUEST:
            onSelectionRequest(reinterpret_cast<const xcb_selection_request_event_t&>(event));
            return true;
        case XCB_SELECTION_NOTIFY:
            onSelectionNotify(reinterpret_cast<const xcb_selection_notify_event_t&>(event));
            return true;
        case XCB_PROPERTY_NOTIFY:
            onPropertyNotify(reinterpret_cast<const xcb_property_notify_event_t&>(event));
            return true;
        case XCB_SELECTION_CLEAR: {
            const auto& clear = reinterpret_cast<const xcb_selection_clear_event_t&>(event);
            if (clear.selection == atoms_.clipboard) {
                ownsClipboard_ = false;
                return true;
            }
            return clear.selection != atoms_.clipboardManager;
        }
        default:
            // Errors about requestors that have gone away, and nothing else we asked for.
            return true;
        }
    }

    void onSelectionRequest(const xcb_selection_request_event_t& request) {
        if (request.selection == atoms_.clipboardManager && request.target == atoms_.saveTargets) {
            if (!silent_) {
                startSave(request);
            }
            return;
        }
        // Obsolete clients name no property and mean the target's name.
        const xcb_atom_t property = request.property == noAtom ? request.target : request.property;
        bool converted = false;
        if (request.selection == atoms_.clipboard && ownsClipboard_) {
            converted = convertSavedText(request.requestor, request.target, property);
        } else if (request.selection == atoms_.clipboardManager &&
                   request.target == atoms_.targets) {
            const xcb_atom_t offered[] = {atoms_.targets, atoms_.saveTargets};
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                XCB_ATOM_ATOM, 32, 2, offered);
            converted = true;
        }
        notify(request.requestor, request.selection, request.target, converted ? property : noAtom,
               request.time);
    }

    bool convertSavedText(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property) {
        if (target == atoms_.targets) {
            const xcb_atom_t offered[] = {atoms_.targets, atoms_.utf8String, XCB_ATOM_STRING};
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property,
                                XCB_ATOM_ATOM, 32, 3, offered);
            return true;
        }
        if (target == atoms_.utf8String || target == XCB_ATOM_STRING) {
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, target, 8,
                                static_cast<uint32_t>(savedText_.size()), savedText_.data());
            return true;
        }
        return false;
    }

    void startSave(const xcb_selection_request_event_t& request) {
        if (pending_) {
            // One save at a time; the second requestor hears a refusal at once.
            notify(request.requestor, request.selection, request.target, noAtom, request.time);
            return;
        }
        pending_ = PendingSave{request.requestor, request.property, request.time};
        // No target list came with the request as far as this manager cares: it asks the
        // owner what it offers, as the freedesktop protocol prescribes for that case.
        xcb_delete_property(connection_, window_, atoms_.transfer);
        xcb_convert_selection(connection_, window_, atoms_.clipboard, atoms_.targets,
                              atoms_.transfer, request.time);
    }

    void onSelectionNotify(const xcb_selection_notify_event_t& reply) {
        if (!pending_ || reply.requestor != window_ || reply.selection != atoms_.clipboard) {
            return;
        }
        if (reply.property == noAtom) {
            finishSave(false);
            return;
        }
        XcbReply<xcb_get_property_reply_t> value(
            xcb_get_property_reply(connection_,
                                   xcb_get_property(connection_, 1, window_, reply.property,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 20),
                                   nullptr));
        // Incremental transfers are for large data; a line of Exif text never needs one.
        if (!value || value->type == atoms_.incr) {
            finishSave(false);
            return;
        }
        const auto* bytes = static_cast<const char*>(xcb_get_property_value(value.get()));
        const int length = xcb_get_property_value_length(value.get());

        if (reply.target == atoms_.targets) {
            const xcb_atom_t textTarget = pickTextTarget(
                value->format == 32 ? length / 4 : 0, reinterpret_cast<const xcb_atom_t*>(bytes));
            if (textTarget == noAtom) {
                finishSave(false);
                return;
            }
            xcb_convert_selection(connection_, window_, atoms_.clipboard, textTarget,
                                  atoms_.transfer, pending_->time);
        } else if (reply.target == atoms_.utf8String || reply.target == XCB_ATOM_STRING) {
            savedText_.assign(bytes, static_cast<std::size_t>(length));
            finishSave(true);
        }
    }

    xcb_atom_t pickTextTarget(int count, const xcb_atom_t* offered) const {
        xcb_atom_t best = noAtom;
        for (int i = 0; i < count; ++i) {
            if (offered[i] == atoms_.utf8String) {
                return offered[i];
            }
            if (offered[i] == XCB_ATOM_STRING) {
                best = offered[i];
            }
        }
        return best;
    }

    void finishSave(bool saved) {
        const PendingSave request = *pending_;
        pending_.reset();
        xcb_atom_t property = noAtom;
        if (saved) {
            property = request.property != noAtom ? request.property : atoms_.saveTargets;
            if (request.property != noAtom) {
                // ICCCM 2.6.3: a side-effect target answers with an empty property of type NULL.
                xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor,
                                    request.property, atoms_.null, 32, 0, nullptr);
            }
        }
        notify(request.requestor, atoms_.clipboardManager, atoms_.saveTargets, property,
               request.time);
        if (saved) {
            announce("saved: " + savedText_);
            // Ownership needs a current timestamp; it arrives with the PropertyNotify.
            wantsClipboard_ = true;
            requestTimestamp();
        }
    }

    void onPropertyNotify(const xcb_property_notify_event_t& change) {
        if (change.window != window_ || change.atom != atoms_.stamp || !wantsClipboard_) {
            return;
        }
        wantsClipboard_ = false;
        xcb_set_selection_owner(connection_, window_, atoms_.clipboard, change.time);
        ownsClipboard_ = ownerOf(atoms_.clipboard) == window_;
    }

    void notify(xcb_window_t requestor, xcb_atom_t selection, xcb_atom_t target,
                xcb_atom_t property, xcb_timestamp_t time) {
        xcb_selection_notify_event_t event{};
        event.response_type = XCB_SELECTION_NOTIFY;
        event.time = time;
        event.requestor = requestor;
        event.selection = selection;
        event.target = target;
        event.property = property;
        xcb_send_event(connection_, 0, requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
    }

    void requestTimestamp() {
        xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, atoms_.stamp,
                            XCB_ATOM_INTEGER, 32, 0, nullptr);
    }

    // Only before serving starts: waits for our own PropertyNotify and drops anything else,
    // since nobody can have addressed us yet.
    xcb_timestamp_t fetchTimestamp() {
        requestTimestamp();
        xcb_flush(connection_);
        while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
            const bool ours =
                (event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY &&
                reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == atoms_.stamp;
            const xcb_timestamp_t time =
                ours ? reinterpret_cast<xcb_property_notify_event_t*>(event)->time : 0;
            std::free(event);
            if (ours) {
                return time;
            }
        }
        return XCB_CURRENT_TIME;
    }

    xcb_window_t ownerOf(xcb_atom_t selection) {
        XcbReply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, selection), nullptr));
        return reply ? reply->owner : noWindow;
    }

    xcb_connection_t* connection_;
    bool silent_;
    Atoms atoms_{};
    xcb_window_t root_ = noWindow;
    xcb_window_t window_ = noWindow;
    std::optional<PendingSave> pending_;
    std::string savedText_;
    bool wantsClipboard_ = false;
    bool ownsClipboard_ = false;
};

} // namespace

int main(int argc, char* argv[]) {
    bool silent = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--silent") == 0) {
            silent = true;
        } else {
            std::fprintf(stderr, "usage: %s [--silent]\n", argv[0]);
            return 2;
        }
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "fake_clipboard_manager: cannot connect to the X server\n");
        return 1;
    }
    ClipboardManager manager(connection, silent);
    if (!manager.takeManagerSelection()) {
        std::fprintf(stderr, "fake_clipboard_manager: CLIPBOARD_MANAGER is owned by another\n");
        xcb_disconnect(connection);
        return 1;
    }
    announce("ready");
    manager.serve();
    xcb_disconnect(connection);
    return 0;
}
