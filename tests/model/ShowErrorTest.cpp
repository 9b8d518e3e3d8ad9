/*
 * Tests ShowError, which builds one line from a message number, a kind and two optional texts,
 * records it through the active sink, and updates the globals ErrorCount and BuildAborted. Every
 * test starts with the same setup: English, errors shown as dialogs, CurrentObjName "LG1: ", one
 * element named LG1, and a host that records which elements ShowError brings into view. The tests
 * cover how the texts are put in front of the message. They also cover when errors go to the
 * message window instead of a dialog, and how an aborted build silences hints and errors but still
 * shows questions and notices. The last test covers how TReportHold keeps reports back until it is
 * released.
 */
#include "model/DFehler.h"
#include "model/MessageCatalogue.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/Settings.h"
#include "model/SheetHost.h"
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int English = 2;
// Message numbers used below: the expected lines show that 53 reads "Invalid bit-name!" and 102
// reads "really delete it?" in English.
constexpr int MessageInvalidBitName = 53;
constexpr int MessageReallyDelete = 102;
constexpr int MessageRetiredObjects = 87;

// Remembers which elements were brought into view.
class TRecordingSheetHost : public TSheetHost {
public:
    TCanvas* PageCanvas(int, int&, int&) override { return nullptr; }
    // Names are kept in call order, so tests can compare against an exact list; PageCanvas returns
    // null because no test draws.
    void ShowElement(TOBauteil& element) override { Shown.push_back(element.Name); }
    std::vector<std::string> Shown;
};

class ShowErrorTest : public testing::Test {
protected:
    // Language and ReDirectErrors are global and shared by all tests, so they are saved here and
    // put back by the destructor.
    ShowErrorTest() : savedLanguage_(Language), savedRedirect_(EnvSettings.ReDirectErrors) {
        Language = English;
        EnvSettings.ReDirectErrors = false;
        CurrentObjName = "LG1: ";
        // The element's name must match the part of CurrentObjName before the colon, or an error
        // has no element to show.
        ObjList.Append(std::make_unique<TOBauteil>(nullptr, 100, 100))->Name = "LG1";
        SetSheetHost(&host);
    }
    ~ShowErrorTest() override {
        // Undoes the constructor's steps in reverse order, detaching the host before the element
        // list is emptied.
        SetSheetHost(nullptr);
        ObjList.Clear();
        CurrentObjName.clear();
        EnvSettings.ReDirectErrors = savedRedirect_;
        Language = savedLanguage_;
    }

    // Callers must have recorded at least one message first, because back() on an empty vector is
    // undefined.
    const TRecordedMessage& Last() const { return sink.Messages.back(); }

    TRecordingSink sink;
    TRecordingSheetHost host;

private:
    int savedLanguage_;
    bool savedRedirect_;
};

TEST_F(ShowErrorTest, MessageLinePutsTheTextsInFront) {
    struct Row {
        int n;
        int kind;
        std::string text1;
        std::string text2;
        std::string line;
    };
    // A hint puts ": " after text1 unless it already ends that way, so "LG1" and "LG1: " give the
    // same line. A question adds the colon only when text2 follows, so "Device" alone gives
    // "Device really delete it?". Every row, questions included, expects the heading "Hint".
    const Row rows[] = {
        {MessageInvalidBitName, mkHint, "", "", "Invalid bit-name!"},
        {MessageInvalidBitName, mkHint, "LG1", "", "LG1: Invalid bit-name!"},
        {MessageInvalidBitName, mkHint, "LG1: ", "", "LG1: Invalid bit-name!"}, // the element name as a build gives it
        {MessageInvalidBitName, mkHint, "LG1", "Y", "LG1: Y Invalid bit-name!"},
        {MessageInvalidBitName, mkHint, "LG1: ", "Y", "LG1: Y Invalid bit-name!"},
        {MessageInvalidBitName, mkHint, "", "Y", "Y Invalid bit-name!"},
        {MessageReallyDelete, mkQuestion, "", "", "really delete it?"},
        {MessageReallyDelete, mkQuestion, "Device", "", "Device really delete it?"},
        {MessageReallyDelete, mkQuestion, "Device", "EE1", "Device: EE1 really delete it?"},
        {80, mkHint, "LG1", "", "LG1: "},
    };
    for (const Row& row : rows) {
        ShowError(row.n, row.kind, row.text1, row.text2);
        EXPECT_EQ(Last().Text, row.line) << "message " << row.n << " with \"" << row.text1 << "\", \"" << row.text2 << "\"";
        EXPECT_EQ(Last().Heading, "Hint");
    }
}

TEST_F(ShowErrorTest, ErrorAsDialogStopsTheBuildAndShowsTheElement) {
    // Shown as a dialog, an error returns mrCancel, counts once, aborts the build and brings LG1
    // into view.
    EXPECT_EQ(ShowError(MessageInvalidBitName, mkError, "LG1"), mrCancel);
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_FALSE(Last().InMessageWindow);
    EXPECT_EQ(Last().Kind, mkError);
    EXPECT_EQ(Last().Heading, "Error 53");
    EXPECT_EQ(Last().Text, "LG1: Invalid bit-name!");
    EXPECT_EQ(ErrorCount, 1u);
    EXPECT_EQ(BuildAborted, 1);
    EXPECT_EQ(host.Shown, std::vector<std::string>{"LG1"});
}

TEST_F(ShowErrorTest, ErrorHeadingFollowsTheLanguage) {
    Language = 1;
    ShowError(MessageInvalidBitName, mkError);
    EXPECT_EQ(Last().Heading, "Fehler 53");
    EXPECT_EQ(Last().Text, "Ungültige Bit-Bezeichnung!");
}

TEST_F(ShowErrorTest, RedirectedErrorsAreListedUntilTheFifthEndsTheBuild) {
    EnvSettings.ReDirectErrors = true;
    // Redirected errors return mrNone and go to the message window; the first four leave the build
    // running.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(ShowError(MessageInvalidBitName, mkError, "LG1"), mrNone);
        EXPECT_EQ(BuildAborted, 0) << "after error " << i;
    }
    EXPECT_EQ(ShowError(MessageInvalidBitName, mkError, "LG1"), mrNone);
    EXPECT_EQ(BuildAborted, 1);
    // Once the fifth error has aborted the build, this sixth one is neither recorded nor counted,
    // so five messages remain.
    EXPECT_EQ(ShowError(MessageInvalidBitName, mkError, "LG1"), mrNone);

    ASSERT_EQ(sink.Messages.size(), 5u);
    for (const TRecordedMessage& message : sink.Messages) {
        EXPECT_TRUE(message.InMessageWindow);
        EXPECT_EQ(message.Kind, mkError);
        EXPECT_EQ(message.Heading, "Error 53");
        EXPECT_EQ(message.Text, "LG1: Invalid bit-name!");
    }
    EXPECT_EQ(ErrorCount, 5u);
    EXPECT_TRUE(host.Shown.empty());
}

TEST_F(ShowErrorTest, RedirectedHintIsListedAndNotCounted) {
    EnvSettings.ReDirectErrors = true;
    EXPECT_EQ(ShowError(MessageInvalidBitName, mkHint, "LG1"), mrNone);
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_TRUE(Last().InMessageWindow);
    EXPECT_EQ(Last().Kind, mkHint);
    EXPECT_EQ(Last().Heading, "Hint");
    EXPECT_EQ(ErrorCount, 0u);
    EXPECT_EQ(BuildAborted, 0);
}

TEST_F(ShowErrorTest, QuestionReturnsTheButtonAndCancelStopsTheBuild) {
    // Each pass resets BuildAborted and scripts the sink's reply in Answers. ShowError returns
    // that reply, and only mrCancel aborts the build.
    EnvSettings.ReDirectErrors = true; // questions never go to the message window
    struct Row {
        int answer;
        uint8_t aborted;
    };
    for (const Row row : {Row{mrYes, 0}, Row{mrNo, 0}, Row{mrCancel, 1}}) {
        BuildAborted = 0;
        sink.Answers = {row.answer};
        EXPECT_EQ(ShowError(4, mkQuestion), row.answer);
        EXPECT_FALSE(Last().InMessageWindow);
        EXPECT_EQ(Last().Kind, mkQuestion);
        EXPECT_EQ(Last().Text, "Current file not saved! Save  now?");
        EXPECT_EQ(BuildAborted, row.aborted) << "answer " << row.answer;
    }
    EXPECT_EQ(ErrorCount, 0u);
}

TEST_F(ShowErrorTest, AbortedBuildSilencesHintsAndErrorsButStillAsksQuestions) {
    // With the build aborted, hints and errors are silent in both modes, while the question and
    // notice below still reach the sink.
    BuildAborted = 1;
    for (bool redirect : {false, true}) {
        EnvSettings.ReDirectErrors = redirect;
        EXPECT_EQ(ShowError(MessageInvalidBitName, mkHint), mrNone);
        EXPECT_EQ(ShowError(MessageInvalidBitName, mkError), mrNone);
    }
    EXPECT_TRUE(sink.Messages.empty());
    EXPECT_EQ(ErrorCount, 0u);

    sink.Answers = {mrNo};
    EXPECT_EQ(ShowError(4, mkQuestion), mrNo);
    // A notice needs no reply and returns mrOk.
    EXPECT_EQ(ShowError(MessageRetiredObjects, mkNotice), mrOk);
    EXPECT_EQ(sink.Messages.size(), 2u);
}

TEST_F(ShowErrorTest, MessageZeroShowsNothing) {
    // Message number 0 shows nothing, returns mrNone for every kind, and leaves the counters
    // untouched.
    for (int kind : {mkHint, mkError, mkQuestion, mkNotice})
        EXPECT_EQ(ShowError(0, kind, "LG1"), mrNone) << "kind " << kind;
    EXPECT_TRUE(sink.Messages.empty());
    EXPECT_EQ(ErrorCount, 0u);
    EXPECT_EQ(BuildAborted, 0);
}

TEST_F(ShowErrorTest, NoticeShowsItsFiveLinesWithoutHeadingEvenWhenRedirected) {
    EnvSettings.ReDirectErrors = true;
    // A notice ignores redirection: it goes to a dialog without a heading, and its text is the
    // full NoticeText for the current language.
    EXPECT_EQ(ShowError(MessageRetiredObjects, mkNotice), mrOk);
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_FALSE(Last().InMessageWindow);
    EXPECT_EQ(Last().Kind, mkNotice);
    EXPECT_EQ(Last().Heading, "");
    EXPECT_EQ(Last().Text, NoticeText(MessageRetiredObjects, English));
}

TEST_F(ShowErrorTest, ElementToShowIsTheNameBeforeTheColon) {
    struct Row {
        std::string currentObjName;
        std::vector<std::string> shown;
    };
    const Row rows[] = {
        {"LG1: ", {"LG1"}},
        {"LG1", {"LG1"}},
        {"", {}},
        {"LG9: ", {}}, // no such element
    };
    // BuildAborted is cleared for each row because the error dialog aborts the build, which would
    // silence the next row. Text after the colon is ignored, a name without a colon works as is,
    // and an empty or unknown name shows nothing.
    for (const Row& row : rows) {
        host.Shown.clear();
        BuildAborted = 0;
        CurrentObjName = row.currentObjName;
        ShowError(MessageInvalidBitName, mkError);
        EXPECT_EQ(host.Shown, row.shown) << "CurrentObjName \"" << row.currentObjName << "\"";
    }
}

TEST_F(ShowErrorTest, UnknownKindIsShownAsAHint) {
    // Kind 9 is no known kind, so it is recorded as a hint and returns mrOk.
    EXPECT_EQ(ShowError(MessageInvalidBitName, 9), mrOk);
    EXPECT_EQ(Last().Kind, mkHint);
    EXPECT_EQ(Last().Heading, "Hint");
}

TEST_F(ShowErrorTest, WithoutSinkAQuestionIsCancelled) {
    // Without a sink a hint still returns mrOk, but a question returns mrCancel. The fixture's
    // sink is then made active again.
    SetMessageSink(nullptr);
    EXPECT_EQ(ShowError(MessageInvalidBitName, mkHint), mrOk);
    EXPECT_EQ(ShowError(4, mkQuestion), mrCancel);
    SetMessageSink(&sink);
}

} // namespace

// A build step tried again another way holds its reports: dropped, they
// leave no trace; released, they show in order, with the element each named,
// and count. Questions are asked at once.
TEST_F(ShowErrorTest, HeldReportsShowOnlyWhenReleased) {
    EnvSettings.ReDirectErrors = true;
    {
        // A hold that goes out of scope without Release discards what it kept. Holds answers
        // whether a report with that message number was kept.
        TReportHold dropped;
        ShowError(MessageInvalidBitName, mkError);
        EXPECT_TRUE(dropped.Holds(MessageInvalidBitName));
        EXPECT_FALSE(dropped.Holds(MessageReallyDelete));
    }
    EXPECT_TRUE(sink.Messages.empty());
    EXPECT_EQ(ErrorCount, 0u);

    TReportHold hold;
    ShowError(MessageInvalidBitName, mkError, "LG1");
    CurrentObjName = "LG2: ";
    ShowError(MessageInvalidBitName, mkHint);
    sink.Answers = {mrYes};
    // Questions bypass the hold: this one is recorded and answered at once, while the two kept
    // reports have not yet counted.
    EXPECT_EQ(ShowError(4, mkQuestion), mrYes);
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(Last().Kind, mkQuestion);
    EXPECT_EQ(ErrorCount, 0u);

    CurrentObjName = "LG3: ";
    // Release replays the kept reports under the element name each was raised with, then puts back
    // the CurrentObjName that was current before.
    hold.Release();
    ASSERT_EQ(sink.Messages.size(), 3u);
    EXPECT_EQ(sink.Messages[1].Heading, "Error 53");
    EXPECT_EQ(sink.Messages[1].Text, "LG1: Invalid bit-name!");
    EXPECT_EQ(sink.Messages[2].Kind, mkHint);
    EXPECT_EQ(CurrentObjName, "LG3: ");
    EXPECT_EQ(ErrorCount, 1u);
    // After the release reports show at once.
    ShowError(MessageInvalidBitName, mkHint, "LG1");
    EXPECT_EQ(sink.Messages.size(), 4u);
}
