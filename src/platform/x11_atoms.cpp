#include "x11_atoms.h"

#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

} // namespace

SelectionAtoms internSelectionAtoms(xcb_connection_t* connection) {
    SelectionAtoms atoms{};
    atoms.clipboard = internAtom(connection, "CLIPBOARD");
    atoms.clipboardManager = internAtom(connection, "CLIPBOARD_MANAGER");
    atoms.saveTargets = internAtom(connection, "SAVE_TARGETS");
    atoms.targets = internAtom(connection, "TARGETS");
    atoms.multiple = internAtom(connection, "MULTIPLE");
    atoms.atomPair = internAtom(connection, "ATOM_PAIR");
    atoms.timestamp = internAtom(connection, "TIMESTAMP");
    atoms.utf8String = internAtom(connection, "UTF8_STRING");
    atoms.text = internAtom(connection, "TEXT");
    atoms.textPlain = internAtom(connection, "text/plain");
    atoms.textPlainUtf8 = internAtom(connection, "text/plain;charset=utf-8");
    atoms.ownProperty = internAtom(connection, "_SHOTNOTE_SAVE_TARGETS");
    return atoms;
}
