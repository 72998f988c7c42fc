#pragma once

// Explorer runs a verb's command line once for each selected photo, each in a process of its
// own, all started at nearly the same moment. The verb's command line therefore begins with
// this switch, and the processes it starts gather their photos into one run of
// shotnote-notify: all lines on the clipboard in Explorer's order, one notification.
inline constexpr char explorerSelectionSwitch[] = "--explorer-selection";

// True when the command line is the verb's: the switch first, then shotnote's options and one
// photo.
bool isExplorerSelectionRun(int argc, char* argv[]);

// Joins the gathering of the photos that Explorer is starting the verb for. The first process
// collects: it waits until no photo has joined for a short while (never longer than a few
// seconds in all), orders the photos by when Explorer started their processes, and runs
// shotnote-notify once on them all, with the options of its own command line; it returns that
// run's status. Every other process hands its photo to the collector and returns 0 at once,
// without a notification. Gatherings that close one after the other publish in that order, so
// that the clipboard ends with the later selection's lines.
int runExplorerSelection(int argc, char* argv[]);

// Lets the next gathering publish: this run's clipboard work is over. Called as the notification
// begins, so that the next selection's copy never waits for this one's notification to go; does
// nothing in a run that holds no turn.
void passSelectionTurnOn();
