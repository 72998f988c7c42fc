#include "process_end.h"
#include "shotnote.h"

int main(int argc, char* argv[]) {
    endProcess(runShotnote(argc, argv));
}
