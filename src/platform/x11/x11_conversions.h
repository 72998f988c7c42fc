#pragma once

#include "x11_atoms.h"

#include <xcb/xcb.h>

#include <optional>
#include <string>
#include <vector>

// The forms in which the owner of the CLIPBOARD hands one line of text to a requestor, after
// ICCCM section 2.6: the targets every owner supports (TARGETS, MULTIPLE, TIMESTAMP) and the
// text targets. Each conversion is stored in a property of the requestor's window; the owner
// then confirms it with a SelectionNotify.
class TextConversions {
public:
    // The atoms are read when a conversion is asked for, so they may be interned after this.
    TextConversions(xcb_connection_t* connection, const SelectionAtoms& atoms, std::string text);

    // The targets that a conversion succeeds for, as TARGETS lists them.
    std::vector<xcb_atom_t> offeredTargets() const;
    // The targets that carry the text itself: what a clipboard manager should save.
    std::vector<xcb_atom_t> textTargets() const;

    // Stores the text converted to `target` in `property` of `requestor`; false when the
    // target is not offered. TIMESTAMP answers `ownedSince`, the time the selection was taken.
    bool store(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property,
               xcb_timestamp_t ownedSince);

    // Answers MULTIPLE: `property` of `requestor` lists (target, property) pairs, each
    // converted in order as a request of its own would be. A pair that cannot be converted
    // gets None in place of its property, and the list is written back. False, with nothing
    // stored, when the list is missing or malformed or the requestor's window is gone.
    bool storeMultiple(xcb_window_t requestor, xcb_atom_t property, xcb_timestamp_t ownedSince);

private:
    xcb_connection_t* connection_;
    const SelectionAtoms& atoms_;
    std::string text_;
    // The text for the STRING target; none when the text has letters beyond Latin-1.
    std::optional<std::string> latin1_;
};
