// The PIC18 core run with a test's own registers behind a TCoreIo, as the
// boot-loader download check drives it: TBLRD and TBLWT in each of their four
// modes reach the Io at the right program-memory address with TABLAT's byte,
// TBLPTR is read and moved through the Io where the Io holds it (as a model
// of the self-write controller does), and the run ends as soon as the Io is
// finished, not at the cycle limit.

#include "SourceProject.h"

#include "model/PicDevice.h"
#include "support/CoreIo.h"
#include "support/PicCoreRun.h"
#include "support/PicSim.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

struct TTableAccess {
    bool Write;
    uint32_t Address;
    uint8_t Value;
    bool operator==(const TTableAccess&) const = default;
};

uint32_t RegisterAddress(const char* name)
{
    int address = 0, mask = 0;
    EXPECT_TRUE(FindRegister(name, address, mask)) << name;
    return static_cast<uint32_t>(address);
}

// Holds TBLPTRL/H/U itself, logs the table accesses, is done after the first.
class TTableLog : public TCoreIo {
public:
    TTableLog() : low_(RegisterAddress("TBLPTRL")) {}

    bool Handles(uint32_t address) const override { return address >= low_ && address <= low_ + 2; }
    uint8_t Read(uint32_t address) override { return regs_[address]; }
    void Write(uint32_t address, uint8_t value) override { regs_[address] = value; }
    uint8_t TableRead(uint32_t address) override
    {
        const auto value = static_cast<uint8_t>((address & 0xFF) ^ 0x5A);
        Accesses.push_back({false, address, value});
        return value;
    }
    void TableWrite(uint32_t address, uint8_t value) override { Accesses.push_back({true, address, value}); }
    bool Finished() const override { return !Accesses.empty(); }
    std::string Fault() const override { return ""; }

    uint32_t Pointer() { return regs_[low_ + 2] << 16 | regs_[low_ + 1] << 8 | regs_[low_]; }

    std::vector<TTableAccess> Accesses;

private:
    uint32_t low_;
    std::map<uint32_t, uint8_t> regs_;
};

struct TTableCase {
    const char* Instruction;
    TTableAccess Access; // TBLPTR starts at 0x011234, TABLAT at 0xA5
    uint32_t PointerAfter;
};

const TTableCase tableCases[] = {
    {"TBLWT*", {true, 0x011234, 0xA5}, 0x011234},
    {"TBLWT*+", {true, 0x011234, 0xA5}, 0x011235},
    {"TBLWT*-", {true, 0x011234, 0xA5}, 0x011233},
    {"TBLWT+*", {true, 0x011235, 0xA5}, 0x011235},
    {"TBLRD*", {false, 0x011234, 0x34 ^ 0x5A}, 0x011234},
    {"TBLRD*+", {false, 0x011234, 0x34 ^ 0x5A}, 0x011235},
    {"TBLRD*-", {false, 0x011234, 0x34 ^ 0x5A}, 0x011233},
    {"TBLRD+*", {false, 0x011235, 0x35 ^ 0x5A}, 0x011235},
};

} // namespace

TEST(Pic18CoreIo, TableAccessesReachTheIoAndTheRunEndsWhenItIsFinished)
{
    TSourceProject project("PIC18F452");
    ASSERT_TRUE(project.Loaded());
    for (const TTableCase& c : tableCases) {
        SCOPED_TRACE(c.Instruction);
        TPicSim sim;
        const TAssembly assembly = sim.Assemble(
            std::string("\tLIST P=18F452\n\tINCLUDE \"") + PicDevice.IncludeFile +
            "\"\n\tORG 0\n\tMOVLW 0x01\n\tMOVWF TBLPTRU,A\n\tMOVLW 0x12\n\tMOVWF TBLPTRH,A\n\tMOVLW 0x34\n"
            "\tMOVWF TBLPTRL,A\n\tMOVLW 0xA5\n\tMOVWF TABLAT,A\n\t" + c.Instruction +
            "\n\t" + c.Instruction + "\nLOOP\tBRA LOOP\n\tEND\n");
        ASSERT_TRUE(assembly.Ok) << assembly.Errors;
        TTableLog io;
        TCoreRunRequest request;
        request.Io = &io;
        const TCoreRun run = RunCore(assembly, request);
        EXPECT_EQ(run.Fault, "");
        EXPECT_EQ(io.Accesses, std::vector<TTableAccess>{c.Access}); // the second one never ran
        EXPECT_EQ(io.Pointer(), c.PointerAfter);
        EXPECT_EQ(run.Ram.at(RegisterAddress("TABLAT")), c.Access.Value);
        EXPECT_LT(run.Cycles, 100u);
    }
}
