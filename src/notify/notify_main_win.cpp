#include "explorer_selection.h"
#include "notify_run.h"
#include "process_end.h"

int main(int argc, char* argv[]) {
    if (isExplorerSelectionRun(argc, argv)) {
        endProcess(runExplorerSelection(argc, argv));
    }
    endProcess(runFromDesktop(argc, argv));
}
