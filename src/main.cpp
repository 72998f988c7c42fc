#include "shotnote.h"

int main(int argc, char* argv[]) {
    return runShotnote(argc, argv);
}
