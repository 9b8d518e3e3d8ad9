/*
 * Resets the global plan, the signal list and the current page around each element test. For timed
 * tests it also sets the oscillator to 4 MHz and the simulation rate to 10, then puts the saved
 * values back afterwards.
 */
#include "support/ElementFixture.h"

#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/RamAlloc.h"
#include "model/Settings.h"

void TElementTest::SetUp()
{
    ClearProject();
    SignalList.clear();
    CurrentPage = 0;
}

void TElementTest::TearDown()
{
    ClearProject();
    SignalList.clear();
}

void TTimedElementTest::SetUp()
{
    TElementTest::SetUp();
    savedFosc_ = ProjectSettings.OscFrequency;
    savedRate_ = EnvSettings.SimRate;
    ProjectSettings.OscFrequency = 4000000;
    EnvSettings.SimRate = 10;
}

void TTimedElementTest::TearDown()
{
    // The base TearDown runs first, then the settings are put back in the reverse order of SetUp.
    TElementTest::TearDown();
    EnvSettings.SimRate = savedRate_;
    ProjectSettings.OscFrequency = savedFosc_;
}

uint32_t& TTimedElementTest::Signal(const std::string& name, uint32_t value)
{
    // The reference points into the entry just added, which TearDown clears with the rest of
    // SignalList.
    SignalList.push_back(TSignalRec{name, false, "11111111", "00000000", value});
    return SignalList.back().Data;
}
