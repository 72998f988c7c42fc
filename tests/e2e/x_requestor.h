#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// A property of a window as it is stored; type None when there is no such property.
struct PropertyValue {
    xcb_atom_t type = XCB_ATOM_NONE;
    uint8_t format = 0;
    std::string data;
};

// What came back for one conversion request.
struct ConversionAnswer {
    bool notified = false;               // a SelectionNotify arrived in time
    xcb_atom_t property = XCB_ATOM_NONE; // its property: None means refused
    xcb_atom_t type = XCB_ATOM_NONE;     // the type of the stored property, if any
    uint8_t format = 0;                  // its format (8, 16 or 32), if any
    std::string data;                    // the stored property's bytes, if any
};

// A bare X client for asking the CLIPBOARD owner what careless, obsolete or vanished clients
// ask, which ordinary tools such as xclip never send.
class RawRequestor {
public:
    explicit RawRequestor(const std::string& display);
    ~RawRequestor();
    RawRequestor(const RawRequestor&) = delete;
    RawRequestor& operator=(const RawRequestor&) = delete;

    xcb_atom_t atom(const std::string& name);

    // The bytes of a list of 32-bit atoms as a property of format 32 holds them; an empty name
    // stands for None.
    std::string atomList(const std::vector<std::string>& names);

    // Sets or reads a property of our window, such as the list of pairs of a MULTIPLE request
    // or what the owner stored for one of them. `data` holds whole items of `format` bits.
    void setProperty(const std::string& name, const std::string& type, uint8_t format,
                     const std::string& data);
    PropertyValue property(const std::string& name);

    // ConvertSelection of the CLIPBOARD to `target`, into `property` on our window or, without
    // one, with the property None as clients older than ICCCM 2.0 do, stamped with `time`.
    // Waits for the answer.
    ConversionAnswer convert(const std::string& target, const std::optional<std::string>& property,
                             xcb_timestamp_t time = XCB_CURRENT_TIME);

    // A SelectionRequest for `selection` sent straight to the CLIPBOARD owner, as if the server
    // had routed it there, with our window as the requestor. Waits for the answer.
    ConversionAnswer askClipboardOwner(const std::string& selection, const std::string& target,
                                       const std::string& property);

    // A ConvertSelection from a window that is destroyed right behind the request, before the
    // owner can store anything on it. With `pairs`, the window carries them as the ATOM_PAIR
    // list of a MULTIPLE request.
    void convertFromVanishingWindow(const std::string& target,
                                    const std::vector<std::string>& pairs = {});

    // A SelectionRequest sent straight to the CLIPBOARD owner, naming a requestor window that
    // never existed.
    void requestForMissingWindow(const std::string& target);

private:
    xcb_window_t clipboardOwner();
    void sendToClipboardOwner(xcb_window_t requestor, xcb_atom_t selection, xcb_atom_t target,
                              xcb_atom_t property);
    ConversionAnswer awaitAnswer();

    xcb_connection_t* connection_;
    xcb_window_t window_;
};

} // namespace testsupport
