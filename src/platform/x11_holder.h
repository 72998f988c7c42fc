#pragma once

#include "x11_selection.h"

#include <xcb/xcb.h>

#include <string>

// Passes `selection`, which owns the CLIPBOARD over `connection`, on to a detached background
// process that serves it until another client takes it or the X server goes away. From then on
// only that process speaks on the connection: this one must not use it again, and lets go of it
// with letGoOfPassedOnConnection. False, with the reason in `failure`, when no process could be
// started.
bool startSelectionHolder(ClipboardSelection& selection, xcb_connection_t* connection,
                          std::string& failure);

// Closes this process's copy of a connection that was passed on, and frees what it holds,
// without ending the connection for the holder.
void letGoOfPassedOnConnection(xcb_connection_t* connection);
