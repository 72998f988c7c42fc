#pragma once

// The entry routine of shotnote-notify, the program that the desktop entry runs: shotnote's run
// on each photo given, their lines together on the clipboard, then a desktop notification of the
// outcome. Returns the exit status that shotnote would: 0 when every photo's line was copied, 1
// after the usage text, -1 after a reported failure of any photo or of the run.
int runFromDesktop(int argc, char* argv[]);
