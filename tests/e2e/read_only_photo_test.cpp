// The photo is only ever read: a read-only file of each format is published from, and neither
// its bytes nor its modification and change times move, nor does anything appear beside it.
#include "fixtures.h"
#include "photo_formats.h"
#include "process.h"
#include "shotnote_on_display.h"
#include "x_clipboard.h"
#include "xvfb_server.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <set>

namespace {

using namespace testsupport;

const std::string canonLine = "Canon EOS 40D | ISO 100 | 1/160 s | 135.0 mm | F7.1";

// What a write, a rename over the file or a change of its metadata would show. The access
// time is left out: reading may update it, depending on how the file system is mounted.
struct FileState {
    std::string bytes;
    mode_t mode;
    ino_t inode;
    timespec modified;
    timespec changed;
};

FileState stateOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        throw std::runtime_error("cannot stat " + path);
    }
    return {fixtures::readFileBytes(path), status.st_mode, status.st_ino, status.st_mtim,
            status.st_ctim};
}

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class ReadOnlyPhoto : public ::testing::TestWithParam<PhotoFormat> {};

TEST_P(ReadOnlyPhoto, IsPublishedFromAndLeftExactlyAsItWas) {
    fixtures::TempDir folder;
    const std::string photo = folder.path(std::string("photo.") + GetParam().extension);
    GetParam().makePhoto(photo, fixtures::canonExif());
    ASSERT_EQ(::chmod(photo.c_str(), 0444), 0);
    std::unique_ptr<XvfbServer> server;
    try {
        server = std::make_unique<XvfbServer>();
    } catch (const std::exception& error) {
        FAIL() << "cannot start the X server for the test: " << error.what();
    }
    const FileState before = stateOf(photo);
    const std::set<std::string> namesBefore = namesIn(folder.root());

    const RunResult published = runShotnoteOn(server->display(), {photo});
    // A failing run (an entry the photo lacks) reads the photo just as far.
    const RunResult failed = runShotnoteOn(server->display(), {"-pat", "MQ", photo});

    EXPECT_TRUE(published.exited && published.exitStatus == 0 && published.out.empty())
        << published;
    EXPECT_EQ(readClipboard(server->display()), (ClipboardRead{0, canonLine}));
    EXPECT_EQ(failed.out, "Error 'Invalin character in pattern.'\n") << failed;
    const FileState after = stateOf(photo);
    EXPECT_TRUE(after.bytes == before.bytes) << "the photo's bytes changed";
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_EQ(after.inode, before.inode) << "the photo was replaced by another file";
    EXPECT_TRUE(sameTime(after.modified, before.modified)) << "the photo was written to";
    EXPECT_TRUE(sameTime(after.changed, before.changed)) << "the photo's metadata changed";
    EXPECT_EQ(namesIn(folder.root()), namesBefore) << "files appeared or vanished beside it";
}

INSTANTIATE_TEST_SUITE_P(SourceFormats, ReadOnlyPhoto, ::testing::ValuesIn(photoFormats()),
                         photoFormatName);

} // namespace
