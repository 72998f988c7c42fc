#include "x11_atoms.h"

#include "clipboard_text_types.h"

#include <cstring>
#include <iterator>

namespace {

const struct {
    xcb_atom_t SelectionAtoms::*atom;
    const char* name;
} atomNames[] = {
    {&SelectionAtoms::clipboard, "CLIPBOARD"},
    {&SelectionAtoms::clipboardManager, "CLIPBOARD_MANAGER"},
    {&SelectionAtoms::saveTargets, "SAVE_TARGETS"},
    {&SelectionAtoms::targets, "TARGETS"},
    {&SelectionAtoms::multiple, "MULTIPLE"},
    {&SelectionAtoms::atomPair, "ATOM_PAIR"},
    {&SelectionAtoms::timestamp, "TIMESTAMP"},
    {&SelectionAtoms::utf8String, clipboardTextType::utf8String},
    {&SelectionAtoms::text, clipboardTextType::text},
    {&SelectionAtoms::textPlain, clipboardTextType::plain},
    {&SelectionAtoms::textPlainUtf8, clipboardTextType::plainUtf8},
    {&SelectionAtoms::ownProperty, "_SHOTNOTE_SAVE_TARGETS"},
};
static_assert(std::size(atomNames) == std::size(SelectionAtomRequests{}.cookies));

} // namespace

SelectionAtomRequests requestSelectionAtoms(xcb_connection_t* connection) {
    SelectionAtomRequests requests{};
    for (std::size_t i = 0; i < std::size(atomNames); ++i) {
        requests.cookies[i] =
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(atomNames[i].name)),
                            atomNames[i].name);
    }
    return requests;
}

XWait receiveSelectionAtoms(xcb_connection_t* connection, const SelectionAtomRequests& requests,
                            XDeadline deadline, SelectionAtoms& atoms) {
    for (std::size_t i = 0; i < std::size(atomNames); ++i) {
        XcbReply<xcb_intern_atom_reply_t> reply;
        const XWait wait = awaitReplyBy(connection, requests.cookies[i], deadline, reply);
        if (wait != XWait::answered) {
            return wait;
        }
        atoms.*atomNames[i].atom = reply->atom;
    }
    return XWait::answered;
}
