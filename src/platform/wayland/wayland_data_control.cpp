#include "wayland_data_control.h"

#include "clipboard_text_types.h"
#include "posix/detached_process.h"
#include "wayland_protocol.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// The line as the source hands it over, in each of the types it offers.
struct HeldSelection {
    std::string text;
    std::optional<std::string> latin1;
    // Another client took the selection, or the seat went away: there is nothing left to serve.
    bool ended = false;
    // The offers of selections that the device announced, to be destroyed.
    std::vector<void*> offers;

    const std::string* formFor(const char* type) const {
        for (const ClipboardTextType& offered : clipboardTextTypes) {
            if (std::strcmp(type, offered.name) == 0) {
                return offered.latin1 ? (latin1 ? &*latin1 : nullptr) : &text;
            }
        }
        return nullptr;
    }
};

// Writes the requested form to the receiver's descriptor and closes it. A receiver that closes
// its end early must not end this process with SIGPIPE, in the run (where a clipboard manager
// may ask while the selection is confirmed) as in the holder.
void sendForm(const HeldSelection& held, const char* type, int descriptor) {
    const sighandler_t previous = ::signal(SIGPIPE, SIG_IGN);
    if (const std::string* form = held.formFor(type)) {
        std::size_t written = 0;
        while (written < form->size()) {
            const ssize_t wrote =
                ::write(descriptor, form->data() + written, form->size() - written);
            if (wrote < 0 && errno != EINTR) {
                break;
            }
            written += wrote > 0 ? static_cast<std::size_t>(wrote) : 0;
        }
    }
    ::close(descriptor);
    ::signal(SIGPIPE, previous);
}

// The two protocols are the same messages under two names: what differs is gathered here, for
// the publication below to be written once.
struct ExtDataControl {
    using Manager = ext_data_control_manager_v1;
    using Source = ext_data_control_source_v1;
    using Device = ext_data_control_device_v1;
    using Offer = ext_data_control_offer_v1;
    static const wl_interface* managerInterface() { return &ext_data_control_manager_v1_interface; }
    static Source* createSource(Manager* manager) {
        return ext_data_control_manager_v1_create_data_source(manager);
    }
    static Device* getDevice(Manager* manager, wl_seat* seat) {
        return ext_data_control_manager_v1_get_data_device(manager, seat);
    }
    static void offer(Source* source, const char* type) {
        ext_data_control_source_v1_offer(source, type);
    }
    static void setSelection(Device* device, Source* source) {
        ext_data_control_device_v1_set_selection(device, source);
    }
    static void destroyOffer(Offer* offer) { ext_data_control_offer_v1_destroy(offer); }
    using SourceListener = ext_data_control_source_v1_listener;
    using DeviceListener = ext_data_control_device_v1_listener;
    static void listen(Source* source, const SourceListener* listener, void* data) {
        ext_data_control_source_v1_add_listener(source, listener, data);
    }
    static void listen(Device* device, const DeviceListener* listener, void* data) {
        ext_data_control_device_v1_add_listener(device, listener, data);
    }
};

struct WlrDataControl {
    using Manager = zwlr_data_control_manager_v1;
    using Source = zwlr_data_control_source_v1;
    using Device = zwlr_data_control_device_v1;
    using Offer = zwlr_data_control_offer_v1;
    static const wl_interface* managerInterface() {
        return &zwlr_data_control_manager_v1_interface;
    }
    static Source* createSource(Manager* manager) {
        return zwlr_data_control_manager_v1_create_data_source(manager);
    }
    static Device* getDevice(Manager* manager, wl_seat* seat) {
        return zwlr_data_control_manager_v1_get_data_device(manager, seat);
    }
    static void offer(Source* source, const char* type) {
        zwlr_data_control_source_v1_offer(source, type);
    }
    static void setSelection(Device* device, Source* source) {
        zwlr_data_control_device_v1_set_selection(device, source);
    }
    static void destroyOffer(Offer* offer) { zwlr_data_control_offer_v1_destroy(offer); }
    using SourceListener = zwlr_data_control_source_v1_listener;
    using DeviceListener = zwlr_data_control_device_v1_listener;
    static void listen(Source* source, const SourceListener* listener, void* data) {
        zwlr_data_control_source_v1_add_listener(source, listener, data);
    }
    static void listen(Device* device, const DeviceListener* listener, void* data) {
        zwlr_data_control_device_v1_add_listener(device, listener, data);
    }
};

template <typename Protocol> struct Listeners {
    using Source = typename Protocol::Source;
    using Device = typename Protocol::Device;
    using Offer = typename Protocol::Offer;

    static void send(void* data, Source*, const char* type, int32_t descriptor) {
        sendForm(*static_cast<HeldSelection*>(data), type, descriptor);
    }
    static void cancelled(void* data, Source*) { static_cast<HeldSelection*>(data)->ended = true; }

    // The device tells of every selection, the one it replaces among them; their offers are
    // of no use here. They are destroyed once the event that brought them has been handled:
    // destroyed within it, libwayland 1.21 never frees them.
    static void dataOffer(void* data, Device*, Offer* offer) {
        static_cast<HeldSelection*>(data)->offers.push_back(offer);
    }
    static void selection(void*, Device*, Offer*) {}
    static void finished(void* data, Device*) { static_cast<HeldSelection*>(data)->ended = true; }

    static constexpr typename Protocol::SourceListener source = {send, cancelled};
    static constexpr
        typename Protocol::DeviceListener device = {dataOffer, selection, finished, selection};
};

// The line that this process publishes; it must outlive the connection's listeners.
HeldSelection held;

template <typename Protocol> void destroyAnnouncedOffers() {
    for (void* offer : held.offers) {
        Protocol::destroyOffer(static_cast<typename Protocol::Offer*>(offer));
    }
    held.offers.clear();
}

// Sets the selection and confirms it with the compositor; then forks the holder. Returns in the
// run's process only.
template <typename Protocol>
bool setSelectionAndHandOver(const WaylandCompositor& compositor,
                             typename Protocol::Manager* control, typename Protocol::Source* source,
                             WaylandDeadline deadline, std::string& failure) {
    const WaylandClient& client = *compositor.client;
    wl_display* display = compositor.display.get();
    Protocol::listen(source, &Listeners<Protocol>::source, &held);
    // The types are offered as they are: the line is always text, never guessed from it.
    for (const ClipboardTextType& type : clipboardTextTypes) {
        if (!type.latin1 || held.latin1) {
            Protocol::offer(source, type.name);
        }
    }
    typename Protocol::Device* device = Protocol::getDevice(control, compositor.seats.front());
    Protocol::listen(device, &Listeners<Protocol>::device, &held);
    Protocol::setSelection(device, source);
    // Once the compositor has answered what came before, the selection is ours.
    const bool confirmed = roundtripBy(client, display, deadline, failure);
    destroyAnnouncedOffers<Protocol>();
    // A newer text that replaced ours at once leaves nothing to keep.
    if (confirmed && !held.ended) {
        // One fork, and no wait beyond the holder's leaving the caller's session: the
        // foreground leaves at once, so the holder is handed to init (or the caller's
        // subreaper) and is never a child of the caller.
        const pid_t holder = startDetachedHolder(client.displayGetFd(display));
        if (holder == 0) {
            while (!held.ended && client.displayDispatch(display) >= 0) {
                destroyAnnouncedOffers<Protocol>();
            }
            // No clean-up: the compositor drops our objects with the connection.
            _exit(0);
        }
        if (holder < 0) {
            failure = std::string("cannot start the clipboard holder: ") + std::strerror(errno);
            client.destroy(device);
            return false;
        }
    }
    // Freed on this side only: a proxy that is not destroyed by a request of the protocol
    // sends nothing, so the holder's objects stay as they are.
    client.destroy(device);
    return confirmed;
}

template <typename Protocol>
bool publishWith(WaylandCompositor& compositor, const AnnouncedGlobal& manager,
                 const std::string& text, WaylandDeadline deadline, std::string& failure) {
    const WaylandClient& client = *compositor.client;
    held = HeldSelection{text, latin1Form(text), false, {}};
    // Version 1 has all that setting the clipboard needs.
    auto* control = reinterpret_cast<typename Protocol::Manager*>(
        client.bind(compositor.registry, manager.name, Protocol::managerInterface(), 1));
    typename Protocol::Source* source = Protocol::createSource(control);
    const bool published =
        setSelectionAndHandOver<Protocol>(compositor, control, source, deadline, failure);
    client.destroy(source);
    client.destroy(control);
    // This process closes its copy of the connection, which the holder keeps open.
    return published;
}

} // namespace

DataControlProtocol chosenDataControl(const WaylandCompositor& compositor) {
    return compositor.extDataControl ? DataControlProtocol::ext : DataControlProtocol::wlr;
}

bool publishThroughDataControl(WaylandCompositor& compositor, const std::string& text,
                               WaylandDeadline deadline, std::string& failure) {
    if (compositor.seats.empty()) {
        failure = "the Wayland compositor has no seat to set the clipboard of";
        return false;
    }
    if (chosenDataControl(compositor) == DataControlProtocol::ext) {
        return publishWith<ExtDataControl>(compositor, *compositor.extDataControl, text, deadline,
                                           failure);
    }
    return publishWith<WlrDataControl>(compositor, *compositor.wlrDataControl, text, deadline,
                                       failure);
}
