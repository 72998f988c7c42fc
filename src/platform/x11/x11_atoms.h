#pragma once

#include "x11_deadline.h"

#include <xcb/xcb.h>

// The atoms in which the owner of the CLIPBOARD speaks, interned once per connection.
struct SelectionAtoms {
    xcb_atom_t clipboard, clipboardManager, saveTargets, targets, multiple, atomPair, timestamp,
        utf8String, text, textPlain, textPlainUtf8;
    // A property of the owner's own window: it carries the list of targets of a SAVE_TARGETS
    // request.
    xcb_atom_t ownProperty;
};

// The requests that intern them, sent together so that they cost one round trip to the server,
// with whatever else was queued before them.
struct SelectionAtomRequests {
    xcb_intern_atom_cookie_t cookies[12];
};

SelectionAtomRequests requestSelectionAtoms(xcb_connection_t* connection);

// Takes the answers into `atoms` as they arrive, by `deadline`.
XWait receiveSelectionAtoms(xcb_connection_t* connection, const SelectionAtomRequests& requests,
                            XDeadline deadline, SelectionAtoms& atoms);
