// Plans with lookup tables and table calls compiled by the compile driver,
// assembled by gpasm and run in gpsim: after the sequencer has fed a run of
// indexes, every call's output equals the elements' own simulation. The
// long tables cross 256-word boundaries, so the carry into the high address
// byte is taken. On the 12-bit core, whose computed jumps reach the first
// half of a page, tables too long for the rest of that half behind the main
// loop lie on the next page or in front of the code.

#include "StepPlan.h"

#include "blocks/logic/OCall.h"
#include "blocks/logic/OTabelle.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "model/Settings.h"

#include <gtest/gtest.h>

namespace {

struct TTableUse {
    const char* table;
    uint32_t length;
    bool is16Bit;
    const char* index;
    const char* output;
};

// Long tables on the cores whose computed jumps reach all program memory; the
// baseline core jumps only into the first 256 words of a page.
const TTableUse longTables[] = {
    {"BYTES", 300, false, "IDX16", "V8"},
    {"WORDS", 200, true, "IDX16", "V16"},
    {"WIDE", 300, true, "IDX16", "W16"},
    {"SMALL", 10, false, "IDXS", "VS"},
};
const TTableUse baselineTables[] = {
    {"BYTES", 24, false, "IDX8", "V8"},
    {"WORDS", 12, true, "IDXS", "V16"},
};
// Behind the main loop the first of these reaches past the first half of
// page 0 and moves to page 1; the second then has no room left on page 1
// and lies at the start of the program.
const TTableUse twoPageTables[] = {
    {"BYTES", 200, false, "IDX8", "V8"},
    {"WORDS", 60, true, "IDXS", "V16"},
};
// One page: both go in front of the code.
const TTableUse onePageTables[] = {
    {"BYTES", 100, false, "IDX8", "V8"},
    {"WORDS", 40, true, "IDXS", "V16"},
};

struct TTableDevice {
    const char* Device;
    std::span<const TTableUse> Uses;
    // Values of interest of IDX8, IDX16 and IDXS.
    std::vector<std::vector<uint32_t>> Indexes;
    size_t Rows;
};

const TTableDevice devices[] = {
    {"PIC12F509", baselineTables, {{0, 1, 22, 23}, {0}, {0, 6, 11}}, 10},
    {"PIC16F887", longTables, {{0, 1, 127, 128, 199}, {0, 255, 256, 257, 298, 299}, {0, 5, 9}}, 24},
    {"PIC16F1825", longTables, {{0, 1, 127, 128, 199}, {0, 255, 256, 257, 298, 299}, {0, 5, 9}}, 24},
    {"PIC18F4520", longTables, {{0, 1, 127, 128, 199}, {0, 255, 256, 257, 298, 299}, {0, 5, 9}}, 24},
    {"PIC12F509", twoPageTables, {{0, 1, 128, 198, 199}, {0}, {0, 30, 59}}, 12},
    {"PIC12F508", onePageTables, {{0, 1, 50, 99}, {0}, {0, 20, 39}}, 12},
};

uint16_t EntryOf(const std::string& table, uint32_t i)
{
    return static_cast<uint16_t>((i * 2654435761u >> 7) ^ (table.size() * 0x1111u));
}

void BuildTablePlan(std::span<const TTableUse> uses)
{
    int y = 100;
    for (const TTableUse& use : uses) {
        auto* table = static_cast<TOTabelle*>(CreateObjectByType(otTabelle, 600, y += 80));
        table->SetName(use.table);
        table->Length = use.length;
        table->Is16Bit = use.is16Bit ? 1 : 0;
        for (uint32_t i = 0; i < use.length; ++i)
            table->Entries[i] = EntryOf(use.table, i);
    }
    for (const TTableUse& use : uses) {
        auto* call = static_cast<TOCall*>(CreateObjectByType(otCall, 900, y += 80));
        call->Name = use.table;
        call->Layout();
        call->In->SetSignalName(use.index);
        call->Out->SetSignalName(use.output);
    }
}

class TablePlan : public ::testing::TestWithParam<std::tuple<int, bool>> {};

} // namespace

TEST_P(TablePlan, CallsReadTheEntriesTheSimulationReads)
{
    const TTableDevice& row = devices[std::get<0>(GetParam())];
    const std::string device = row.Device;
    TSourceProject project(device);
    ASSERT_TRUE(project.Loaded()) << device;
    EnvSettings.Optimize = std::get<1>(GetParam());
    CurrentPage = 0;

    const std::vector<TStepVariable> inputs = {{"IDX8", 1}, {"IDX16", 2}, {"IDXS", 1}};
    const std::vector<std::vector<uint32_t>> rows = RandomWalkRows(row.Indexes, row.Rows, 7);
    TStepPlan plan(inputs, rows);
    BuildTablePlan(row.Uses);
    ASSERT_TRUE(plan.Build(project, device));

    std::vector<TStepVariable> read;
    for (const TTableUse& use : row.Uses)
        read.push_back({use.output, use.is16Bit ? 2 : 1});
    for (size_t steps : {size_t{5}, rows.size()}) {
        const auto pic = plan.RunOnPic(steps, read);
        plan.RunInSimulation(steps);
        for (const TTableUse& use : row.Uses) {
            const uint32_t* simulated = FindSignal(use.output);
            ASSERT_NE(simulated, nullptr) << use.output;
            EXPECT_EQ(pic.at(use.output), *simulated)
                << device << " optimize " << EnvSettings.Optimize << " steps " << steps << " " << use.table;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, TablePlan,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(devices))), ::testing::Bool()));
