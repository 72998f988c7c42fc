// The floor of the benchmark: a program that loads libexiv2 (and with it libstdc++ and the
// library's static initialisers) and does nothing else. No reader of Exif data can start for
// less. Debian links with --as-needed, so one symbol of the library is used to keep it a
// dependency that the loader really maps and initialises.
// version.hpp uses std::string and std::ostream without including them.
#include <ostream>
#include <string>

#include <exiv2/version.hpp>

int main() {
    return Exiv2::versionNumber() == 0 ? 1 : 0;
}
