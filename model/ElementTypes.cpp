/*
 * Maps element type numbers to constructors, name prefixes and automatic-name counters.
 * ConstructElement range-checks the number, then ConstructorOf picks a factory, either a Make
 * instantiation or a macro function of the same signature. TypePrefix and AutoNameByType index the
 * 45-row typeTable by that same number. AutoNameByType advances typeCounters, file-wide state that
 * lasts until ResetTypeCounters zeroes it.
 */
#include "model/ElementTypes.h"

#include "blocks/logic/OGatter.h"
#include "blocks/logic/OINC.h"
#include "blocks/logic/OGND.h"
#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OMux.h"
#include "blocks/logic/OLegacy.h"
#include "blocks/logic/OMacro.h"
#include "blocks/logic/OSPL.h"
#include "blocks/logic/OText.h"
#include "blocks/logic/OData.h"
#include "blocks/logic/OSRegist.h"
#include "blocks/logic/OStrigg.h"
#include "blocks/logic/OVergl.h"
#include "blocks/logic/ORSFF.h"
#include "blocks/logic/OTimer.h"
#include "blocks/logic/OPuls.h"
#include "blocks/logic/OPulsin.h"
#include "blocks/logic/OPulsout.h"
#include "blocks/logic/OZaehler.h"
#include "blocks/logic/OBV.h"
#include "blocks/logic/OLimit.h"
#include "blocks/logic/OMathe.h"
#include "blocks/logic/OVRZaehl.h"
#include "blocks/logic/OTabelle.h"
#include "blocks/logic/OCall.h"
#include "blocks/periph/OUart.h"
#include "blocks/periph/OUData.h"
#include "blocks/periph/OSleep.h"
#include "blocks/periph/OShot.h"
#include "blocks/periph/OBoot.h"
#include "blocks/periph/OIIBase.h"
#include "blocks/periph/OIIData.h"
#include "blocks/periph/OEE.h"
#include "blocks/periph/OSPIBase.h"
#include "blocks/periph/OSPIData.h"
#include "blocks/periph/OLCDBase.h"
#include "blocks/periph/OLCDText.h"
#include "blocks/periph/OExtObj.h"
#include "blocks/periph/OUniCopy.h"
#include "model/ObjList.h"

#include <array>

namespace {

// One row of typeTable: the prefix of the type's automatic names and whether the type numbers
// them.
struct TTypeInfo {
    const char* Prefix;
    bool Counted; // has a per-type name counter
};

// Indexed by type number 0..44.
constexpr std::array<TTypeInfo, 45> typeTable = {{
    {"", false},    {".", false},   {".", false},    {"LG", true},   {".", false},
    {"TR", true},   {"ZR", true},   {"MF", true},    {"DATA", true}, {"ST", true},
    {"SRL", true},  {"", false},    {"IC", false},   {"TAB", true},  {"RS", true},
    {"???", false}, {"MX", true},   {"PI", true},    {"PO", true},   {"IF", true},
    {"AF", true},   {"ZV", true},   {"GND", false},  {"BV", true},   {"EE", true},
    {"", false},    {"LM", true},   {"LB", true},    {"LT", true},   {"SL", true},
    {"OS", true},   {"UA", true},   {"UD", true},    {"MC", true},   {"", false},
    {"", false},    {"", false},    {"", false},     {"Boot-Loader", false},
    {"IB", true},   {"ID", true},   {"SB", true},    {"SD", true},   {"EOB", false},
    {"CPY", true},
}};

// One counter per typeTable row, indexed alike; rows whose Counted is false are never advanced and
// stay 0.
std::array<uint32_t, typeTable.size()> typeCounters{};

using TConstructor = std::unique_ptr<TOBauteil> (*)(int x, int y);

// One factory per element class, so ConstructorOf can return plain function pointers of a single
// signature.
template <typename T>
std::unique_ptr<TOBauteil> Make(int x, int y)
{
    return std::make_unique<T>(x, y);
}

// The element types this build can make, by type number.
TConstructor ConstructorOf(int type)
{
    // Type numbers without a case yield nullptr, which ConstructElement returns instead of calling
    // it.
    switch (type) {
    case otGatter: return Make<TOGatter>;
    case otINC: return Make<TOINC>;
    case otKnoten: return Make<TOKnoten>;
    case otText: return Make<TOText>;
    case otSPL: return Make<TOSPL>;
    case otData: return Make<TOData>;
    case otStrigg: return Make<TOStrigg>;
    case otSRegist: return Make<TOSRegist>;
    case otVergl: return Make<TOVergl>;
    case otTimer: return Make<TOTimer>;
    case otRSFF: return Make<TORSFF>;
    case otPuls: return Make<TOPuls>;
    case otPulsin: return Make<TOPulsin>;
    case otPulsout: return Make<TOPulsout>;
    case otZaehler: return Make<TOZaehler>;
    case otBV: return Make<TOBV>;
    case otLimit: return Make<TOLimit>;
    case otMathe: return Make<TOMathe>;
    case otVRZaehl: return Make<TOVRZaehl>;
    case otTabelle: return Make<TOTabelle>;
    case otCall: return Make<TOCall>;
    case otLCDBase: return Make<TOLCDBase>;
    case otLCDText: return Make<TOLCDText>;
    case otMux: return Make<TOMux>;
    case otGND: return Make<TOGND>;
    case otUart: return Make<TOUart>;
    case otUData: return Make<TOUData>;
    case otSleep: return Make<TOSleep>;
    case otShot: return Make<TOShot>;
    case otEXTOBJ: return Make<TOExtObj>;
    case otUNICOPY: return Make<TOUniCopy>;
    case otMacro: return NewMacro;
    case otMacroEingang: return NewMacroEingang;
    case otMacroAusgang: return NewMacroAusgang;
    case otLegacyObject: return Make<TOLegacyObject>;
    case otLegacyBlock: return Make<TOLegacyBlock>;
    case otBoot: return Make<TOBoot>;
    case otIIBase: return Make<TOIIBase>;
    case otIIData: return Make<TOIIData>;
    case otSPIBase: return Make<TOSPIBase>;
    case otSPIData: return Make<TOSPIData>;
    case otEE: return Make<TOEE>;
    default: return nullptr;
    }
}

} // namespace

std::unique_ptr<TOBauteil> ConstructElement(int t, int x, int y)
{
    // Numbers outside otGatter..otUNICOPY are refused before the switch, so negative or too-large
    // numbers never reach ConstructorOf.
    if (t < otGatter || t > otUNICOPY)
        return nullptr;
    TConstructor make = ConstructorOf(t);
    return make ? make(x, y) : nullptr;
}

std::string TypePrefix(int type)
{
    // Numbers outside the table give an empty prefix instead of indexing past it; type 5, for
    // example, gives "TR".
    return type >= 0 && type < static_cast<int>(typeTable.size()) ? typeTable[type].Prefix : "";
}

std::string AutoNameByType(int type, const std::string& prefix)
{
    // The boot loader is not counted, so the prefix itself is its whole name, with no number.
    if (type == otBoot)
        return prefix;
    // Uncounted types and numbers outside the table get an empty name.
    if (type < 0 || type >= static_cast<int>(typeTable.size()) || !typeTable[type].Counted)
        return "";
    // Pre-increment: type 6 called with "ZR" gives ZR1 first, then ZR2; counts restart only after
    // ResetTypeCounters.
    return prefix + std::to_string(++typeCounters[type]);
}

// Afterwards the next automatic name of each counted type ends in 1 again.
void ResetTypeCounters() { typeCounters.fill(0); }
