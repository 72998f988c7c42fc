#include "x11_atoms.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

SelectionAtoms internSelectionAtoms(xcb_connection_t* connection) {
    SelectionAtoms atoms{};
    const struct {
        xcb_atom_t* atom;
        const char* name;
    } names[] = {
        {&atoms.clipboard, "CLIPBOARD"},
        {&atoms.clipboardManager, "CLIPBOARD_MANAGER"},
        {&atoms.saveTargets, "SAVE_TARGETS"},
        {&atoms.targets, "TARGETS"},
        {&atoms.multiple, "MULTIPLE"},
        {&atoms.atomPair, "ATOM_PAIR"},
        {&atoms.timestamp, "TIMESTAMP"},
        {&atoms.utf8String, "UTF8_STRING"},
        {&atoms.text, "TEXT"},
        {&atoms.textPlain, "text/plain"},
        {&atoms.textPlainUtf8, "text/plain;charset=utf-8"},
        {&atoms.ownProperty, "_SHOTNOTE_SAVE_TARGETS"},
    };
    // Every request goes out before the first reply is awaited, so that all of them cost one
    // round trip to the server together, with whatever else was queued before them.
    xcb_intern_atom_cookie_t cookies[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i) {
        cookies[i] = xcb_intern_atom(
            connection, 0, static_cast<uint16_t>(std::strlen(names[i].name)), names[i].name);
    }
    for (std::size_t i = 0; i < std::size(names); ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        *names[i].atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
    }
    return atoms;
}
