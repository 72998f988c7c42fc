#pragma once

#include <optional>
#include <string>

// The types in which the clipboard's line is offered to other programs, the same on X11 (as
// selection targets) and on Wayland (as MIME types): the names that programs of either kind
// ask for. The line is UTF-8 in all of them but STRING, which ICCCM defines as ISO Latin-1.
namespace clipboardTextType {
inline constexpr char utf8String[] = "UTF8_STRING";
inline constexpr char latin1String[] = "STRING";
inline constexpr char text[] = "TEXT";
inline constexpr char plain[] = "text/plain";
inline constexpr char plainUtf8[] = "text/plain;charset=utf-8";
} // namespace clipboardTextType

struct ClipboardTextType {
    const char* name;
    bool latin1;
};

// Every text type, in the order they are offered.
inline constexpr ClipboardTextType clipboardTextTypes[] = {
    {clipboardTextType::utf8String, false}, {clipboardTextType::latin1String, true},
    {clipboardTextType::text, false},       {clipboardTextType::plain, false},
    {clipboardTextType::plainUtf8, false},
};

// The UTF-8 `text` as ISO Latin-1, for the STRING type: its letters up to U+00FF become one
// byte each, and a line with any other letter has no Latin-1 form. Bytes that are no UTF-8 at
// all most likely came from a camera that wrote Latin-1 into its Exif text; they pass as they
// are.
std::optional<std::string> latin1Form(const std::string& text);
