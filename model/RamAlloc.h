#pragma once
// RAM allocation and the signal list. AllocateRam rebuilds the whole RAM
// layout of the program from the plan: the device's RAM map, the system
// registers, every element's flag bits and variables. The declared ports and
// byte signals are collected in SignalList, from which the source writer
// takes the port directions and initial values.

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

struct TPortRegister {
    std::string Register; // "PORTB" for "RB" on devices without GPIO, "GPIO" for "GP"
    std::string Bit;      // empty when the name has no bit part
    std::string Operand;  // register, plus "," + bit when there was a separator
};

// One declared byte signal: a port register ("RB", "GP"), a variable or one
// byte of a multi-byte variable (name, name_1, ...).
struct TSignalRec {
    std::string Name;
    bool Port = false;
    std::string Direction = "11111111"; // MSB first; "0" = output
    std::string Initial = "00000000";   // MSB first; "1" = starts high
    uint32_t Data = 0;                  // simulated value
};

// In order of first declaration. A list, so the simulation can keep
// pointers to the data words while more signals are declared.
extern std::list<TSignalRec> SignalList;

// While one lives, signals are found by an index of their names instead of a
// walk over the list: a plan declares thousands. Meanwhile SignalList grows
// only by declarations.
class TSignalIndex {
public:
    TSignalIndex();
    ~TSignalIndex();
    TSignalIndex(const TSignalIndex&) = delete;
    TSignalIndex& operator=(const TSignalIndex&) = delete;

    TSignalRec* Find(const std::string& name) const;
    void Add(TSignalRec& rec);

private:
    std::unordered_map<std::string, TSignalRec*> byName_;
    TSignalIndex* outer_;
};

// The flag byte "_FD<FlagByte>" being filled and its next free bit (8: none left).
extern uint32_t FlagByte;
extern uint32_t FlagBit;
// General-purpose RAM bytes taken after the last allocation.
extern uint32_t UsedRamBytes;

// Rebuilds the RAM layout: device RAM map, requirement flags, system
// registers, and every element's requirements and variables, in ObjList order.
void AllocateRam();

// Declares a signal: the base element's variable declaration, used by output
// pins with their own name, width in bytes, inversion and type (otOutput
// makes the bit, or the whole byte, an output).
void DeclareSignal(const std::string& name, int width, bool inverted, int type);

// Takes the first run of bytes consecutive free bytes of one bank mask.
// Nothing for 0 bytes or a name that is already in the RAM map; error 22 when
// no run is long enough. Bytes are named name, name_1, ...; "SYS_TMP" bytes
// SYS_TMP1, SYS_TMP2, ... (SYS_TMP0, SYS_TMP1, ... while NeedDelay is set).
void AllocateVariable(const std::string& name, int bytes);
// While one lives, RAM bytes are only taken, never given back, so free runs
// only shrink: a request no smaller than one already refused is refused
// without walking the RAM map again (a plan far beyond the device's RAM
// would otherwise walk it once per variable).
class TRamFillScope {
public:
    TRamFillScope();
    ~TRamFillScope();
    TRamFillScope(const TRamFillScope&) = delete;
    TRamFillScope& operator=(const TRamFillScope&) = delete;

    bool Refuses(int bytes) const { return refusedBytes_ > 0 && bytes >= refusedBytes_; }
    void NoteRefused(int bytes);

private:
    int refusedBytes_ = 0; // the smallest refused request; 0: none yet
    TRamFillScope* outer_;
};
// Error 22 for a request the RAM map cannot hold, counted.
void ReportNoMemory(const std::string& name);
// How many requests the RAM map has refused since the program started.
uint32_t RamRequestsRefused();
// Puts a variable at a fixed address; a byte that already has other names
// gets this one as an alias. Error 22 when the bytes lie outside the RAM map.
void PlaceVariable(const std::string& name, int bytes, int address);
// The next flag bit as operand "_FD<n>,<bit>"; a new flag byte every 8 bits.
std::string AllocateFlagBit();
// The longest run of consecutive free bytes with one bank mask.
int LargestFreeRamBlock();
// The device's highest RAM address, limited to the RAM map.
size_t LastRamMapIndex();

// Empty, with a ".", or "S" / "_" followed by digits only.
bool IsAutoSignalName(const std::string& name);
// The name (or name_1, name_2, name_3) is in the RAM map.
bool IsRegisterName(const std::string& name);
bool IsRegisterName1(const std::string& name);
bool IsRegisterName2(const std::string& name);
bool IsRegisterName3(const std::string& name);

// Splits a signal name at its first "." (else its first ",") into register and bit.
TPortRegister PortRegisterName(const std::string& name);

// The simulated data word of a signal (exact name), or nullptr.
uint32_t* FindSignal(const std::string& name);
// The names of all declared signals that are neither ports nor automatic names.
void FillVariableList(std::vector<std::string>& names);
