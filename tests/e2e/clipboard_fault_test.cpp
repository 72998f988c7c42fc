// The clipboard when things go wrong around it: X servers that refuse us, vanish or stop
// answering, clients that ask the holder for nonsense, and runs that overlap.
#include "canon_photo_on_xvfb.h"
#include "fixtures.h"
#include "process.h"
#include "shotnote_on_display.h"
#include "stalling_x_server.h"
#include "vanishing_x_server.h"
#include "x_clipboard.h"
#include "x_requestor.h"
#include "xvfb_server.h"

#include <gtest/gtest.h>

#include <cstring>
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

// What a whole run says to the server: the connection set-up, the atoms with the owner window
// and its timestamp, then taking the selection. Measured through a relay that stays; the
// holder that the run leaves behind leaves with the relay. The relay vanishes when a second
// client connects, so a run that succeeds here did all its work on one connection.
std::size_t bytesOfAWholeRun(const std::string& display, const std::string& photo) {
    std::size_t conversation = 0;
    std::string relayDisplay;
    {
        VanishingXServer whole(display);
        relayDisplay = whole.display();
        const RunResult run = runShotnoteOn(whole.display(), {photo});
        EXPECT_TRUE(run.exited && run.exitStatus == 0 && run.out.empty()) << run;
        conversation = whole.firstClientBytes();
    }
    EXPECT_TRUE(waitUntil([&] { return holdersOn(relayDisplay).empty(); }, settleLimit))
        << "the holder outlived its server";
    return conversation;
}

// The last flight of a run is SetSelectionOwner (16 bytes) and two GetSelectionOwner requests
// (8 bytes each): the selection taken, confirmed, and the clipboard manager looked for.
constexpr std::size_t lastFlightBytes = 16 + 8 + 8;

// The server goes away just before shotnote takes the selection, and just before the server
// confirms it: the run says that the text did not reach the clipboard, and leaves no holder.
// Gone before the selection was taken, the server leaves the clipboard as it was.
TEST_F(ClipboardFault, ServerVanishingAsTheSelectionIsTakenIsReported) {
    const std::size_t conversation = bytesOfAWholeRun(display(), canonPhoto_);
    ASSERT_GT(conversation, lastFlightBytes);
    seedClipboard(display(), "text that was there before");
    const xcb_window_t seedOwner = selectionOwner(display());

    for (const std::size_t cut : {conversation - lastFlightBytes, conversation - 1}) {
        VanishingXServer vanishing(display(), cut);

        const RunResult run = runShotnoteOn(vanishing.display(), {canonPhoto_});

        EXPECT_TRUE(vanishing.vanished()) << "cut after " << cut << " bytes";
        EXPECT_TRUE(run.exited && run.exitStatus == 255) << run;
        EXPECT_EQ(run.out, "Error 'Cannot place the text on the clipboard: the X server did not "
                           "grant the selection'\n")
            << "cut after " << cut << " of " << conversation << " bytes: " << run;
        EXPECT_LT(run.elapsedSeconds, 2.0) << run;
        EXPECT_TRUE(waitUntil([&] { return holdersOn(vanishing.display()).empty(); }, settleLimit));
        if (cut == conversation - lastFlightBytes) {
            EXPECT_EQ(selectionOwner(display()), seedOwner);
            EXPECT_EQ(readClipboard(display()), (ClipboardRead{0, "text that was there before"}));
        }
    }
}

// The server goes away at points spread over everything shotnote says to it: during the
// connection set-up, while it looks up atoms, while it waits for its timestamp. Each run ends
// with one clean error line, at once, and leaves no holder.
TEST_F(ClipboardFault, ServerVanishingMidConversationEndsTheRunCleanly) {
    const std::size_t conversation = bytesOfAWholeRun(display(), canonPhoto_);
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

// ---------------------------------------------------------------------------------------------
// X servers that stop answering: a hung or stopped server, one that took the connection and hung,
// an ssh display whose far end is gone. The run's whole conversation with the server has a
// budget; when it runs out, the run ends with one error line, nothing of ours is left, and the
// clipboard is as it was.

constexpr double xBudgetSeconds = 2.0;
// Starting shotnote and its exit on a loaded machine.
constexpr double budgetMarginSeconds = 2.0;

::testing::AssertionResult endedAtTheBudget(const RunResult& run, const std::string& message) {
    if (run.exited && run.exitStatus == 255 && run.out == "Error '" + message + "'\n" &&
        run.elapsedSeconds >= xBudgetSeconds &&
        run.elapsedSeconds < xBudgetSeconds + budgetMarginSeconds) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "expected the error '" << message << "' after "
                                         << xBudgetSeconds << " s, saw " << run;
}

std::string notAnswered(const std::string& display) {
    return "the X server " + display + " did not answer within 2 s";
}

TEST_F(ClipboardFault, ServerThatNeverAnswersTheConnectionEndsTheRunAtTheBudget) {
    StallingXServer silent(StallingXServer::Stall::beforeSetUp);

    const RunResult run = runShotnoteOn(silent.display(), {canonPhoto_});

    EXPECT_TRUE(
        endedAtTheBudget(run, "Cannot open the clipboard: " + notAnswered(silent.display())));
    EXPECT_TRUE(holdersOn(silent.display()).empty());
}

// The set-up passes to the real server and back, and then nothing: the run waits in the replies
// to its first requests, which never reach the server, so its clipboard stays as it was.
TEST_F(ClipboardFault, ServerThatStopsAnsweringAfterTheSetUpEndsTheRunAtTheBudget) {
    seedClipboard(display(), "text that was there before");
    const xcb_window_t seedOwner = selectionOwner(display());
    StallingXServer hung(StallingXServer::Stall::afterSetUp, display());

    const RunResult run = runShotnoteOn(hung.display(), {canonPhoto_});

    EXPECT_TRUE(endedAtTheBudget(run, "Cannot place the text on the clipboard: " +
                                          notAnswered(hung.display())));
    EXPECT_TRUE(holdersOn(hung.display()).empty());
    EXPECT_EQ(selectionOwner(display()), seedOwner);
    EXPECT_EQ(readClipboard(display()), (ClipboardRead{0, "text that was there before"}));
}

// A real server stopped with SIGSTOP takes the connection in its kernel queue and answers only
// once it is continued: by then the run has ended, and the server finds nothing of it to act on.
TEST_F(ClipboardFault, StoppedServerEndsTheRunAtTheBudgetAndKeepsItsClipboard) {
    seedClipboard(display(), "text that was there before");
    const xcb_window_t seedOwner = selectionOwner(display());
    server_->pause();

    const RunResult run = runShotnoteOn(display(), {canonPhoto_});
    const std::vector<pid_t> leftWhileStopped = holdersOn(display());
    server_->resume();

    EXPECT_TRUE(endedAtTheBudget(run, "Cannot open the clipboard: " + notAnswered(display())));
    EXPECT_TRUE(leftWhileStopped.empty());
    EXPECT_EQ(readClipboard(display()), (ClipboardRead{0, "text that was there before"}));
    EXPECT_EQ(selectionOwner(display()), seedOwner);
    EXPECT_TRUE(holdersOn(display()).empty());
}

// The holder has no budget: once the run is over, nobody waits on it, and a server that was
// stopped finds it still serving the line when it goes on.
TEST_F(ClipboardFault, HolderServesTheLineWhenItsStoppedServerGoesOn) {
    ASSERT_TRUE(endedCleanly(runShotnoteOn(display(), {canonPhoto_})));
    const std::vector<pid_t> holder = holdersOn(display());
    ASSERT_EQ(holder.size(), 1u);

    server_->pause();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(holdersOn(display()), holder);
    server_->resume();

    EXPECT_EQ(readClipboard(display()), (ClipboardRead{0, canonLine}));
    EXPECT_EQ(holdersOn(display()), holder);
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

// A MULTIPLE request whose list of (target, property) pairs is stored in `_PAIRS` as given.
ConversionAnswer askMultiple(RawRequestor& requestor, const std::string& type, uint8_t format,
                             const std::string& list) {
    requestor.setProperty("_PAIRS", type, format, list);
    return requestor.convert("MULTIPLE", "_PAIRS");
}

// A malformed list is refused as a whole: not one of its pairs is converted.
std::function<void(RawRequestor&)> refusesMultiple(const std::string& type, uint8_t format,
                                                   std::vector<std::string> pairs) {
    return [=](RawRequestor& requestor) {
        expectRefused(askMultiple(requestor, type, format, requestor.atomList(pairs)));
        EXPECT_EQ(requestor.property("_TEXT").type, xcb_atom_t{XCB_ATOM_NONE});
    };
}

std::vector<std::string> repeatedPairs(std::size_t count) {
    std::vector<std::string> pairs;
    for (std::size_t i = 0; i < count; ++i) {
        pairs.insert(pairs.end(), {"UTF8_STRING", "_TEXT"});
    }
    return pairs;
}

// What a clipboard manager asks: several targets in one request, among them one that is not
// offered. Each pair is converted on its own, and the failed one is marked in the list.
void convertsEachPairOfMultiple(RawRequestor& requestor, const std::string& listType) {
    const ConversionAnswer answer =
        askMultiple(requestor, listType, 32,
                    requestor.atomList({"UTF8_STRING", "_TEXT", "image/png", "_IMAGE", "STRING",
                                        "_STRING", "TIMESTAMP", "_TIME"}));

    ASSERT_TRUE(answer.notified);
    EXPECT_EQ(answer.property, requestor.atom("_PAIRS"));
    EXPECT_EQ(answer.type, requestor.atom(listType));
    EXPECT_EQ(answer.format, 32);
    EXPECT_EQ(answer.data, requestor.atomList({"UTF8_STRING", "_TEXT", "image/png", "", "STRING",
                                               "_STRING", "TIMESTAMP", "_TIME"}));
    const PropertyValue text = requestor.property("_TEXT");
    EXPECT_EQ(text.type, requestor.atom("UTF8_STRING"));
    EXPECT_EQ(text.data, canonLine);
    EXPECT_EQ(requestor.property("_STRING").data, canonLine);
    EXPECT_EQ(requestor.property("_IMAGE").type, xcb_atom_t{XCB_ATOM_NONE});
    const PropertyValue time = requestor.property("_TIME");
    EXPECT_EQ(time.type, xcb_atom_t{XCB_ATOM_INTEGER});
    EXPECT_EQ(time.data.size(), 4u);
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
                    [](RawRequestor& requestor) { requestor.requestForMissingWindow("TARGETS"); }},
        // ICCCM: the owner refuses a request from a time before it took the selection, which
        // asks for what the owner of that time held.
        RequestCase{"RequestStampedBeforeTheSelectionWasTaken",
                    [](RawRequestor& requestor) {
                        const ConversionAnswer stamp = requestor.convert("TIMESTAMP", "_TIME");
                        ASSERT_EQ(stamp.data.size(), 4u);
                        uint32_t ownedSince = 0;
                        std::memcpy(&ownedSince, stamp.data.data(), 4);
                        ASSERT_GT(ownedSince, 1u);
                        expectRefused(requestor.convert("UTF8_STRING", "_TEXT", ownedSince - 1));
                        EXPECT_EQ(requestor.convert("UTF8_STRING", "_TEXT", ownedSince).data,
                                  canonLine);
                    }},
        // ICCCM: a side effect that cannot be carried out is refused; the holder has no
        // document to delete the line from.
        RequestCase{"DeleteIsRefused",
                    [](RawRequestor& requestor) {
                        expectRefused(requestor.convert("DELETE", "_DESTINATION"));
                    }},
        RequestCase{
            "MultipleConvertsEachPairAndMarksTheOneNotOffered",
            [](RawRequestor& requestor) { convertsEachPairOfMultiple(requestor, "ATOM_PAIR"); }},
        // The X Toolkit Intrinsics type the list with the name of its own property.
        RequestCase{
            "MultipleInTheFormOfTheXToolkit",
            [](RawRequestor& requestor) { convertsEachPairOfMultiple(requestor, "_PAIRS"); }},
        // A pair whose property is None (not valid there), the list's own property (which the
        // written-back list would overwrite) or a MULTIPLE within MULTIPLE is not converted.
        RequestCase{"MultipleMarksPairsWithoutAPlaceOfTheirOwn",
                    [](RawRequestor& requestor) {
                        const ConversionAnswer answer = askMultiple(
                            requestor, "ATOM_PAIR", 32,
                            requestor.atomList({"UTF8_STRING", "", "UTF8_STRING", "_PAIRS",
                                                "MULTIPLE", "_NESTED", "TARGETS", "_TARGETS"}));
                        ASSERT_TRUE(answer.notified);
                        EXPECT_EQ(answer.data,
                                  requestor.atomList({"UTF8_STRING", "", "UTF8_STRING", "",
                                                      "MULTIPLE", "", "TARGETS", "_TARGETS"}));
                        EXPECT_EQ(requestor.property("_NESTED").type, xcb_atom_t{XCB_ATOM_NONE});
                        EXPECT_EQ(requestor.property("_TARGETS").type, xcb_atom_t{XCB_ATOM_ATOM});
                    }},
        RequestCase{"MultipleWithAnOddNumberOfAtoms",
                    refusesMultiple("ATOM_PAIR", 32, {"UTF8_STRING", "_TEXT", "STRING"})},
        RequestCase{"MultipleWithoutPairs", refusesMultiple("ATOM_PAIR", 32, {})},
        RequestCase{"MultipleListOfAnotherType",
                    refusesMultiple("STRING", 32, {"UTF8_STRING", "_TEXT"})},
        RequestCase{"MultipleListOf16BitItems",
                    [](RawRequestor& requestor) {
                        expectRefused(askMultiple(requestor, "ATOM_PAIR", 16,
                                                  requestor.atomList({"UTF8_STRING", "_TEXT"})));
                        EXPECT_EQ(requestor.property("_TEXT").type, xcb_atom_t{XCB_ATOM_NONE});
                    }},
        RequestCase{"MultipleListOfBytes",
                    [](RawRequestor& requestor) {
                        expectRefused(askMultiple(requestor, "ATOM_PAIR", 8,
                                                  requestor.atomList({"UTF8_STRING", "_TEXT"})));
                        EXPECT_EQ(requestor.property("_TEXT").type, xcb_atom_t{XCB_ATOM_NONE});
                    }},
        // Ten thousand pairs, some 80 KB: far more than anyone asks of a line of text.
        RequestCase{"MultipleWithAHugeList",
                    refusesMultiple("ATOM_PAIR", 32, repeatedPairs(10000))},
        RequestCase{"MultipleWhoseListIsMissing",
                    [](RawRequestor& requestor) {
                        expectRefused(requestor.convert("MULTIPLE", "_NEVER_SET"));
                    }},
        // ICCCM: MULTIPLE is valid only with a property, since the pairs travel in it. An owner
        // that took the target's name for the missing property, as it does for obsolete
        // clients, would find a list there.
        RequestCase{"MultipleWithoutProperty",
                    [](RawRequestor& requestor) {
                        requestor.setProperty("MULTIPLE", "ATOM_PAIR", 32,
                                              requestor.atomList({"UTF8_STRING", "_TEXT"}));
                        expectRefused(requestor.convert("MULTIPLE", std::nullopt));
                        EXPECT_EQ(requestor.property("_TEXT").type, xcb_atom_t{XCB_ATOM_NONE});
                    }},
        RequestCase{"MultipleFromAWindowDestroyedBehindTheRequest",
                    [](RawRequestor& requestor) {
                        requestor.convertFromVanishingWindow("MULTIPLE", {"UTF8_STRING", "_TEXT"});
                    }},
        RequestCase{
            "MultipleForAWindowThatNeverExisted",
            [](RawRequestor& requestor) { requestor.requestForMissingWindow("MULTIPLE"); }}),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return info.param.name; });

} // namespace
