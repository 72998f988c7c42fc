#include "x_clipboard.h"

#include "process.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace testsupport {
namespace {

// Generous: xclip waits for the owner's answer, and the owner may be busy with another
// conversion; a healthy owner answers in milliseconds.
constexpr auto xclipLimit = std::chrono::seconds(10);
constexpr auto seedLimit = std::chrono::seconds(10);

ClipboardRead runXclipOutput(const EnvironmentChanges& client, std::vector<std::string> extra) {
    std::vector<std::string> argv{"xclip", "-o", "-selection", "clipboard"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    RunOptions options;
    options.environment = client;
    options.timeout = xclipLimit;
    const RunResult result = runProcess(argv, options);
    if (result.timedOut) {
        std::string display;
        for (const std::string& change : client) {
            display = change.rfind("DISPLAY=", 0) == 0 ? change.substr(8) : display;
        }
        throw std::runtime_error("xclip -o hung on " + display);
    }
    return {result.exited ? result.exitStatus : 128 + result.signal, result.out};
}

struct ConnectionCloser {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

} // namespace

std::ostream& operator<<(std::ostream& stream, const ClipboardRead& read) {
    return stream << "{status " << read.status << ", text \"" << read.text << "\"}";
}

ClipboardRead readClipboard(const std::string& display) {
    return runXclipOutput({"DISPLAY=" + display}, {});
}

ClipboardRead readClipboardAs(const EnvironmentChanges& client) {
    return runXclipOutput(client, {});
}

ClipboardRead readClipboardTarget(const std::string& display, const std::string& target) {
    return runXclipOutput({"DISPLAY=" + display}, {"-t", target});
}

void seedClipboard(const std::string& display, const std::string& text) {
    seedClipboardAs({"DISPLAY=" + display}, text);
}

void seedClipboardAs(const EnvironmentChanges& client, const std::string& text) {
    std::string display;
    for (const std::string& change : client) {
        display = change.rfind("DISPLAY=", 0) == 0 ? change.substr(8) : display;
    }
    RunOptions options;
    options.environment = client;
    options.input = text;
    // xclip forks a child that owns the selection and inherits the output descriptors: pipes
    // would stay open for as long as it serves.
    options.output = OutputMode::Discard;
    options.timeout = xclipLimit;
    const RunResult result = runProcess({"xclip", "-i", "-selection", "clipboard"}, options);
    if (!result.exited || result.exitStatus != 0) {
        std::ostringstream message;
        message << "xclip -i failed on " << display << ": " << result;
        throw std::runtime_error(message.str());
    }
    // The background child takes the selection on its own schedule.
    const bool seeded = waitUntil(
        [&] {
            return readClipboardAs(client) == ClipboardRead{0, text};
        },
        seedLimit);
    if (!seeded) {
        throw std::runtime_error("the clipboard on " + display + " never showed the seed text");
    }
}

xcb_window_t selectionOwner(const std::string& display, const std::string& selection) {
    std::unique_ptr<xcb_connection_t, ConnectionCloser> connection(
        xcb_connect(display.c_str(), nullptr));
    if (xcb_connection_has_error(connection.get())) {
        throw std::runtime_error("cannot connect to the X server " + display);
    }
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection.get(),
        xcb_intern_atom(connection.get(), 0, static_cast<uint16_t>(selection.size()),
                        selection.c_str()),
        nullptr);
    if (atom == nullptr) {
        throw std::runtime_error("cannot intern " + selection + " on " + display);
    }
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection.get(), xcb_get_selection_owner(connection.get(), atom->atom), nullptr);
    std::free(atom);
    const xcb_window_t window = owner != nullptr ? owner->owner : xcb_window_t{XCB_WINDOW_NONE};
    std::free(owner);
    return window;
}

} // namespace testsupport
