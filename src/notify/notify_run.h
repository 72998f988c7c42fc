#pragma once

// The entry routine of shotnote-notify, the program that the desktop entry runs: one run of
// shotnote on the first photo given, then a desktop notification of its outcome. Returns the
// exit status that shotnote would: 0, 1 after the usage text, -1 after a reported failure.
int runFromDesktop(int argc, char* argv[]);
