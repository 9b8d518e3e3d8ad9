/*
 * Checks that ClampWithMessage reads a text as an integer and holds it between a minimum and a
 * maximum. When the value is outside that range it reports exactly one error to the recording
 * sink. That error's heading ends in the number of the broken limit, and its text starts with the
 * given name.
 */
#include "model/Utils.h"

#include "model/Settings.h"
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

namespace {

TEST(ClampWithMessage, LimitsTheValueAndReportsTheBrokenLimit)
{
    struct TCase {
        const char* Text;
        int Expected;
        const char* Heading; // empty: no message; message 92 above, 93 below
    };
    const TCase cases[] = {
        {"5", 5, ""},
        {"1", 1, ""},
        {"10", 10, ""},
        {"abc", 1, ""}, // not a number: the minimum, silently
        {"11", 10, "92"},
        {"0", 1, "93"},
        {"-7", 1, "93"},
    };
    EnvSettings.ReDirectErrors = true;
    for (const TCase& c : cases) {
        TRecordingSink sink;
        // As the rows read it, the arguments are name, text, minimum 1, message above, message
        // below, and maximum 10. So "11" returns 10 with message 92, and "-7" returns 1 with
        // message 93.
        EXPECT_EQ(ClampWithMessage("MUX1", c.Text, 1, 92, 93, 10), c.Expected) << c.Text;
        if (*c.Heading == '\0') {
            EXPECT_TRUE(sink.Messages.empty()) << c.Text;
            continue;
        }
        ASSERT_EQ(sink.Messages.size(), 1u) << c.Text;
        EXPECT_EQ(sink.Messages[0].Kind, mkError);
        EXPECT_TRUE(sink.Messages[0].Heading.ends_with(c.Heading)) << sink.Messages[0].Heading;
        EXPECT_TRUE(sink.Messages[0].Text.starts_with("MUX1: ")) << sink.Messages[0].Text;
    }
}

} // namespace
