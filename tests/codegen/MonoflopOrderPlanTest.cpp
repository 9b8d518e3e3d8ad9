// Mono-flops compiled by the compile driver and run in gpsim pass by pass:
// in the pass where a pulse's time is up, the time is looked at before the
// input, on the PIC as on screen. An edge in that pass starts the next pulse;
// an input that rose during the pulse and stays high does not. The pulse's
// end is put into that pass by setting its counter, on the PIC and on screen,
// or by a time grid on which every pass takes one simulation tick.

#include "GpsimAnswers.h"
#include "StepPlan.h"

#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OPuls.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/Settings.h"
#include "model/Timing.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

const char* const Devices[] = {"PIC16F887", "PIC18F4520", "PIC16F505", "PIC16F1788"};
constexpr uint16_t LengthMs = 40;
constexpr size_t EndPass = 3; // the pass whose pulse time is up

struct TOrderCase {
    const char* What;
    bool Retrigger;
    std::vector<uint32_t> Input; // IN.0 per pass
    int Level;                   // the output after the end pass
};

const TOrderCase Cases[] = {
    {"edge in the end pass", false, {1, 0, 0, 1, 1}, 1},
    {"edge in the end pass, retriggerable", true, {1, 0, 0, 1, 1}, 1},
    {"input high since the pulse", false, {1, 0, 1, 1, 1}, 0},
    {"no edge", false, {1, 0, 0, 0, 0}, 0},
};

class MonoflopOrder : public ::testing::TestWithParam<std::tuple<int, bool>> {};

} // namespace

TEST_P(MonoflopOrder, PulseEndIsSeenBeforeTheInputOnThePicAsOnScreen)
{
    const std::string device = Devices[std::get<0>(GetParam())];
    for (const TOrderCase& c : Cases) {
        TSourceProject project(device);
        ASSERT_TRUE(project.Loaded()) << device;
        EnvSettings.Optimize = std::get<1>(GetParam());
        CurrentPage = 0;
        std::vector<std::vector<uint32_t>> rows;
        for (uint32_t level : c.Input)
            rows.push_back({level});
        TStepPlan plan({{"IN", 1}}, rows);
        auto* puls = static_cast<TOPuls*>(CreateObjectByType(otPuls, 100, 100));
        puls->Length = LengthMs;
        puls->Retrigger = c.Retrigger;
        puls->Input->SetSignalName("IN.0");
        puls->Output->SetSignalName("Q.0");
        ASSERT_TRUE(plan.Build(project, device)) << c.What;

        // The counter a few ticks past the length, so a tick in between does not matter.
        const auto ticks = static_cast<uint32_t>(MsToLoops(LengthMs, TimerTickCycles) + 3);
        std::ostringstream script;
        script << plan.PassByPassScript(2000000);
        for (size_t pass = 0; pass <= EndPass; ++pass)
            script << "run\n";
        script << "reg(" << Hex(plan.Address(puls->Name)) << ") = " << Hex(ticks & 0xFF) << "\n"
               << "reg(" << Hex(plan.Address(puls->Name, 1)) << ") = " << Hex(ticks >> 8) << "\n"
               << "run\n"
               << "echo RESULTS\n"
               << "reg(" << Hex(plan.Address("Q")) << ")\n";
        const std::vector<uint32_t> values = GpsimValues(RunGpsim(plan.Assembly().CodFile, script.str()));
        ASSERT_EQ(values.size(), 1u) << device << " " << c.What;

        TStepPlan::StartSimulation();
        for (size_t pass = 0; pass <= EndPass; ++pass) {
            if (pass == EndPass)
                puls->SimCounter = LengthMs;
            plan.SimulateRow(pass);
        }
        const std::string what = device + " bank optimisation " + std::to_string(EnvSettings.Optimize) + ": " + c.What;
        EXPECT_EQ(static_cast<int>(values[0] & 1), c.Level) << what << " on the PIC";
        EXPECT_EQ(puls->Output->Value, c.Level) << what << " on screen";
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, MonoflopOrder, ::testing::Combine(::testing::Range(0, 4), ::testing::Bool()));

// A mono-flop whose output comes back to its input through one inversion, at
// the input or at the output. At a pulse's end the input rises in the same
// pass and starts the next pulse; a pulse shorter than a pass ends in every
// pass and starts again at once, as the PIC looks at its input once more
// after starting it. So the output stays high from the first pass on.
struct TFeedbackCase {
    const char* What;
    uint16_t LengthMs;
    bool InvertedOutput; // else the input is inverted; the net shows the output inverted
};

const TFeedbackCase FeedbackCases[] = {
    {"pulse of 3.5 passes, inverted input", 35, false},
    {"pulse of half a pass, inverted input", 5, false},
    {"pulse of 3.5 passes, inverted output", 35, true},
    {"pulse of half a pass, inverted output", 5, true},
};

TEST_P(MonoflopOrder, AnOutputFedBackInvertedStartsTheNextPulseInThePassThePulseEnds)
{
    const std::string device = Devices[std::get<0>(GetParam())];
    constexpr int PassMs = 10;
    constexpr size_t Passes = 12;
    for (const TFeedbackCase& c : FeedbackCases)
        for (const bool retrigger : {false, true}) {
            TSourceProject project(device);
            ASSERT_TRUE(project.Loaded()) << device;
            EnvSettings.Optimize = std::get<1>(GetParam());
            EnvSettings.SimRate = PassMs;
            CurrentPage = 0;
            TStepPlan plan({{"IN", 1}}, std::vector<std::vector<uint32_t>>(Passes, {0}));
            plan.KeepTimeGrid(static_cast<int>(MsToLoops(PassMs, TimerTickCycles)));
            auto* puls = static_cast<TOPuls*>(CreateObjectByType(otPuls, 100, 100));
            puls->Length = c.LengthMs;
            puls->Retrigger = retrigger;
            auto* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 200, 100));
            NodeConnect(node, puls->Output);
            NodeConnect(node, puls->Input);
            node->SetSignalName("Q.0");
            (c.InvertedOutput ? puls->Output : puls->Input)->Inverted = 1;
            ASSERT_TRUE(plan.Build(project, device)) << c.What;

            std::ostringstream script;
            script << plan.PassByPassScript(2000000) << "echo RESULTS\n";
            for (size_t pass = 0; pass < Passes; ++pass)
                script << "run\nreg(" << Hex(plan.Address("Q")) << ")\n";
            const std::vector<uint32_t> values = GpsimValues(RunGpsim(plan.Assembly().CodFile, script.str()));
            ASSERT_EQ(values.size(), Passes) << device << " " << c.What;

            TStepPlan::StartSimulation();
            const std::string what = device + " " + c.What + (retrigger ? ", retriggerable" : "") +
                                     ", bank optimisation " + std::to_string(EnvSettings.Optimize) + ", pass ";
            for (size_t pass = 0; pass < Passes; ++pass) {
                if (pass > 0)
                    plan.SimulateRow(pass - 1);
                const int level = (pass > 0 ? 1 : 0) ^ (c.InvertedOutput ? 1 : 0);
                EXPECT_EQ(static_cast<int>(values[pass] & 1), level) << what << pass << " on the PIC";
                EXPECT_EQ(static_cast<int>(node->Value & 1), level) << what << pass << " on screen";
            }
        }
}
