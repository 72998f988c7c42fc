// Writes the sample photo that the README's first command runs shotnote on: the library's own
// small blank JPEG with the five shooting entries of a Canon EOS 40D frame.
#include "fixtures.h"

#include "exiv2_release.h"

#include <iostream>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::cerr << "Usage: " << argv[0] << " output.jpg\n";
        return 1;
    }
    try {
        fixtures::makeFixtureJpeg(argv[1], fixtures::canonExif());
    } catch (const LibraryError& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
