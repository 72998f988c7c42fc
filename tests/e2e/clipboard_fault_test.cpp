// The clipboard when things go wrong around it: X servers that refuse us or vanish, clients
// that ask the holder for nonsense, and runs that overlap.
#include "canon_photo_on_xvfb.h"
#include "fixtures.h"
#include "process.h"
#include "shotnote_on_display.h"
#include "vanishing_x_server.h"
#include "x_clipboard.h"
#include "x_requestor.h"
#include "xvfb_server.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace testsupport;

const std::string canonLine = "Canon EOS 40D | ISO 100 | 1/160 s | 135.0 mm | F7.1";
const std::string cannotOpen = "Error 'Cannot open the clipboard: ";

// A failure to reach the X server is known at once; this leaves room for a loaded machine.
constexpr auto promptFailureLimit = std::chrono::seconds(2);
constexpr auto settleLimit = std::chrono::seconds(5);

using ClipboardFault = CanonPhotoOnXvfb;

::testing::AssertionResult failedPromptlyToOpen(const RunResult& run) {
    const bool oneLine = run.out.compare(0, cannotOpen.size(), cannotOpen) == 0 &&
                         std::count(run.out.begin(), run.out.end(), '\n') == 1;
    if (run.exited && run.exitStatus == 255 && oneLine &&
        run.elapsedSeconds < std::chrono::duration<double>(promptFailureLimit).count()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << run;
}

TEST_F(ClipboardFault, ServerThatRefusesTheConnectionFailsAtOnceAndLeavesNoHolder) {
    std::unique_ptr<XvfbServer> guarded;
    try {
        guarded = std::make_unique<XvfbServer>("0123456789abcdef");
    } catch (const std::exception& error) {
        FAIL() << "cannot start the X server for the test: " << error.what();
    }

    // No authority file: the server is there but turns the program away.
    const RunResult run =
        runShotnoteOn(guarded->display(), {canonPhoto_}, {"XAUTHORITY=/nonexistent/.Xauthority"});

    EXPECT_TRUE(failedPromptlyToOpen(run));
    EXPECT_TRUE(holdersOn(guarded->display()).empty());
}

// The server accepts shotnote and is gone when its holder connects: the text never reached
// the clipboard, and the run says so.
TEST_F(ClipboardFault, ServerVanishingBeforeTheSelectionIsTakenIsReported) {
    seedClipboard(display(), "text that was there before");
    const xcb_window_t seedOwner = selectionOwner(display());
    VanishingXServer vanishing(display());

    const RunResult run = runShotnoteOn(vanishing.display(), {canonPhoto_});

    EXPECT_TRUE(vanishing.vanished()) << "shotnote never made a second connection";
    EXPECT_TRUE(run.exited && run.exitStatus == 255) << run;
    EXPECT_EQ(run.out, "Error 'Cannot place the text on the clipboard: the clipboard holder did "
                       "not take the selection'\n")
        << run;
    EXPECT_LT(run.elapsedSeconds, 2.0) << run;
    EXPECT_TRUE(waitUntil([&] { return holdersOn(vanishing.display()).empty(); }, settleLimit));
    EXPECT_EQ(selectionOwner(display()), seedOwner);
    EXPECT_EQ(readClipboard(display()), (ClipboardRead{0, "text that was there before"}));
}

// The server goes away at points spread over everything shotnote says to it: during the
// connection set-up, while it looks up atoms, while it looks for a clipboard manager. Each
// run ends with one clean error line, at once, and leaves no holder.
TEST_F(ClipboardFault, ServerVanishingMidConversationEndsTheRunCleanly) {
    std::size_t conversation = 0;
    {
        VanishingXServer whole(display());
        ASSERT_EQ(runShotnoteOn(whole.display(), {canonPhoto_}).exitStatus, 255);
        conversation = whole.firstClientBytes();
    }
    ASSERT_GT(conversation, 12u) << "shotnote said nothing to the server";

    constexpr std::size_t cutPoints = 16;
    for (std::size_t i = 0; i < cutPoints; ++i) {
        const std::size_t cut = 1 + i * (conversation - 1) / cutPoints;
        VanishingXServer vanishing(display(), cut);

        const RunResult run = runShotnoteOn(vanishing.display(), {canonPhoto_});

        EXPECT_TRUE(vanishing.vanished()) << "cut after " << cut << " bytes";
        EXPECT_TRUE(endedCleanly(run) && run.exitStatus == 255 &&
                    run.out.compare(0, 14, "Error 'Cannot ") == 0)
            << "cut after " << cut << " of " << conversation << " bytes: " << run;
        EXPECT_LT(run.elapsedSeconds, 2.0) << "cut after " << cut << " bytes: " << run;
        EXPECT_TRUE(waitUntil([&] { return holdersOn(vanishing.display()).empty(); }, settleLimit))
            << "cut after " << cut << " bytes";
    }
}

// Runs that overlap all succeed: when two take the selection at the same moment, the one
// that got it later in the server's time wins, and the other has still done its job.
TEST_F(ClipboardFault, OverlappingRunsAllSucceedAndLeaveOneHolder) {
    constexpr int rounds = 8;
    constexpr int runsAtOnce = 8;
    for (int round = 0; round < rounds; ++round) {
        std::vector<RunResult> results(runsAtOnce);
        std::vector<std::thread> runs;
        for (int i = 0; i < runsAtOnce; ++i) {
            runs.emplace_back([&, i] { results[i] = runShotnoteOn(display(), {canonPhoto_}); });
        }
        for (std::thread& run : runs) {
            run.join();
        }
        for (const RunResult& result : results) {
            EXPECT_TRUE(result.exited && result.exitStatus == 0 && result.out.empty())
                << "round " << round << ": " << result;
        }
    }

    EXPECT_TRUE(waitUntil([&] { return holdersOn(display()).size() == 1; }, settleLimit))
        << holdersOn(display()).size() << " holders alive";
    EXPECT_EQ(readClipboard(display()), (ClipboardRead{0, canonLine}));
}

// ---------------------------------------------------------------------------------------------
// Requests the holder cannot or must not fulfil are refused or dropped, and it goes on serving.

struct RequestCase {
    const char* name;
    std::function<void(RawRequestor&)> request;
};

void PrintTo(const RequestCase& request, std::ostream* stream) {
    *stream << request.name;
}

class HolderFacingBadRequests : public ClipboardFault,
                                public ::testing::WithParamInterface<RequestCase> {};

TEST_P(HolderFacingBadRequests, SurvivesAndServesTheNextPaster) {
    ASSERT_TRUE(endedCleanly(runShotnoteOn(display(), {canonPhoto_})));
    const std::vector<pid_t> holder = holdersOn(display());
    ASSERT_EQ(holder.size(), 1u);
    const xcb_window_t owner = selectionOwner(display());

    RawRequestor requestor(display());
    GetParam().request(requestor);

    EXPECT_EQ(readClipboard(display()), (ClipboardRead{0, canonLine}));
    EXPECT_EQ(holdersOn(display()), holder);
    EXPECT_EQ(selectionOwner(display()), owner);
}

void expectRefused(const ConversionAnswer& answer) {
    EXPECT_TRUE(answer.notified) << "no SelectionNotify came back";
    EXPECT_EQ(answer.property, xcb_atom_t{XCB_ATOM_NONE}) << "the request was not refused";
}

INSTANTIATE_TEST_SUITE_P(
    Requests, HolderFacingBadRequests,
    ::testing::Values(
        RequestCase{"TargetNotOffered",
                    [](RawRequestor& requestor) {
                        expectRefused(requestor.convert("image/png", "_DESTINATION"));
                    }},
        RequestCase{"TargetNotOfferedWithoutProperty",
                    [](RawRequestor& requestor) {
                        expectRefused(requestor.convert("application/pdf", std::nullopt));
                    }},
        // ICCCM: a request without a property comes from an obsolete client, and the owner
        // stores the value in the property named like the target.
        RequestCase{"ObsoleteClientWithoutProperty",
                    [](RawRequestor& requestor) {
                        const ConversionAnswer answer =
                            requestor.convert("UTF8_STRING", std::nullopt);
                        EXPECT_TRUE(answer.notified);
                        EXPECT_EQ(answer.property, requestor.atom("UTF8_STRING"));
                        EXPECT_EQ(answer.data, canonLine);
                    }},
        // The holder owns only the CLIPBOARD; a request for another selection sent to it
        // directly is refused.
        RequestCase{"AnotherSelection",
                    [](RawRequestor& requestor) {
                        expectRefused(
                            requestor.askClipboardOwner("PRIMARY", "UTF8_STRING", "_DESTINATION"));
                    }},
        RequestCase{
            "RequestorWindowDestroyed",
            [](RawRequestor& requestor) { requestor.convertFromVanishingWindow("UTF8_STRING"); }},
        RequestCase{"RequestorWindowNeverExisted",
                    [](RawRequestor& requestor) { requestor.requestForMissingWindow("TARGETS"); }}),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return info.param.name; });

} // namespace
