#include "notification_id_file.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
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

std::uint32_t storedId() {
    const std::optional<StoredNotification> stored = readStoredNotification();
    return stored ? stored->id : 0;
}

TEST(NotificationIdFile, KeepsTheLastNotificationForTheNextRun) {
    fixtures::TempDir folder;
    RuntimeFolder runtime(folder.root().c_str());

    EXPECT_FALSE(readStoredNotification()) << "nothing stored yet";
    EXPECT_FALSE(notificationIsFollowedBy(":1.7"));
    EXPECT_TRUE(storeNotification({7, ":1.7"}));
    EXPECT_EQ(storedId(), 7u);
    EXPECT_TRUE(storeNotification({4294967295u, ":1.42"}));
    ASSERT_TRUE(readStoredNotification());
    EXPECT_EQ(readStoredNotification()->id, 4294967295u);
    EXPECT_EQ(readStoredNotification()->follower, ":1.42");
    EXPECT_TRUE(notificationIsFollowedBy(":1.42"));
    EXPECT_FALSE(notificationIsFollowedBy(":1.7"));

    // Only the file is left behind, private to the user.
    struct stat status {};
    ASSERT_EQ(::stat(folder.path("shotnote-notification-id").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(fixtures::readFileBytes(folder.path("shotnote-notification-id")),
              "4294967295 :1.42\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.root()),
                            std::filesystem::directory_iterator()),
              1);
}

// Once the notification is gone it is forgotten, but never one that a later run stored
// meanwhile: that run's notification is still shown.
TEST(NotificationIdFile, ForgetsOnlyItsOwnNotification) {
    fixtures::TempDir folder;
    RuntimeFolder runtime(folder.root().c_str());
    const std::string file = folder.path("shotnote-notification-id");

    ASSERT_TRUE(storeNotification({12, ":1.5"}));
    forgetNotification(":1.5");
    EXPECT_FALSE(readStoredNotification());
    EXPECT_FALSE(std::filesystem::exists(file));

    ASSERT_TRUE(storeNotification({12, ":1.6"}));
    forgetNotification(":1.5");
    EXPECT_EQ(fixtures::readFileBytes(file), "12 :1.6\n");
}

TEST(NotificationIdFile, ReadsAnythingButAnIdAndItsFollowerAsNone) {
    fixtures::TempDir folder;
    RuntimeFolder runtime(folder.root().c_str());
    for (const char* text :
         {"", "\n", "abc\n", "12\n", "12 \n", "12 :\n", " 12 :1.4\n", "12  :1.4\n", "-1 :1.4\n",
          "12 1.4\n", "12 :1.4 \n", "12abc :1.4\n", "0 :1.4\n", "4294967296 :1.4\n",
          "99999999999999999999 :1.4\n", "0x10 :1.4\n", "12 org.freedesktop.Notifications\n"}) {
        fixtures::writeFileBytes(folder.path("shotnote-notification-id"), text);
        EXPECT_FALSE(readStoredNotification()) << text;
    }
}

TEST(NotificationIdFile, WithoutAUsableRuntimeFolderKeepsNothing) {
    // A relative folder is to be ignored, even one that exists and could be written.
    fixtures::TempDir folder;
    const std::string relative = std::filesystem::relative(folder.root()).string();
    for (const char* value :
         {static_cast<const char*>(nullptr), "", relative.c_str(), "/nonexistent/runtime/folder"}) {
        RuntimeFolder runtime(value);
        EXPECT_FALSE(storeNotification({5, ":1.5"}));
        EXPECT_FALSE(readStoredNotification()) << (value != nullptr ? value : "(unset)");
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path("shotnote-notification-id")));
}

} // namespace
