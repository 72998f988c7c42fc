#include "x11_conversions.h"

#include "clipboard_text_types.h"

#include <cstdint>
#include <cstdlib>

namespace {

// A requestor asks for each of the few targets we offer once, or a few times over: a longer
// list of pairs is refused unread rather than worked through.
constexpr uint32_t pairLimit = 64;

} // namespace

TextConversions::TextConversions(xcb_connection_t* connection, const SelectionAtoms& atoms,
                                 std::string text)
    : connection_(connection), atoms_(atoms), text_(std::move(text)), latin1_(latin1Form(text_)) {}

std::vector<xcb_atom_t> TextConversions::offeredTargets() const {
    std::vector<xcb_atom_t> offered{atoms_.targets, atoms_.multiple, atoms_.timestamp};
    const std::vector<xcb_atom_t> text = textTargets();
    offered.insert(offered.end(), text.begin(), text.end());
    return offered;
}

std::vector<xcb_atom_t> TextConversions::textTargets() const {
    std::vector<xcb_atom_t> targets{atoms_.utf8String};
    if (latin1_) {
        targets.push_back(XCB_ATOM_STRING);
    }
    targets.insert(targets.end(), {atoms_.text, atoms_.textPlain, atoms_.textPlainUtf8});
    return targets;
}

bool TextConversions::store(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property,
                            xcb_timestamp_t ownedSince) {
    if (target == atoms_.targets) {
        const std::vector<xcb_atom_t> offered = offeredTargets();
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM,
                            32, static_cast<uint32_t>(offered.size()), offered.data());
        return true;
    }
    if (target == atoms_.timestamp) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property,
                            XCB_ATOM_INTEGER, 32, 1, &ownedSince);
        return true;
    }
    if (target == XCB_ATOM_STRING) {
        if (!latin1_) {
            return false;
        }
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property,
                            XCB_ATOM_STRING, 8, static_cast<uint32_t>(latin1_->size()),
                            latin1_->data());
        return true;
    }
    if (target == atoms_.utf8String || target == atoms_.text || target == atoms_.textPlain ||
        target == atoms_.textPlainUtf8) {
        // TEXT asks the owner to pick an encoding; the text is handed over as UTF-8.
        const xcb_atom_t type = target == atoms_.text ? atoms_.utf8String : target;
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, type, 8,
                            static_cast<uint32_t>(text_.size()), text_.data());
        return true;
    }
    return false;
}

bool TextConversions::storeMultiple(xcb_window_t requestor, xcb_atom_t property,
                                    xcb_timestamp_t ownedSince) {
    // Only as much of the list is read as the limit allows; what is left unread tells a list
    // that is too long.
    xcb_generic_error_t* error = nullptr;
    XcbReply<xcb_get_property_reply_t> list(
        xcb_get_property_reply(connection_,
                               xcb_get_property(connection_, 0, requestor, property,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 2 * pairLimit),
                               &error));
    std::free(error); // a requestor window that is gone: nothing can be stored on it
    // ICCCM types the list ATOM_PAIR; the X Toolkit Intrinsics type it with the property's
    // own name. Either way it holds 32-bit atoms, two to a pair.
    if (!list || list->format != 32 || (list->type != atoms_.atomPair && list->type != property) ||
        list->bytes_after != 0 || list->value_len == 0 || list->value_len % 2 != 0) {
        return false;
    }
    const auto* listed = static_cast<const xcb_atom_t*>(xcb_get_property_value(list.get()));
    std::vector<xcb_atom_t> pairs(listed, listed + list->value_len);

    for (std::size_t i = 0; i < pairs.size(); i += 2) {
        const xcb_atom_t target = pairs[i];
        const xcb_atom_t pairProperty = pairs[i + 1];
        // A pair needs a property of its own (ICCCM: None is not valid there), and one that
        // the written-back list would not overwrite; MULTIPLE within MULTIPLE is not offered.
        const bool converted = pairProperty != XCB_ATOM_NONE && pairProperty != property &&
                               target != atoms_.multiple &&
                               store(requestor, target, pairProperty, ownedSince);
        if (!converted) {
            pairs[i + 1] = XCB_ATOM_NONE;
        }
    }
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, list->type, 32,
                        static_cast<uint32_t>(pairs.size()), pairs.data());
    return true;
}
