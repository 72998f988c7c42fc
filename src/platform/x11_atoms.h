#pragma once

#include <xcb/xcb.h>

// The atoms in which the owner of the CLIPBOARD speaks, interned once per connection.
struct SelectionAtoms {
    xcb_atom_t clipboard, clipboardManager, saveTargets, targets, multiple, atomPair, timestamp,
        utf8String, text, textPlain, textPlainUtf8;
    // A property of the owner's own window: it carries the list of targets of a SAVE_TARGETS
    // request.
    xcb_atom_t ownProperty;
};

// Interns all of them in one round trip. An atom that the server did not intern (the
// connection broke) is None.
SelectionAtoms internSelectionAtoms(xcb_connection_t* connection);
