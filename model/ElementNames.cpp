#include "model/ElementNames.h"

#include "model/AssemblerWords.h"
#include "model/DFehler.h"
#include "model/DeviceSymbols.h"
#include "model/OAnschluss.h"
#include "model/OBauteil.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/Utils.h"

#include <algorithm>

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsSpecialRegister(const std::string& name)
{
    int address = 0;
    int bankMask = 0;
    return FindRegister(name, address, bankMask) && RamMap[static_cast<size_t>(address)].Special != 0;
}

} // namespace

bool NameGoesIntoSource(const TOBauteil& element)
{
    switch (element.Typ) {
    case otInput:
    case otOutput:
    case otKnoten:
    case otText:
    case otINC:
    case otCall: // names the table it calls, which is checked itself
    case otGND:
    case otSPL:
    case otMacro:
    case otMacroEingang:
    case otMacroAusgang:
    case otLegacyObject:
    case otLegacyBlock:
    case otBoot: // the loader's labels are fixed, whatever the block is called
        return false;
    default:
        return true;
    }
}

namespace {

// The UART's name only begins its labels and variables ("UA_READY",
// "UAINBUF") and is never written alone, so its default "UA" may equal a bit
// of the device (SSPSTAT,UA) without harm.
bool NameIsOnlyAStem(const TOBauteil& element) { return element.Typ == otUart; }

bool IsIdentifier(const std::string& name) { return !name.empty() && RefusedNameCharacter(name).empty(); }

// The bytes of the UTF-8 character that starts with lead.
size_t Utf8Length(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    return lead >= 0xC0 ? 2 : 1;
}

} // namespace

std::string RefusedNameCharacter(const std::string& name)
{
    if (!name.empty() && IsDigit(name[0]))
        return name.substr(0, 1);
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (!IsAsciiLetter(c) && !IsDigit(c) && c != '_')
            return name.substr(i, Utf8Length(static_cast<unsigned char>(c)));
    }
    return "";
}

bool IsSourceName(const std::string& name)
{
    return IsIdentifier(name) && !IsSpecialRegister(name) && !IsDeviceHeaderSymbol(name) &&
           !IsSourceWriterLabel(name) && !IsAssemblerWord(name);
}

std::string DerivedLabelClash(const std::string& stem)
{
    const std::string prefix = UpperCase(stem) + "_";
    for (const auto find : {DeviceHeaderSymbolBeginning, SourceWriterLabelBeginning, AssemblerWordBeginning})
        if (std::string symbol = find(prefix); !symbol.empty())
            return symbol;
    return "";
}

namespace {

bool IsOwnNameFor(const TOBauteil& element, const std::string& name)
{
    return NameIsOnlyAStem(element) ? IsIdentifier(name) : IsSourceName(name);
}

bool IsNameFor(const TOBauteil& element, const std::string& name)
{
    return IsOwnNameFor(element, name) && DerivedLabelClash(name).empty();
}

} // namespace

bool AcceptableElementName(const TOBauteil& element, const std::string& name)
{
    return name.empty() || !NameGoesIntoSource(element) || IsNameFor(element, name);
}

namespace {

bool IsPortName(const std::string& reg)
{
    return reg == "GP" || (reg.size() == 2 && reg[0] == 'R' && reg[1] >= 'A' && reg[1] <= 'Z');
}

// A variable the source declares under this name would clash with the
// header's symbol; a special register is meant as the register itself.
bool ClashesInSource(const std::string& variable)
{
    return !IsSpecialRegister(variable) &&
           (IsDeviceHeaderSymbol(variable) || IsSourceWriterLabel(variable) || IsAssemblerWord(variable));
}

} // namespace

namespace {

// The variables the source declares for a net: the register of a bit net,
// or a byte net and its further bytes (name_1, ...). None for numbers, open
// pins, ports and malformed names, which are other checks' business.
std::vector<std::string> NetVariables(const std::string& name, int bytes)
{
    const std::string reg = name.substr(0, name.find_first_of(".,"));
    if (!IsIdentifier(reg) || IsPortName(reg))
        return {};
    std::vector<std::string> variables{reg};
    for (int i = 1; i < bytes && reg.size() == name.size(); ++i)
        variables.push_back(reg + "_" + std::to_string(i));
    return variables;
}

} // namespace

bool IsNetName(const std::string& name, int bytes)
{
    const std::vector<std::string> variables = NetVariables(name, bytes);
    return std::none_of(variables.begin(), variables.end(), ClashesInSource);
}

namespace {

uint32_t namesRefused = 0;

void RefuseName(const std::string& element, const std::string& net)
{
    ++namesRefused;
    ShowError(InvalidNameMessage, mkError, element, net);
}

} // namespace

bool CheckSourceName(const TOBauteil& element)
{
    const uint32_t before = namesRefused;
    if (NameGoesIntoSource(element) && !IsOwnNameFor(element, element.Name))
        RefuseName(element.Name, "");
    else if (NameGoesIntoSource(element) && !IsNameFor(element, element.Name))
        RefuseName(element.Name, DerivedLabelClash(element.Name));
    ForEachPin(element, [&](const TOAnschluss& pin) {
        if (!IsNetName(pin.Name, pin.ByteWidth()))
            RefuseName(element.Name, pin.Name);
    });
    return namesRefused == before;
}

uint32_t SourceNamesRefused() { return namesRefused; }

namespace {

// The symbol among symbols that name is, or that a label derived from it
// (name + "_" + suffix) could be; empty when there is none.
std::string SymbolOfName(const std::vector<std::string>& symbols, const std::string& name)
{
    const std::string upper = UpperCase(name);
    for (const std::string& symbol : symbols)
        if (symbol == upper || symbol.starts_with(upper + "_"))
            return symbol;
    return "";
}

// A variable of the net among symbols.
bool NetAmong(const std::vector<std::string>& symbols, const std::string& net, int bytes)
{
    const std::vector<std::string> variables = NetVariables(net, bytes);
    return std::any_of(variables.begin(), variables.end(), [&](const std::string& variable) {
        return std::find(symbols.begin(), symbols.end(), UpperCase(variable)) != symbols.end();
    });
}

} // namespace

bool CheckNamesAgainst(const std::vector<std::string>& symbols)
{
    const uint32_t before = namesRefused;
    for (const auto& element : ObjList) {
        if (NameGoesIntoSource(*element))
            if (const std::string symbol = SymbolOfName(symbols, element->Name); !symbol.empty())
                RefuseName(element->Name, symbol);
        ForEachPin(*element, [&](const TOAnschluss& pin) {
            if (NetAmong(symbols, pin.Name, pin.ByteWidth()))
                RefuseName(element->Name, pin.Name);
        });
    }
    return namesRefused == before;
}
