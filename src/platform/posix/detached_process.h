#pragma once

#include <sys/types.h>

// Starts a clipboard holder, the process that serves the line after the run: forks, and
// detaches the child from the caller's session, terminal, pipes and folder, so that
// `out=$(shotnote ..)` and scripts never wait on it, and an interrupt of the caller's terminal
// or process group does not reach it. Only `keptDescriptor`, the connection to the display
// server, stays open in the child. If the caller started us with a standard descriptor closed,
// that connection may be one of them: it is left where it is.
//
// Returns 0 in the child, once it is detached (a child that cannot detach ends); in the caller,
// the child's id once the child has left the caller's session, so that a script that signals
// its process group right after the run (`shotnote photo.jpg && kill -INT 0`) cannot reach it;
// -1, with errno set, when no process could be started.
pid_t startDetachedHolder(int keptDescriptor);
