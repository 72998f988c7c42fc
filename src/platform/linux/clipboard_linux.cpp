// The clipboard layer on Linux. Opening picks the way to the user's clipboard: in a Wayland
// session whose compositor offers a data-control protocol (sway and other wlroots compositors,
// KWin), that protocol, spoken here through libwayland-client; otherwise the X server named by
// DISPLAY, or the wl-copy program of wl-clipboard. Setting the text keeps it; closing publishes
// it.
//
// Without data-control (GNOME, Weston), a Wayland client sets the clipboard only with keyboard
// focus: wl-copy then opens a window and waits for focus, which takes focus from the user's
// window, fails without a keyboard, and never comes while GNOME Shell's overview is open. There
// the X selection of Xwayland, which needs no focus and which the compositor hands on to
// Wayland clients, is the better way when DISPLAY names it.
//
// Should that X server fail the run there, above all an Xwayland that has stalled while the
// compositor goes on (X programs are then frozen, Wayland ones are not), wl-copy still gets its
// turn when the seat has a keyboard: the line then reaches the Wayland programs, and GNOME hands
// it to X programs once Xwayland goes on. A run may so take the Wayland budget, the X budget
// and wl-copy's limit, 5 s in all.
#include "clipboard_platform.h"

#include "pending_clipboard_text.h"
#include "posix/copy_command.h"
#include "wayland/wayland_data_control.h"
#include "wayland/wayland_globals.h"
#include "x11/x11_clipboard.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

const std::string waylandCopyProgram = "wl-copy";

// A user who pressed a key waits this long at most for wl-copy. It returns in well under a
// tenth of a second once it may set the clipboard; a compositor that has given no focus by
// then will not give it soon.
constexpr std::chrono::milliseconds waylandCopyLimit{2000};
enum class Route { none, waylandDataControl, wayland, waylandFocus, x11 };

struct LinuxClipboard {
    Route route = Route::none;
    std::unique_ptr<WaylandCompositor> compositor;
    WaylandDeadline waylandDeadline;
    X11Clipboard x11;
    // In a Wayland session whose compositor can give wl-copy focus: the way on when the X
    // server fails, and why it did.
    bool waylandFocusAfterX11 = false;
    std::string x11Failure;
    PendingClipboardText pendingText;
    std::string failureReason;
};

LinuxClipboard clipboard;

bool environmentNames(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

bool publish(const std::string& text) {
    if (clipboard.route == Route::waylandDataControl) {
        return publishThroughDataControl(*clipboard.compositor, text, clipboard.waylandDeadline,
                                         clipboard.failureReason);
    }
    if (clipboard.route == Route::x11) {
        if (clipboard.x11.publish(text, clipboard.x11Failure)) {
            return true;
        }
        if (!clipboard.waylandFocusAfterX11) {
            clipboard.failureReason = clipboard.x11Failure;
            return false;
        }
        clipboard.route = Route::waylandFocus;
    }
    // The line as an argument: from its standard input, wl-copy would first copy the text into
    // a file through cat, which takes longer than all the rest of a run.
    const ProgramEnd end = runCopyCommand({waylandCopyProgram, "--type", "text/plain", "--", text},
                                          std::nullopt, waylandCopyLimit, clipboard.failureReason);
    if (end == ProgramEnd::timedOut && clipboard.route == Route::waylandFocus) {
        clipboard.failureReason = "the compositor gave wl-copy no keyboard focus within " +
                                  secondsText(waylandCopyLimit) +
                                  " (it offers no data-control protocol)";
    }
    if (end != ProgramEnd::succeeded && clipboard.route == Route::waylandFocus) {
        clipboard.failureReason += ", and " + clipboard.x11Failure;
    }
    return end == ProgramEnd::succeeded;
}

// The way to the clipboard where the compositor answered but offers no data-control protocol:
// the X server, else wl-copy with its focus window; false with the reason when there is none.
bool chooseRouteWithoutDataControl(const WaylandGlobals& globals) {
    const bool wlCopyInstalled = programInstalled(waylandCopyProgram);
    clipboard.waylandFocusAfterX11 = wlCopyInstalled && globals.keyboard;
    if (clipboard.x11.connect(clipboard.x11Failure)) {
        clipboard.route = Route::x11;
        return true;
    }
    if (!wlCopyInstalled) {
        clipboard.failureReason = "the Wayland compositor offers no data-control protocol, " +
                                  waylandCopyProgram + " is not installed and " +
                                  clipboard.x11Failure;
        return false;
    }
    if (!globals.keyboard) {
        clipboard.failureReason =
            std::string("the Wayland compositor offers no data-control protocol, ") +
            (globals.seat ? "its seat has no keyboard" : "it has no seat") +
            " to give wl-copy focus with, and " + clipboard.x11Failure;
        return false;
    }
    clipboard.route = Route::waylandFocus;
    return true;
}

// The way to the clipboard in a Wayland session; false with the reason when there is none.
// nullopt when the compositor cannot be asked here (libwayland-client is not installed), for
// the routes of a system without it.
std::optional<bool> chooseWaylandRoute() {
    // A connection handed over in WAYLAND_SOCKET serves one client only: wl-copy's.
    if (environmentNames("WAYLAND_SOCKET") && programInstalled(waylandCopyProgram)) {
        clipboard.route = Route::wayland;
        return true;
    }
    clipboard.waylandDeadline = std::chrono::steady_clock::now() + waylandBudget;
    clipboard.compositor = std::make_unique<WaylandCompositor>();
    std::string failure;
    switch (probeWaylandCompositor(*clipboard.compositor, clipboard.waylandDeadline, failure)) {
    case WaylandProbe::noLibrary:
        clipboard.compositor.reset();
        return std::nullopt;
    case WaylandProbe::unreachable:
        clipboard.compositor.reset();
        clipboard.failureReason = failure;
        return false;
    case WaylandProbe::answered:
        break;
    }
    if (clipboard.compositor->globals.dataControl) {
        clipboard.route = Route::waylandDataControl;
        return true;
    }
    const WaylandGlobals globals = clipboard.compositor->globals;
    clipboard.compositor.reset();
    return chooseRouteWithoutDataControl(globals);
}

} // namespace

namespace platform {

bool openClipboard() {
    clipboard.failureReason.clear();
    clipboard.x11Failure.clear();
    clipboard.waylandFocusAfterX11 = false;
    clipboard.route = Route::none;
    const bool waylandSession = environmentNames("WAYLAND_DISPLAY");
    if (waylandSession) {
        if (const std::optional<bool> chosen = chooseWaylandRoute()) {
            return *chosen;
        }
        if (programInstalled(waylandCopyProgram)) {
            clipboard.route = Route::wayland;
            return true;
        }
    }
    if (!clipboard.x11.connect(clipboard.failureReason)) {
        if (waylandSession) {
            clipboard.failureReason =
                waylandCopyProgram + " is not installed and " + clipboard.failureReason;
        }
        return false;
    }
    clipboard.route = Route::x11;
    return true;
}

bool emptyClipboard() {
    clipboard.pendingText.discard();
    return true;
}

bool setClipboardText(ClipboardBlock block) {
    clipboard.pendingText.take(block);
    return true;
}

// The clipboard's text is UTF-8 on both routes, which serves programs that read Unicode.
bool setClipboardUnicodeText(const char*) {
    return true;
}

bool closeClipboard() {
    bool published = true;
    if (clipboard.route != Route::none && clipboard.pendingText.text() != nullptr) {
        published = publish(clipboard.pendingText.text());
    }
    clipboard.pendingText.discard();
    clipboard.x11.disconnect();
    clipboard.compositor.reset();
    clipboard.route = Route::none;
    return published;
}

const char* clipboardLineEnd() {
    return "\n";
}

const char* clipboardFailureReason() {
    return clipboard.failureReason.c_str();
}

} // namespace platform
