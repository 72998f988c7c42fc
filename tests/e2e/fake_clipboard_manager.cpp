// A minimal clipboard manager in the freedesktop sense, for the end-to-end tests: it owns the
// CLIPBOARD_MANAGER selection on $DISPLAY and, when the CLIPBOARD owner asks it to convert
// that selection to SAVE_TARGETS, copies the clipboard's targets, confirms, and from then on
// owns the CLIPBOARD itself so that the text outlives the program that put it there.
//
// The targets to copy are the ones listed in the request's property or, without a list, the
// ones the owner's TARGETS names, less those with side effects or with a meaning for the owner
// alone. Like the classic settings daemons of GNOME, MATE, Cinnamon and Xfce, it fetches them
// all through one MULTIPLE request; with --one-by-one it asks for each target in turn, as
// simpler managers do.
//
// Standard output is the tests' view of it: "ready" once it owns CLIPBOARD_MANAGER, and
// "saved: <text>" once it has confirmed a save, with the text it got for UTF8_STRING (or, if
// the owner offered none, for STRING). With --silent it owns CLIPBOARD_MANAGER but never
// answers SAVE_TARGETS, like a manager that hangs.
//
// It exits on SIGTERM, when another manager takes CLIPBOARD_MANAGER, or when the X connection
// ends.
#include "platform/x11/xcb_reply.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// XCB_ATOM_NONE and XCB_WINDOW_NONE are enumerators; typed copies mix with atoms and windows.
constexpr xcb_atom_t noAtom = XCB_ATOM_NONE;
constexpr xcb_window_t noWindow = XCB_WINDOW_NONE;

struct Atoms {
    xcb_atom_t clipboard;
    xcb_atom_t clipboardManager;
    xcb_atom_t saveTargets;
    xcb_atom_t targets;
    xcb_atom_t multiple;
    xcb_atom_t atomPair;
    xcb_atom_t timestamp;
    xcb_atom_t utf8String;
    xcb_atom_t incr;
    xcb_atom_t null;
    xcb_atom_t manager;
    xcb_atom_t deleteTarget;
    xcb_atom_t insertProperty;
    xcb_atom_t insertSelection;
    // Our own properties: where the CLIPBOARD owner delivers one conversion, where we list the
    // pairs of a MULTIPLE request, and the zero-length append that makes the server send us a
    // timestamp.
    xcb_atom_t transfer;
    xcb_atom_t pairs;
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

enum class Fetch { Multiple, OneByOne };

// A SAVE_TARGETS request being worked on: the owner's data is fetched in one or more steps
// while the requestor waits for our SelectionNotify.
struct PendingSave {
    xcb_window_t requestor;
    xcb_atom_t property;
    xcb_timestamp_t time;
    std::deque<xcb_atom_t> unfetched; // one by one: the targets still to ask for
};

// One saved conversion, offered again under the target it was fetched for.
struct SavedValue {
    xcb_atom_t type;
    uint8_t format;
    std::string bytes;
};

class ClipboardManager {
public:
    ClipboardManager(xcb_connection_t* connection, bool silent, Fetch fetch)
        : connection_(connection), silent_(silent), fetch_(fetch) {
        atoms_.clipboard = internAtom(connection_, "CLIPBOARD");
        atoms_.clipboardManager = internAtom(connection_, "CLIPBOARD_MANAGER");
        atoms_.saveTargets = internAtom(connection_, "SAVE_TARGETS");
        atoms_.targets = internAtom(connection_, "TARGETS");
        atoms_.multiple = internAtom(connection_, "MULTIPLE");
        atoms_.atomPair = internAtom(connection_, "ATOM_PAIR");
        atoms_.timestamp = internAtom(connection_, "TIMESTAMP");
        atoms_.utf8String = internAtom(connection_, "UTF8_STRING");
        atoms_.incr = internAtom(connection_, "INCR");
        atoms_.null = internAtom(connection_, "NULL");
        atoms_.manager = internAtom(connection_, "MANAGER");
        atoms_.deleteTarget = internAtom(connection_, "DELETE");
        atoms_.insertProperty = internAtom(connection_, "INSERT_PROPERTY");
        atoms_.insertSelection = internAtom(connection_, "INSERT_SELECTION");
        atoms_.transfer = internAtom(connection_, "_FAKE_CLIPBOARD_MANAGER_TRANSFER");
        atoms_.pairs = internAtom(connection_, "_FAKE_CLIPBOARD_MANAGER_PAIRS");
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
            converted = convertSaved(request.requestor, request.target, property);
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

    bool convertSaved(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property) {
        if (target == atoms_.targets) {
            std::vector<xcb_atom_t> offered{atoms_.targets};
            for (const auto& [savedTarget, value] : saved_) {
                offered.push_back(savedTarget);
            }
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property,
                                XCB_ATOM_ATOM, 32, static_cast<uint32_t>(offered.size()),
                                offered.data());
            return true;
        }
        const auto value = saved_.find(target);
        if (value == saved_.end()) {
            return false;
        }
        const SavedValue& saved = value->second;
        xcb_change_property(
            connection_, XCB_PROP_MODE_REPLACE, requestor, property, saved.type, saved.format,
            static_cast<uint32_t>(saved.bytes.size() / (saved.format / 8)), saved.bytes.data());
        return true;
    }

    void startSave(const xcb_selection_request_event_t& request) {
        if (pending_) {
            // One save at a time; the second requestor hears a refusal at once.
            notify(request.requestor, request.selection, request.target, noAtom, request.time);
            return;
        }
        pending_ = PendingSave{request.requestor, request.property, request.time, {}};
        saved_.clear();
        // The freedesktop protocol: a list of targets in the named property, of type ATOM, says
        // what to save; without one, the owner's TARGETS does.
        if (request.property != noAtom) {
            const std::optional<std::vector<xcb_atom_t>> listed =
                readAtoms(request.requestor, request.property, XCB_ATOM_ATOM);
            if (listed) {
                fetch(*listed);
                return;
            }
        }
        xcb_delete_property(connection_, window_, atoms_.transfer);
        xcb_convert_selection(connection_, window_, atoms_.clipboard, atoms_.targets,
                              atoms_.transfer, request.time);
    }

    // Asks the CLIPBOARD owner for the targets worth saving.
    void fetch(const std::vector<xcb_atom_t>& targets) {
        std::vector<xcb_atom_t> wanted;
        for (const xcb_atom_t target : targets) {
            // Side effects are not to be replayed, and TARGETS, MULTIPLE and TIMESTAMP describe
            // the owner's selection, not the data: a manager answers them itself.
            const xcb_atom_t skipped[] = {atoms_.targets,        atoms_.multiple,
                                          atoms_.timestamp,      atoms_.saveTargets,
                                          atoms_.deleteTarget,   atoms_.insertProperty,
                                          atoms_.insertSelection};
            if (std::find(std::begin(skipped), std::end(skipped), target) == std::end(skipped)) {
                wanted.push_back(target);
            }
        }
        if (wanted.empty()) {
            finishSave();
            return;
        }
        if (fetch_ == Fetch::OneByOne) {
            pending_->unfetched.assign(wanted.begin(), wanted.end());
            askForNextTarget();
            return;
        }
        // Each target into a property named like it, on our window, as the classic daemons do.
        std::vector<xcb_atom_t> pairs;
        for (const xcb_atom_t target : wanted) {
            xcb_delete_property(connection_, window_, target);
            pairs.insert(pairs.end(), {target, target});
        }
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atoms_.pairs,
                            atoms_.atomPair, 32, static_cast<uint32_t>(pairs.size()), pairs.data());
        xcb_convert_selection(connection_, window_, atoms_.clipboard, atoms_.multiple, atoms_.pairs,
                              pending_->time);
    }

    void askForNextTarget() {
        if (pending_->unfetched.empty()) {
            finishSave();
            return;
        }
        xcb_delete_property(connection_, window_, atoms_.transfer);
        xcb_convert_selection(connection_, window_, atoms_.clipboard, pending_->unfetched.front(),
                              atoms_.transfer, pending_->time);
    }

    void onSelectionNotify(const xcb_selection_notify_event_t& reply) {
        if (!pending_ || reply.requestor != window_ || reply.selection != atoms_.clipboard) {
            return;
        }
        if (reply.target == atoms_.targets) {
            const std::optional<std::vector<xcb_atom_t>> offered =
                reply.property == noAtom ? std::nullopt
                                         : readAtoms(window_, reply.property, XCB_ATOM_ATOM);
            if (!offered) {
                finishSave();
                return;
            }
            fetch(*offered);
        } else if (reply.target == atoms_.multiple) {
            // The owner wrote the list back with None for each pair it could not convert.
            const std::optional<std::vector<xcb_atom_t>> pairs =
                reply.property == noAtom ? std::nullopt
                                         : readAtoms(window_, reply.property, atoms_.atomPair);
            for (std::size_t i = 0; pairs && i + 1 < pairs->size(); i += 2) {
                if ((*pairs)[i + 1] != noAtom) {
                    keep((*pairs)[i], (*pairs)[i + 1]);
                }
            }
            finishSave();
        } else if (!pending_->unfetched.empty() && reply.target == pending_->unfetched.front()) {
            if (reply.property != noAtom) {
                keep(reply.target, reply.property);
            }
            pending_->unfetched.pop_front();
            askForNextTarget();
        }
    }

    // Takes the conversion to `target` from `property` of our window, unless the owner used an
    // incremental transfer, which a line of text never needs.
    void keep(xcb_atom_t target, xcb_atom_t property) {
        XcbReply<xcb_get_property_reply_t> value(
            xcb_get_property_reply(connection_,
                                   xcb_get_property(connection_, 1, window_, property,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 20),
                                   nullptr));
        if (!value || value->type == noAtom || value->type == atoms_.incr ||
            (value->format != 8 && value->format != 16 && value->format != 32)) {
            return;
        }
        saved_[target] = SavedValue{
            value->type, value->format,
            std::string(static_cast<const char*>(xcb_get_property_value(value.get())),
                        static_cast<std::size_t>(xcb_get_property_value_length(value.get())))};
    }

    // The 32-bit items of a property of `type`; nothing when it is missing or of another kind.
    std::optional<std::vector<xcb_atom_t>> readAtoms(xcb_window_t window, xcb_atom_t property,
                                                     xcb_atom_t type) {
        XcbReply<xcb_get_property_reply_t> value(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, property, type, 0, 1u << 16),
            nullptr));
        if (!value || value->type != type || value->format != 32) {
            return std::nullopt;
        }
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(value.get()));
        return std::vector<xcb_atom_t>(atoms, atoms + value->value_len);
    }

    void finishSave() {
        const PendingSave request = *pending_;
        pending_.reset();
        auto text = saved_.find(atoms_.utf8String);
        if (text == saved_.end()) {
            text = saved_.find(XCB_ATOM_STRING);
        }
        const bool savedText = text != saved_.end();
        xcb_atom_t property = noAtom;
        if (savedText) {
            property = request.property != noAtom ? request.property : atoms_.saveTargets;
            if (request.property != noAtom) {
                // ICCCM 2.6.3: a side-effect target answers with an empty property of type NULL.
                xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor,
                                    request.property, atoms_.null, 32, 0, nullptr);
            }
        }
        notify(request.requestor, atoms_.clipboardManager, atoms_.saveTargets, property,
               request.time);
        if (savedText) {
            announce("saved: " + text->second.bytes);
            // Ownership needs a current timestamp; it arrives with the PropertyNotify.
            wantsClipboard_ = true;
            requestTimestamp();
        } else {
            saved_.clear();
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
    Fetch fetch_;
    Atoms atoms_{};
    xcb_window_t root_ = noWindow;
    xcb_window_t window_ = noWindow;
    std::optional<PendingSave> pending_;
    std::map<xcb_atom_t, SavedValue> saved_;
    bool wantsClipboard_ = false;
    bool ownsClipboard_ = false;
};

} // namespace

int main(int argc, char* argv[]) {
    bool silent = false;
    Fetch fetch = Fetch::Multiple;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--silent") == 0) {
            silent = true;
        } else if (std::strcmp(argv[i], "--one-by-one") == 0) {
            fetch = Fetch::OneByOne;
        } else {
            std::fprintf(stderr, "usage: %s [--silent] [--one-by-one]\n", argv[0]);
            return 2;
        }
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "fake_clipboard_manager: cannot connect to the X server\n");
        return 1;
    }
    ClipboardManager manager(connection, silent, fetch);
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
