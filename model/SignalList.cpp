/*
 * Builds the signal list from the names that elements declare. Each name is split into register
 * and bit and checked, then becomes a port record, RAM and records, or an A/D mark. Direction and
 * Initial hold one character per bit, bit 7 first. Look-ups walk the list unless a TSignalIndex is
 * alive. Records live in a std::list, so the index's pointers stay valid as records are appended.
 */
#include "model/RamAlloc.h"

#include <algorithm>

#include "model/DFehler.h"
#include "model/OBauteil.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/Requirements.h"

namespace {

constexpr int InvalidBitMessage = 53; // "Invalid bit-name!"
constexpr int InvalidAdcMessage = 98; // "Invalid A/D converter! ..."
constexpr int NoPort = -1;
constexpr int PortEIndex = 4;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDirectionText(const std::string& text)
{
    return text.size() == 8 && std::all_of(text.begin(), text.end(), [](char c) { return c == '0' || c == '1'; });
}

// "R" + letter is a port by its letter; "GP" is the first port.
int PortIndex(const std::string& reg)
{
    // For example, "RA" gives 0 and "RE" gives 4.
    if (reg == "GP")
        return 0;
    if (reg.size() == 2 && reg[0] == 'R' && IsUpperLetter(reg[1]))
        return reg[1] - 'A';
    return NoPort;
}

// The channel of "ADC0".."ADC31" written without leading zeros, else -1.
int AdcChannel(const std::string& reg)
{
    // For example, "ADC7" gives 7, while "ADC07", "ADC32" and "ADC" each give -1.
    const std::string digits = reg.substr(3);
    if (digits.empty() || digits.size() > 2 || !std::all_of(digits.begin(), digits.end(), IsDigit)
        || (digits.size() == 2 && digits[0] == '0'))
        return -1;
    const int channel = std::stoi(digits);
    return channel < AdcChannelMarks ? channel : -1;
}

std::string DefaultPortDirection(int port)
{
    // Port A, or the first GPIO port, and port E take the device's direction text only when it is
    // eight 0/1 characters; any other case starts as all inputs.
    const bool hasFirstPort = PicDevice.PortPresent[0] || PicDevice.GpioPorts;
    if (port == 0 && hasFirstPort && IsDirectionText(PicDevice.PortADirection))
        return PicDevice.PortADirection;
    if (port == PortEIndex && PicDevice.PortPresent[PortEIndex] && IsDirectionText(PicDevice.PortEDirection))
        return PicDevice.PortEDirection;
    return "11111111";
}

TSignalIndex* activeIndex = nullptr;

TSignalRec* FindSignal(const std::string& name)
{
    // Both paths return the first record of a name.
    if (activeIndex)
        return activeIndex->Find(name);
    for (TSignalRec& rec : SignalList)
        if (rec.Name == name)
            return &rec;
    return nullptr;
}

TSignalRec& FindOrAddSignal(const std::string& name, int port)
{
    if (TSignalRec* found = FindSignal(name))
        return *found;
    TSignalRec rec;
    rec.Name = name;
    rec.Port = port != NoPort;
    if (rec.Port)
        rec.Direction = DefaultPortDirection(port);
    SignalList.push_back(rec);
    // Entering the new record into the index lets later declarations in the same scope find it.
    if (activeIndex)
        activeIndex->Add(SignalList.back());
    return SignalList.back();
}

} // namespace

// The constructor indexes the current records and becomes the active index; the destructor
// restores the outer one. Indexes must therefore end in reverse order of creation, and no record
// may be erased while one is alive.
TSignalIndex::TSignalIndex() : outer_(activeIndex)
{
    for (TSignalRec& rec : SignalList)
        Add(rec);
    activeIndex = this;
}

TSignalIndex::~TSignalIndex() { activeIndex = outer_; }

TSignalRec* TSignalIndex::Find(const std::string& name) const
{
    const auto found = byName_.find(name);
    return found == byName_.end() ? nullptr : found->second;
}

// The first of a name stays the one found, as in the walk over the list.
void TSignalIndex::Add(TSignalRec& rec) { byName_.emplace(rec.Name, &rec); }

std::list<TSignalRec> SignalList;

void DeclareSignal(const std::string& rawName, int width, bool inverted, int type)
{
    const std::string name = CutName(rawName);
    if (name.empty() || name == ".")
        return;
    std::string reg = name;
    int bit = -1;
    // The split is at the first dot. "RB.3" gives register RB and bit 3, while "RB.12" and ".3"
    // are rejected.
    if (const size_t dot = name.find('.'); dot != std::string::npos) {
        reg = name.substr(0, dot);
        const std::string bitText = name.substr(dot + 1);
        // One digit 0..7: anything else would index past the direction text.
        if (reg.empty() || bitText.size() != 1 || bitText[0] < '0' || bitText[0] > '7') {
            ShowError(InvalidBitMessage, mkError, name);
            return;
        }
        bit = bitText[0] - '0';
    }
    int adcChannel = -1;
    if (reg.starts_with("ADC")) {
        adcChannel = AdcChannel(reg);
        if (adcChannel < 0) {
            CurrentObjName = name;
            ShowError(InvalidAdcMessage, mkError, name);
            return;
        }
    }
    const int port = PortIndex(reg);
    // Any name that is not a port, A/D names included, gets RAM for width bytes.
    if (port == NoPort)
        AllocateVariable(reg, width);
    if (adcChannel >= 0) {
        AdcAny = true;
        AdcUsed[static_cast<size_t>(adcChannel)] = true;
        AdcWide[static_cast<size_t>(adcChannel)] = width > 1;
    }
    // A width of 0 still marks one record.
    const int count = std::max(width, 1);
    for (int i = 0; i < count; ++i) {
        // Only the register itself is the port; further bytes are plain signals.
        TSignalRec& rec = i == 0 ? FindOrAddSignal(reg, port) : FindOrAddSignal(CutName(reg + "_" + std::to_string(i)), NoPort);
        // Bit b sits at text position 7-b. An output on RB.3 turns "11111111" into "11110111", and
        // an inverted bit puts '1' at the same position of Initial.
        const size_t position = bit >= 0 ? static_cast<size_t>(7 - bit) : 0;
        if (type == otOutput) {
            if (bit >= 0)
                rec.Direction[position] = '0';
            else
                rec.Direction = "00000000";
        }
        if (inverted && bit >= 0)
            rec.Initial[position] = '1';
    }
}

// On a device without GPIO ports, "RB.3" gives register PORTB and operand "PORTB,3". With GPIO
// ports, "GP.2" gives "GPIO,2". Other registers pass through unchanged.
TPortRegister PortRegisterName(const std::string& name)
{
    size_t separator = name.find('.');
    if (separator == std::string::npos)
        separator = name.find(',');
    TPortRegister result;
    result.Register = name.substr(0, separator);
    if (separator != std::string::npos)
        result.Bit = name.substr(separator + 1);
    const std::string& reg = result.Register;
    if (!PicDevice.GpioPorts && reg.size() == 2 && reg[0] == 'R' && IsUpperLetter(reg[1]))
        result.Register = std::string("PORT") + reg[1];
    else if (PicDevice.GpioPorts && reg == "GP")
        result.Register = "GPIO";
    result.Operand = result.Register;
    if (separator != std::string::npos)
        result.Operand += "," + result.Bit;
    return result;
}

bool IsAutoSignalName(const std::string& name)
{
    // Names such as "S12" or "_3" also count as automatic, but "S" alone does not.
    if (name.empty() || name.find('.') != std::string::npos)
        return true;
    return (name[0] == 'S' || name[0] == '_') && name.size() > 1
        && std::all_of(name.begin() + 1, name.end(), IsDigit);
}

uint32_t* FindSignal(const std::string& name)
{
    // Always walks the list and ignores any active index.
    for (TSignalRec& rec : SignalList)
        if (rec.Name == name)
            return &rec.Data;
    return nullptr;
}

void FillVariableList(std::vector<std::string>& names)
{
    names.clear();
    // Names are listed in declaration order, leaving out ports and automatic names.
    for (const TSignalRec& rec : SignalList)
        if (!rec.Port && !IsAutoSignalName(rec.Name))
            names.push_back(rec.Name);
}
