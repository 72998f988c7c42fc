// Stands in for macOS's osascript in the tests of shotnote-notify's macOS notification on Linux.
// It records each run in its folder (stand_in.h) as the file "call-N", N counting from 1, which
// holds its arguments, each ended by a zero byte, and the environment of the last run as
// "environment". Then it does what the test asks (OSASCRIPT_STANDIN_HANG, _ERROR, _STATUS);
// otherwise it ends with 0, as osascript does once the notification is posted.
#include "stand_in.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

extern char** environ;

int main(int, char** argv) {
    const standin::StandIn standIn("OSASCRIPT");
    // The first number not taken, claimed at once: runs never overlap, and none is lost if one
    // did.
    const std::string calls = standin::zeroEnded(argv);
    for (int number = 1;; ++number) {
        const std::string path = standIn.folder() + "/call-" + std::to_string(number);
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (file >= 0) {
            const bool written =
                ::write(file, calls.data(), calls.size()) == static_cast<ssize_t>(calls.size());
            ::close(file);
            if (!written) {
                return 70;
            }
            break;
        }
        if (errno != EEXIST) {
            return 70;
        }
    }
    standIn.record("environment", standin::zeroEnded(environ));
    return standIn.behaveAsAsked();
}
