#include "notification_id_file.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// Points XDG_RUNTIME_DIR at a folder of the test's own, or unsets it, for one test.
class RuntimeFolder {
public:
    explicit RuntimeFolder(const char* value) {
        if (const char* saved = std::getenv("XDG_RUNTIME_DIR")) {
            saved_ = saved;
        }
        if (value != nullptr) {
            ::setenv("XDG_RUNTIME_DIR", value, 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }
    ~RuntimeFolder() {
        if (saved_) {
            ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }

private:
    std::optional<std::string> saved_;
};

TEST(NotificationIdFile, KeepsTheLastIdForTheNextRun) {
    fixtures::TempDir folder;
    RuntimeFolder runtime(folder.root().c_str());

    EXPECT_EQ(readNotificationId(), 0u) << "nothing stored yet";
    storeNotificationId(7);
    EXPECT_EQ(readNotificationId(), 7u);
    storeNotificationId(4294967295u);
    EXPECT_EQ(readNotificationId(), 4294967295u);

    // Only the id file is left behind, private to the user.
    struct stat status {};
    ASSERT_EQ(::stat(folder.path("shotnote-notification-id").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST(NotificationIdFile, ReadsAnythingButAnIdAsNone) {
    fixtures::TempDir folder;
    RuntimeFolder runtime(folder.root().c_str());
    for (const char* text : {"", "\n", "abc\n", "-1\n", "12abc\n", " 12\n", "4294967296\n",
                             "99999999999999999999\n", "0x10\n"}) {
        fixtures::writeFileBytes(folder.path("shotnote-notification-id"), text);
        EXPECT_EQ(readNotificationId(), 0u) << text;
    }
}

TEST(NotificationIdFile, WithoutAUsableRuntimeFolderKeepsNothing) {
    // A relative folder is to be ignored, even one that exists and could be written.
    fixtures::TempDir folder;
    const std::string relative = std::filesystem::relative(folder.root()).string();
    for (const char* value :
         {static_cast<const char*>(nullptr), "", relative.c_str(), "/nonexistent/runtime/folder"}) {
        RuntimeFolder runtime(value);
        storeNotificationId(5);
        EXPECT_EQ(readNotificationId(), 0u) << (value != nullptr ? value : "(unset)");
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path("shotnote-notification-id")));
}

} // namespace
