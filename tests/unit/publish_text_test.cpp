// publishText against a clipboard layer that records the operations and fails the one a case
// names: the order of the operations, and that every failure closes the clipboard, releases
// the block that the clipboard did not take and leaves nothing half-made. The real layers are
// tested where a user meets them: under Wine and against X servers and Wayland compositors.
#include "clipboard.h"
#include "clipboard_platform.h"
#include "exiv2_release.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

struct RecordingClipboard {
    std::string failingOperation;
    std::vector<std::string> operations;
    std::set<char*> liveBlocks; // allocated, neither freed nor taken by the clipboard
    std::string text;           // what the clipboard holds as text
    std::string unicodeText;    // and as Unicode text
    bool holdsText = false;
    bool holdsUnicodeText = false;

    bool perform(const std::string& operation) {
        operations.push_back(operation);
        return operation != failingOperation;
    }
};

RecordingClipboard clipboard;

} // namespace

namespace platform {

bool openClipboard() {
    return clipboard.perform("open");
}

bool emptyClipboard() {
    clipboard.holdsText = clipboard.holdsUnicodeText = false;
    return clipboard.perform("empty");
}

ClipboardBlock allocateClipboardBlock(std::size_t size) {
    if (!clipboard.perform("allocate " + std::to_string(size))) {
        return nullptr;
    }
    char* block = new char[size];
    clipboard.liveBlocks.insert(block);
    return block;
}

char* lockClipboardBlock(ClipboardBlock block) {
    return clipboard.perform("lock") ? static_cast<char*>(block) : nullptr;
}

void unlockClipboardBlock(ClipboardBlock) {
    clipboard.perform("unlock");
}

bool setClipboardText(ClipboardBlock block) {
    if (!clipboard.perform("set text")) {
        return false;
    }
    char* text = static_cast<char*>(block);
    clipboard.text = text;
    clipboard.holdsText = true;
    clipboard.liveBlocks.erase(text);
    delete[] text;
    return true;
}

bool setClipboardUnicodeText(const char* text) {
    if (!clipboard.perform("set unicode text")) {
        return false;
    }
    clipboard.unicodeText = text;
    clipboard.holdsUnicodeText = true;
    return true;
}

void freeClipboardBlock(ClipboardBlock block) {
    clipboard.perform("free");
    clipboard.liveBlocks.erase(static_cast<char*>(block));
    delete[] static_cast<char*>(block);
}

bool closeClipboard() {
    return clipboard.perform("close");
}

const char* clipboardLineEnd() {
    return "\r\n";
}

const char* clipboardFailureReason() {
    return "the reason";
}

} // namespace platform

namespace {

const std::string line = "Canon EOS 40D | ISO 100 | 1/160 s | 135.0 mm | F7.1";

struct FailureCase {
    const char* name;
    std::string failingOperation;
    std::vector<std::string> operations;
    std::string message;
};

class PublishTextFailure : public testing::TestWithParam<FailureCase> {};

// Publishes the line on a fresh clipboard whose `failingOperation` fails.
void publishLineFailing(const std::string& failingOperation) {
    clipboard = RecordingClipboard();
    clipboard.failingOperation = failingOperation;
    TextField text;
    text.assign(line.c_str());
    publishText(text);
}

} // namespace

TEST(PublishText, PlacesTheTextThenTheUnicodeTextInOrderAndClosesTheClipboard) {
    publishLineFailing("");

    EXPECT_EQ(clipboard.operations,
              (std::vector<std::string>{"open", "empty", "allocate 257", "lock", "unlock",
                                        "set text", "set unicode text", "close"}));
    EXPECT_EQ(clipboard.text, line);
    EXPECT_EQ(clipboard.unicodeText, line);
    EXPECT_TRUE(clipboard.liveBlocks.empty());
}

// The lines of several photos together are longer than one text field holds; they go whole,
// in a block of their own size.
TEST(PublishText, PlacesTextLongerThanOneLineWhole) {
    clipboard = RecordingClipboard();
    std::string lines;
    for (int photo = 0; photo < 100; ++photo) {
        lines += line + clipboardLineEnd();
    }
    lines += "last \xE2\x9C\x93";
    publishText(lines);

    EXPECT_EQ(
        clipboard.operations,
        (std::vector<std::string>{"open", "empty", "allocate " + std::to_string(lines.size() + 1),
                                  "lock", "unlock", "set text", "set unicode text", "close"}));
    EXPECT_EQ(clipboard.text, lines);
    EXPECT_EQ(clipboard.unicodeText, lines);
    EXPECT_TRUE(clipboard.liveBlocks.empty());
}

TEST_P(PublishTextFailure, ClosesTheClipboardAndLeavesNothingHalfMade) {
    const FailureCase& failure = GetParam();
    try {
        publishLineFailing(failure.failingOperation);
        ADD_FAILURE() << "publishText returned";
    } catch (const LibraryError& error) {
        EXPECT_EQ(std::string(error.what()), failure.message);
    }
    EXPECT_EQ(clipboard.operations, failure.operations);
    EXPECT_TRUE(clipboard.liveBlocks.empty()) << "a block was neither freed nor taken";
    // Both texts or neither; a clipboard that failed to close may hold both.
    EXPECT_EQ(clipboard.holdsText, clipboard.holdsUnicodeText);
}

INSTANTIATE_TEST_SUITE_P(
    EachOperation, PublishTextFailure,
    testing::Values(FailureCase{"Open", "open", {"open"}, "Cannot open the clipboard: the reason"},
                    FailureCase{"Allocate",
                                "allocate 257",
                                {"open", "empty", "allocate 257", "free", "close"},
                                "Cannot place the text on the clipboard: the reason"},
                    FailureCase{"Lock",
                                "lock",
                                {"open", "empty", "allocate 257", "lock", "free", "close"},
                                "Cannot place the text on the clipboard: the reason"},
                    FailureCase{"SetText",
                                "set text",
                                {"open", "empty", "allocate 257", "lock", "unlock", "set text",
                                 "free", "close"},
                                "Cannot place the text on the clipboard: the reason"},
                    // The text placed before is taken back by emptying the clipboard again.
                    FailureCase{"SetUnicodeText",
                                "set unicode text",
                                {"open", "empty", "allocate 257", "lock", "unlock", "set text",
                                 "set unicode text", "empty", "close"},
                                "Cannot place the text on the clipboard: the reason"},
                    FailureCase{"Close",
                                "close",
                                {"open", "empty", "allocate 257", "lock", "unlock", "set text",
                                 "set unicode text", "close"},
                                "Cannot place the text on the clipboard: the reason"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });
