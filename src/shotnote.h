#pragma once

// The entry routine: one run of the tool, returning the process's exit status.
int runShotnote(int argc, char* argv[]);
