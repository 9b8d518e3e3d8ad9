#include "model/ElementNames.h"

#include "model/DFehler.h"
#include "model/DeviceSymbols.h"
#include "model/OAnschluss.h"
#include "model/OBauteil.h"
#include "model/PicDevice.h"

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
           !IsSourceWriterLabel(name);
}

namespace {

bool IsNameFor(const TOBauteil& element, const std::string& name)
{
    return NameIsOnlyAStem(element) ? IsIdentifier(name) : IsSourceName(name);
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
    return !IsSpecialRegister(variable) && (IsDeviceHeaderSymbol(variable) || IsSourceWriterLabel(variable));
}

} // namespace

bool IsNetName(const std::string& name, int bytes)
{
    const std::string reg = name.substr(0, name.find_first_of(".,"));
    if (!IsIdentifier(reg) || IsPortName(reg))
        return true; // numbers, open pins and malformed names are other checks' business
    if (ClashesInSource(reg))
        return false;
    for (int i = 1; i < bytes && reg.size() == name.size(); ++i)
        if (ClashesInSource(reg + "_" + std::to_string(i)))
            return false;
    return true;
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
    if (NameGoesIntoSource(element) && !IsNameFor(element, element.Name))
        RefuseName(element.Name, "");
    for (const TOBauteil* child = element.FirstChild; child; child = child->NextSibling) {
        const auto* pin = dynamic_cast<const TOAnschluss*>(child);
        if (pin && !IsNetName(pin->Name, pin->ByteWidth()))
            RefuseName(element.Name, pin->Name);
    }
    return namesRefused == before;
}

uint32_t SourceNamesRefused() { return namesRefused; }
