// Stands in for macOS's pbcopy in the tests of the macOS clipboard layer on Linux. It reads its
// standard input to the end and records what it was given in its folder (stand_in.h):
// "arguments" and "environment" (each entry ended by a zero byte) and "input". Then it does
// what the test asks (PBCOPY_STANDIN_HANG, _ERROR, _STATUS), and a status other than 0 leaves
// the pasteboard as it was. Otherwise it puts the input on the pasteboard, the file
// "pasteboard" in that folder, whole or not at all, and ends with 0.
#include "stand_in.h"

#include <iostream>
#include <iterator>
#include <string>

extern char** environ;

int main(int, char** argv) {
    const standin::StandIn standIn("PBCOPY");
    const std::string input(std::istreambuf_iterator<char>(std::cin.rdbuf()), {});
    standIn.record("arguments", standin::zeroEnded(argv));
    standIn.record("environment", standin::zeroEnded(environ));
    standIn.record("input", input);

    const int status = standIn.behaveAsAsked();
    if (status == 0) {
        standIn.record("pasteboard", input);
    }
    return status;
}
