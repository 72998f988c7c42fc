#pragma once

#include <ostream>
#include <string>
#include <vector>

// Named sets of photos, written through the library into a folder, for what needs photos on
// disk before a test starts: the Windows program's tests under Wine, the desktop entry's test,
// the read fuzzer's seeds, the benchmark and the README's sample photo. Each set says on `report`
// what it wrote where that helps its user (the benchmark reads the sizes).
namespace photosets {

struct PhotoSet {
    const char* name;
    const char* contents; // for the photo maker's usage text
    void (*write)(const std::string& folder, std::ostream& report);
};

const std::vector<PhotoSet>& allPhotoSets();

void writeTestPhotos(const std::string& folder, std::ostream& report);
void writeSeedPhotos(const std::string& folder, std::ostream& report);
void writeBenchPhotos(const std::string& folder, std::ostream& report);
void writeSamplePhoto(const std::string& folder, std::ostream& report);

} // namespace photosets
