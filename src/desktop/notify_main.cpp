#include "desktop_run.h"

int main(int argc, char* argv[]) {
    return runFromDesktop(argc, argv);
}
