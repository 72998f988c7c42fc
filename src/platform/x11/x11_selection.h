#pragma once

#include "x11_atoms.h"
#include "x11_conversions.h"
#include "x11_deadline.h"

#include <xcb/xcb.h>

#include <string>

// Owns the CLIPBOARD selection of an X server on behalf of a text, the ICCCM way: the owner is
// an unmapped window of ours, ownership is taken with a real server timestamp, and requests
// from the time of our ownership are answered with the conversions of the text.
class ClipboardSelection {
public:
    // Uses the connection, which must outlive the selection: creates the owner window, asks
    // for a server timestamp and interns the atoms, all in one round trip whose answers
    // acquire() awaits.
    ClipboardSelection(xcb_connection_t* connection, std::string text);
    ~ClipboardSelection();
    ClipboardSelection(const ClipboardSelection&) = delete;
    ClipboardSelection& operator=(const ClipboardSelection&) = delete;

    // Takes the CLIPBOARD and confirms it, and learns in the same round trip whether a
    // clipboard manager runs, all by `deadline`; XWait::failed when the connection broke down.
    // Another client that took the CLIPBOARD at the same moment and is ranked after us by the
    // server leaves us superseded: our text was placed and has already been replaced.
    XWait acquire(XDeadline deadline);
    bool superseded() const { return superseded_; }
    bool clipboardManagerRunning() const { return clipboardManagerRunning_; }

    // Asks the clipboard manager to save the text (freedesktop SAVE_TARGETS) and returns at
    // once: the manager's fetches and its answer arrive while the selection is served.
    void askClipboardManagerToSave();

    // Answers requests until the text no longer needs us: another client, the clipboard manager
    // among them, has taken the CLIPBOARD, the manager has confirmed that it saved the text, or
    // the connection has ended. A manager that refuses or never answers leaves the text here.
    void serveUntilLostOrSaved();

    // For a process that has passed the connection on to another, which now serves the
    // selection: this object says nothing more to the server, not even that its window goes.
    void passOn() { passedOn_ = true; }

private:
    enum class Outcome { Pending, Lost, Saved, SaveRefused };

    Outcome handleEvent(const xcb_generic_event_t& event);
    void answer(const xcb_selection_request_event_t& request);
    xcb_atom_t convert(const xcb_selection_request_event_t& request);
    bool predatesOwnership(xcb_timestamp_t time) const;
    XWait waitForTimestamp(XDeadline deadline);

    xcb_connection_t* connection_;
    // Made before the atoms are interned, so that its requests share their round trip.
    xcb_window_t window_;
    xcb_timestamp_t ownedSince_ = XCB_CURRENT_TIME;
    bool superseded_ = false;
    bool clipboardManagerRunning_ = false;
    bool passedOn_ = false;
    SelectionAtomRequests atomRequests_;
    SelectionAtoms atoms_{};
    TextConversions conversions_;
};
