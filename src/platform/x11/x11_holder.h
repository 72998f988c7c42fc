#pragma once

#include "x11_selection.h"

#include <xcb/xcb.h>

#include <string>

// Passes `selection`, which owns the CLIPBOARD over `connection`, on to a detached background
// process. When a clipboard manager runs, that process asks it to save the text; it serves the
// selection until another client takes it, the manager confirms the save, or the X server goes
// away, so a manager that refuses or never answers leaves the text pasteable. From then on
// only that process speaks on the connection: this one must not use it again, and lets go of it
// with letGoOfPassedOnConnection. False, with the reason in `failure`, when no process could be
// started.
bool startSelectionHolder(ClipboardSelection& selection, xcb_connection_t* connection,
                          std::string& failure);

// Closes this process's copy of a connection that was passed on, and frees what it holds,
// without ending the connection for the holder.
void letGoOfPassedOnConnection(xcb_connection_t* connection);
