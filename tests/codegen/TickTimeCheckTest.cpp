// Blocks that turn a fixed time into 250-cycle timer ticks, built at clocks
// where a tick is long or odd: a time of 0 ticks is refused before any source
// is written, a time the ticks make more than 1 % off is built with a hint
// naming the block, the time set and the time the PIC makes.

#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/logic/OPuls.h"
#include "blocks/logic/OTimer.h"
#include "blocks/periph/OUart.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/Settings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

enum TKind { Clock, Monoflop, Delay, UartTimeout, UartGap };
// Indexed by TKind for the test names, so its order must match the enum's.
const char* const KindNames[] = {"Clock", "Monoflop", "Delay", "UartTimeout", "UartGap"};

struct TTickRow {
    TKind Kind;
    uint32_t Fosc;
    int Ms;        // clock: the period; UART gap: the baud index
    int Message;   // 0: none, 640 refused, 641 hinted
    const char* Line; // the message's line, in English
};

// A tick is 250 cycles of 4 clocks: at 500000 Hz that is 2 ms, so the 2 ms clock's 1 ms half
// period becomes one tick and a 4 ms period; at 32768 Hz a tick is about 30.5 ms, so a 5 ms half
// period rounds to 0.
const TTickRow Rows[] = {
    {Clock, 32768, 10, 640, "TR1: 10 ms -> 0 ms is shorter than half a timer tick at this clock and would become 0 ticks!"},
    {Clock, 32768, 100, 641, "TR1: 100 ms -> 122.07 ms (set -> on the PIC): the timer tick of this clock makes the "
                             "time more than 1 % off."},
    {Clock, 500000, 2, 641, "TR1: 2 ms -> 4 ms (set -> on the PIC): the timer tick of this clock makes the time more "
                            "than 1 % off."},
    {Clock, 500000, 10, 641, "TR1: 10 ms -> 12 ms (set -> on the PIC): the timer tick of this clock makes the time "
                             "more than 1 % off."},
    {Clock, 500000, 100, 0, nullptr},
    {Clock, 3686400, 2, 641, "TR1: 2 ms -> 2.17 ms (set -> on the PIC): the timer tick of this clock makes the time "
                             "more than 1 % off."},
    {Clock, 3686400, 1000, 0, nullptr},
    {Monoflop, 250000, 50, 641, "MF1: 50 ms -> 52 ms (set -> on the PIC): the timer tick of this clock makes the time "
                                "more than 1 % off."},
    {Monoflop, 32768, 10, 640, "MF1: 10 ms -> 0 ms is shorter than half a timer tick at this clock and would become 0 "
                               "ticks!"},
    {Delay, 32768, 1, 640, "MF1: 1 ms -> 0 ms is shorter than half a timer tick at this clock and would become 0 "
                           "ticks!"},
    {Delay, 3686400, 1, 641, "MF1: 1 ms -> 1.09 ms (set -> on the PIC): the timer tick of this clock makes the time "
                             "more than 1 % off."},
    {UartTimeout, 250000, 1, 640, "UART1: 1 ms -> 0 ms is shorter than half a timer tick at this clock and would "
                                  "become 0 ticks!"},
    {UartGap, 3686400, 2, 641, "UART1: 4 ms -> 4.07 ms (set -> on the PIC): the timer tick of this clock makes the "
                               "time more than 1 % off."},
    // The counter passes 254 ticks at most: 12.7 ms at 20 MHz.
    {UartGap, 20000000, 0, 641, "UART1: 15 ms -> 12.7 ms (set -> on the PIC): the timer tick of this clock makes the "
                                "time more than 1 % off."},
    // Controls: whole-MHz clocks make every whole millisecond exactly.
    {Clock, 4000000, 2, 0, nullptr},
    {Monoflop, 4000000, 1, 0, nullptr},
    {UartGap, 4000000, 2, 0, nullptr},
    {Clock, 20000000, 2, 0, nullptr},
    {Delay, 20000000, 1, 0, nullptr},
    {UartTimeout, 20000000, 1, 0, nullptr},
};

void AddBlock(const TTickRow& row)
{
    if (row.Kind == Clock) {
        auto* timer = static_cast<TOTimer*>(CreateObjectByType(otTimer, 100, 100));
        timer->Name = "TR1";
        // The row gives the period; the timer is set by its half, so an odd Ms loses its half
        // millisecond.
        timer->HalfPeriod = static_cast<uint16_t>(row.Ms / 2);
        timer->Output->SetSignalName("RD.0");
    } else if (row.Kind == Monoflop || row.Kind == Delay) {
        auto* puls = static_cast<TOPuls*>(CreateObjectByType(otPuls, 100, 100));
        puls->Name = "MF1";
        puls->IsDelay = row.Kind == Delay;
        puls->Length = static_cast<uint16_t>(row.Ms);
        puls->Input->SetSignalName("RB.0");
        puls->Output->SetSignalName("RD.0");
    } else {
        auto* uart = static_cast<TOUart*>(CreateObjectByType(otUart, 100, 100));
        uart->Name = "UART1";
        // A UART row sets either the baud index or the timeout and leaves the other 0.
        uart->BaudIndex = row.Kind == UartGap ? static_cast<uint8_t>(row.Ms) : 0;
        uart->TimeoutMs = row.Kind == UartTimeout ? static_cast<uint8_t>(row.Ms) : 0;
    }
}

class TickTimeCheck : public ::testing::TestWithParam<TTickRow> {};

} // namespace

TEST_P(TickTimeCheck, ZeroTicksAreRefusedAndATimeMoreThanOnePercentOffIsHinted)
{
    const TTickRow& row = GetParam();
    TSourceProject project("PIC16F887");
    ASSERT_TRUE(project.Loaded());
    // Language is global; it is restored at the end so the English messages expected here do not
    // change later tests.
    const int savedLanguage = Language;
    Language = 2; // English
    ProjectSettings.OscFrequency = row.Fosc;
    CurrentPage = 0;
    AddBlock(row);
    // The plan is tidied before compiling, as a build from the editor would be.
    TidyProject();
    TTempDir dir;
    const std::string path = dir.File("tick.asm");
    const std::string source = CompilePlanSource(path);

    // Control rows expect no message at all, and each one that appears is reported as its own
    // failure.
    if (row.Message == 0) {
        for (const auto& m : project.Sink.Messages)
            ADD_FAILURE() << m.Heading << ": " << m.Text;
    } else {
        EXPECT_TRUE(project.Shown(row.Message));
        bool found = false;
        for (const auto& m : project.Sink.Messages)
            found = found || m.Text == row.Line;
        EXPECT_TRUE(found) << row.Line;
    }
    // A refused build must leave an empty source and write no file; any other build writes the
    // file at path.
    const bool refused = row.Message == 640;
    EXPECT_EQ(source.empty(), refused);
    EXPECT_EQ(std::filesystem::exists(path), !refused);
    Language = savedLanguage;
}

// Names such as Clock10_32768Hz combine kind, Ms and clock, which must stay unique across rows.
INSTANTIATE_TEST_SUITE_P(Clocks, TickTimeCheck, ::testing::ValuesIn(Rows), [](const auto& info) {
    return std::string(KindNames[info.param.Kind]) + std::to_string(info.param.Ms) + "_" +
           std::to_string(info.param.Fosc) + "Hz";
});
