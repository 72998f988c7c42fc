#include "detached_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {

// In the child: the new session first, then every descriptor but the kept one closed, which
// tells the caller, through the end of file of the pipe between them, that the child is on its
// own.
void detachFromCaller(int keptDescriptor) {
    ::setsid();
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGHUP, SIG_IGN);
    if (::chdir("/") != 0) {
        _exit(1);
    }
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull < 0) {
        _exit(1);
    }
    for (int standard = 0; standard <= 2; ++standard) {
        if (standard != keptDescriptor && ::dup2(devNull, standard) < 0) {
            _exit(1);
        }
    }
    if (keptDescriptor > 3) {
        ::close_range(3, static_cast<unsigned>(keptDescriptor) - 1, 0);
    }
    ::close_range(keptDescriptor >= 3 ? static_cast<unsigned>(keptDescriptor) + 1 : 3, ~0U, 0);
}

} // namespace

pid_t startDetachedHolder(int keptDescriptor) {
    // Only the child takes the pipe's write end on: no other program is started in between.
    int detachedSignal[2];
    if (::pipe(detachedSignal) != 0) {
        return -1;
    }
    const pid_t holder = ::fork();
    if (holder == 0) {
        detachFromCaller(keptDescriptor);
        return 0;
    }
    ::close(detachedSignal[1]);
    if (holder > 0) {
        // The pipe hangs up once the child has closed its end, after setsid. A child that died
        // before has closed it too; either way nothing of the caller's group is left in it.
        pollfd hangUp{detachedSignal[0], POLLIN, 0};
        while (::poll(&hangUp, 1, -1) < 0 && errno == EINTR) {
        }
    }
    const int forkError = errno;
    ::close(detachedSignal[0]);
    errno = forkError;
    return holder;
}
