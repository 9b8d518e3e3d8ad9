#include "model/Utils.h"

#include "model/DFehler.h"
#include "model/Settings.h"

#include <gtest/gtest.h>

namespace {

// Collects the errors that reach the message window.
class TRecordingSink : public TMessageSink {
public:
    int ShowDialog(int, const std::string& heading, const std::string&) override
    {
        Headings.push_back(heading);
        return mrOk;
    }
    void AppendToMessageWindow(int, const std::string& heading, const std::string&) override
    {
        Headings.push_back(heading);
    }
    std::vector<std::string> Headings;
};

class ClampWithMessageTest : public ::testing::Test {
protected:
    ClampWithMessageTest()
    {
        ErrorCount = 0;
        BuildAborted = 0;
        EnvSettings.ReDirectErrors = true;
        SetMessageSink(&sink_);
    }
    ~ClampWithMessageTest() override
    {
        SetMessageSink(nullptr);
        ErrorCount = 0;
        BuildAborted = 0;
    }

    TRecordingSink sink_;
};

TEST_F(ClampWithMessageTest, LimitsTheValueAndNamesTheBrokenLimit)
{
    struct TCase {
        const char* Text;
        int Expected;
        uint32_t Errors; // message 92 above, 93 below
        const char* Message;
    };
    const TCase cases[] = {
        {"5", 5, 0, ""},
        {"1", 1, 0, ""},
        {"10", 10, 0, ""},
        {"abc", 1, 0, ""}, // not a number: the minimum, silently
        {"11", 10, 1, "92"},
        {"0", 1, 1, "93"},
        {"-7", 1, 1, "93"},
    };
    for (const TCase& c : cases) {
        sink_.Headings.clear();
        ErrorCount = 0;
        EXPECT_EQ(ClampWithMessage("MUX1", c.Text, 1, 92, 93, 10), c.Expected) << c.Text;
        EXPECT_EQ(ErrorCount, c.Errors) << c.Text;
        ASSERT_EQ(sink_.Headings.size(), c.Errors) << c.Text;
        if (c.Errors > 0) {
            EXPECT_TRUE(sink_.Headings[0].ends_with(c.Message)) << sink_.Headings[0];
        }
    }
}

} // namespace
