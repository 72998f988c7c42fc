#pragma once

// A file with no name, for a program's standard error: unlike a pipe, it never fills and never
// needs a reader, so a background process that inherits it can write to it long after the
// reader has gone, and the reader can read it from the start once the program has ended.
// Returns a descriptor, closed on exec, or -1 with errno set.
int openAnonymousFile();
