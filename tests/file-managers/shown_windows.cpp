// Lists the windows shown at the top level of the X server that DISPLAY names, one per line:
// "id x y width height pid", where pid is 0 for a window that does not name its process
// (_NET_WM_PID). A window that goes away while it is looked at, such as a menu that closes, is
// left out; with Xlib's default handling of errors, such a window would end the program instead.
#include "platform/x11/xcb_reply.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Requests {
    xcb_window_t window;
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_get_property_cookie_t pid;
};

} // namespace

int main() {
    int screen_number = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "shown_windows: cannot open the display\n");
        xcb_disconnect(connection);
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen_number; ++i) {
        xcb_screen_next(&screens);
    }
    const char pid_name[] = "_NET_WM_PID";
    XcbReply<xcb_intern_atom_reply_t> pid_atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(pid_name), pid_name), nullptr));
    XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, screens.data->root), nullptr));
    if (!pid_atom || !tree) {
        std::fprintf(stderr, "shown_windows: the X server did not answer\n");
        xcb_disconnect(connection);
        return 1;
    }

    // Every request is sent before any answer is read: one round trip for all the windows.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    std::vector<Requests> requests;
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        requests.push_back({children[i], xcb_get_window_attributes(connection, children[i]),
                            xcb_get_geometry(connection, children[i]),
                            xcb_get_property(connection, 0, children[i], pid_atom->atom,
                                             XCB_ATOM_CARDINAL, 0, 1)});
    }
    for (const Requests& request : requests) {
        // A window that is gone answers with an error, which leaves the reply empty.
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection, request.attributes, nullptr));
        XcbReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection, request.geometry, nullptr));
        XcbReply<xcb_get_property_reply_t> pid(
            xcb_get_property_reply(connection, request.pid, nullptr));
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
            continue;
        }
        std::uint32_t process = 0;
        if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) == 4) {
            std::memcpy(&process, xcb_get_property_value(pid.get()), sizeof process);
        }
        std::printf("%u %d %d %u %u %u\n", request.window, geometry->x, geometry->y,
                    geometry->width, geometry->height, process);
    }
    xcb_disconnect(connection);
    return 0;
}
