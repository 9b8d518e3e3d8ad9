// The download's steps against a scripted link: what is sent when, and the
// ends that need no target (an empty file, a link that does not open).

#include "app/download/BootDownload.h"
#include "link/BootLink.h"
#include "link/LinkTestSupport.h"
#include "model/MessageCatalogue.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// Answers each record from a queue of replies (6 when it runs out), through
// the event loop, and records every call.
class TScriptedLink : public TBootLink {
public:
    // The call is noted whether or not Opens lets it succeed, so a failed open still shows "open"
    // in Calls.
    bool Open() override
    {
        Calls.push_back("open");
        return Opens;
    }
    void Close() override { Calls.push_back("close"); }
    bool Send(std::string_view bytes) override
    {
        Calls.push_back("send " + std::string(bytes));
        return true;
    }
    // Each expect takes the next scripted byte, or 6 once the queue is empty, so an unscripted run
    // is answered 6 throughout.
    void ExpectReply(TReplyHandler done) override
    {
        Calls.push_back("expect");
        const uint8_t byte = Replies.empty() ? 6 : Replies.front();
        if (!Replies.empty())
            Replies.pop_front();
        // Here done runs before ExpectReply returns, and no "reply" entry is noted.
        if (AnswerAtOnce) {
            done(byte, false);
            return;
        }
        // Otherwise the answer is posted to context through the event loop, so RunDownload, which
        // returns the end, must run that loop itself until the replies arrive.
        QMetaObject::invokeMethod(
            &context,
            [this, done, byte] {
                Calls.push_back("reply " + std::to_string(byte));
                done(byte, false);
            },
            Qt::QueuedConnection);
    }

    bool Opens = true;
    // The reply is there before ExpectReply returns, as a fast UDP target's can be.
    bool AnswerAtOnce = false;
    std::deque<uint8_t> Replies;
    std::vector<std::string> Calls;
    // context serves only as the receiver of the queued answers.
    QObject context;
};

} // namespace

TEST(BootDownload, EachRecordWaitsForTheReplyToTheOneBefore)
{
    TScriptedLink link;
    // Sent grows by one for each record answered, the last one included.
    const TDownloadEnd end = RunDownload(link, {":A", ":B", ":00000001FF"});
    EXPECT_EQ(end.Status, "Ready");
    EXPECT_FALSE(end.Error);
    EXPECT_EQ(end.Sent, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(link.Calls, (std::vector<std::string>{"open", "send :A", "expect", "reply 6", "send :B", "expect", "reply 6",
                                                    "send :00000001FF", "expect", "reply 6", "close"}));
}

TEST(BootDownload, TheFirstRefusalEndsItAndClosesTheLink)
{
    TScriptedLink link;
    // The second reply, 21, refuses ":B", so ":C" never goes out, and Sent still counts the
    // refused record.
    link.Replies = {6, 21};
    const TDownloadEnd end = RunDownload(link, {":A", ":B", ":C"});
    EXPECT_EQ(end.Status, "Error: <checksum-error>");
    EXPECT_TRUE(end.Error);
    EXPECT_EQ(end.Sent, (std::vector<int>{1, 2}));
    EXPECT_EQ(link.Calls.back(), "close");
}

TEST(BootDownload, RepliesWaitingAtOnceDoNotNestTheRecords)
{
    TScriptedLink link;
    link.AnswerAtOnce = true;
    // There are 200000 records, each answered at once; a download that sent each next record from
    // inside the reply handler would nest that deep.
    const std::vector<std::string> records(200000, ":00000001FF");
    const TDownloadEnd end = RunDownload(link, records);
    EXPECT_EQ(end.Status, "Ready");
    EXPECT_EQ(end.Sent.size(), records.size());
}

TEST(BootDownload, AnEmptyFileIsReadyWithNothingSent)
{
    TScriptedLink link;
    const TDownloadEnd end = RunDownload(link, {});
    EXPECT_EQ(end.Status, "Ready");
    EXPECT_TRUE(end.Sent.empty());
    EXPECT_EQ(link.Calls, (std::vector<std::string>{"open", "close"}));
}

TEST(BootDownload, ALinkThatDoesNotOpenIsReportedAndNothingIsSent)
{
    TScriptedLink link;
    link.Opens = false;
    const TDownloadEnd end = RunDownload(link, {":00000001FF"});
    EXPECT_EQ(end.Status, "Error: " + MessageText(86));
    EXPECT_TRUE(end.Error);
    EXPECT_EQ(link.Calls, (std::vector<std::string>{"open", "close"}));
}

TEST(BootDownload, StatusTextsOfTheReplies)
{
    // 6 reads as ready and 21 as a checksum error; any other byte is named in angle brackets, and
    // a time-out overrides whatever byte comes with it.
    EXPECT_EQ(BootStatusForReply(6, false), "Ready");
    EXPECT_EQ(BootStatusForReply(21, false), "Error: <checksum-error>");
    EXPECT_EQ(BootStatusForReply(0, false), "Error: returns <0>");
    EXPECT_EQ(BootStatusForReply(255, false), "Error: returns <255>");
    EXPECT_EQ(BootStatusForReply(0, true), "Error: <time-out>");
}
