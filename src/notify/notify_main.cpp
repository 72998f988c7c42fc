#include "notify_run.h"
#include "process_end.h"

int main(int argc, char* argv[]) {
    endProcess(runFromDesktop(argc, argv));
}
