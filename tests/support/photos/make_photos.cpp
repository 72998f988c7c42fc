// Writes one named set of photos into a folder, through the library: make_photos <set> <folder>.
#include "photo_sets.h"

#include <cstring>
#include <exception>
#include <iostream>

int main(int argc, char* argv[]) {
    using photosets::PhotoSet;
    for (const PhotoSet& set : photosets::allPhotoSets()) {
        if (argc == 3 && std::strcmp(argv[1], set.name) == 0) {
            try {
                set.write(argv[2], std::cout);
                return 0;
            } catch (const std::exception& error) {
                std::cerr << argv[0] << ": " << error.what() << '\n';
                return 1;
            }
        }
    }
    std::cerr << "Usage: " << argv[0] << " set folder\n\nThe sets:\n";
    for (const PhotoSet& set : photosets::allPhotoSets()) {
        std::cerr << "  " << set.name << ": " << set.contents << '\n';
    }
    return 2;
}
