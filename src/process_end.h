#pragma once

// How a program of this project ends once its run is over: its output is flushed, and then the
// process leaves at once with `status`, without running destructors, exit handlers or freeing
// its memory. The system takes a process back whole, faster than the program could free it
// piece by piece; after the clipboard holder has been forked, every page freed or written
// would first be copied, since the holder still shares it.
//
// A build with LeakSanitizer ends normally instead, because its leak check runs at a normal
// exit.
[[noreturn]] void endProcess(int status);

// Writes out whatever the program's output streams still hold, as endProcess does first: also
// before a fork, so that the copy does not write it a second time.
void flushOutput();
