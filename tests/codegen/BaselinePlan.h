#pragma once
// Plans for the 12-bit core, where a computed jump and a CALL reach only the
// first 256 words of a page: gates as filler code, tables with calls,
// multiplications and divisions, LCD texts and a copied text, built into
// ObjList for the placement tests.

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

class TDeclaringElement;
class TSourceProject;
struct TAssembly;
class TPicSim;

struct TBaselineDevice {
    const char* Device;
    const char* LcdPort; // data on bits 0..3, RS on bit 4, E on bit 5; null: no display fits
    const char* Input;
    int ArithmeticWidth; // the widest arithmetic whose variables the RAM holds: 0..2 = 8..24 bits, -1 none
};

// A table of the plan: its label and its program words.
struct TTableSpan {
    std::string Label;
    int32_t Words;
};

class TBaselinePlan {
public:
    explicit TBaselinePlan(unsigned seed) : rng_(seed) {}

    // A new plan in ObjList with the index and trigger bytes the blocks read.
    void Start();
    // The plan tidied, as a user's plan is before a build.
    void Finish();

    void AddGate(const TBaselineDevice& device, int i);
    // Table "TBL<letter>" of length entries read by one call.
    void AddTable(int i, bool is16Bit, uint32_t length);
    // A multiplication or division of width 0..2 (8..24 bits).
    void AddArithmetic(int i, int width, uint8_t function);
    // A clock generator on bit i of C2: its time is polled between the
    // elements, by a call of the timer routine after each.
    void AddTimer(int i);
    // A counter of two outputs on the edges of bit i of C2, reset by the input.
    void AddCounter(const TBaselineDevice& device, int i);
    void AddLcdModule(const TBaselineDevice& device);
    // Printed while trigger is 1 (default: bit i of the byte TRIG).
    void AddLcdText(int i, const std::string& text, const std::string& trigger = "");
    // A value in decimal brings the driver's conversion routines.
    void AddLcdValue();
    void AddCopyText();
    // The main code sets index byte IDX<i> to value.
    void SetIndex(int i, uint8_t value);

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    std::string Text(int length);

    // The variables the plan's blocks declare; a plan whose RAM does not
    // hold them all does not fit the device.
    const std::vector<std::string>& Variables() const { return variables_; }
    // Read after the plan is tidied, which numbers the blocks' names anew.
    std::vector<TTableSpan> Spans() const;
    // Puts the blocks that own tables at the end of ObjList in the order
    // given by a permutation of 0..n-1 over their present order.
    void OrderTables(const std::vector<size_t>& order) const;
    size_t TableOwners() const;

private:
    std::mt19937 rng_;
    std::vector<std::function<TTableSpan()>> spans_;
    std::set<int> declaredWidths_;
    std::vector<std::string> variables_;
    std::map<int, TDeclaringElement*> indexes_; // IDX<i> of table i
};

// How a plan's build came out. Refused: the message that ended it (39 ROM,
// 22 RAM, also for a variable the RAM does not hold; 655 for a table, 103
// for a call, 109 or 78 for a placement not found), 0 when a program came out. Faults: any other
// message, an assembler error, a table beyond the first half of its page,
// a jump or call that misses its label.
struct TBaselineBuild {
    int Refused = 0;
    std::vector<std::string> Faults;
    TAssembly* Assembly = nullptr;
};
// Builds the plan in ObjList and assembles it with sim (whose last program
// it then is) into assembly.
TBaselineBuild BuildBaselinePlan(TSourceProject& project, const TBaselinePlan& plan, TPicSim& sim,
                                 TAssembly& assembly);

// Builds the plan in ObjList; false when it does not fit the device's program
// memory or RAM. Any message, a table beyond the first half of its page and a
// jump or call that misses its label are test failures. assembly, when given,
// receives the program.
bool BuildsWithTablesInReach(TSourceProject& project, const TBaselinePlan& plan, const std::string& context,
                             TAssembly* assembly = nullptr);
