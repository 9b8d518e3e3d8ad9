#include "blocks/periph/OBoot.h"

#include "blocks/periph/OBootCode.h"
#include "codegen/GEN.h"
#include "model/Canvas.h"
#include "model/ConfigPins.h"
#include "model/DFehler.h"
#include "model/DeviceLacks.h"
#include "model/ElementNames.h"
#include "model/Dialogs.h"
#include "model/PicDevice.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Requirements.h"
#include "model/Timing.h"
#include "model/UartBaud.h"

#include <algorithm>
#include <initializer_list>

namespace {

// The loader talks over the first UART; its pins are not free for the block.
bool IsLoaderUartPin(const std::string& pin)
{
    return pin == PicDevice.Uart[0].TxPin || pin == PicDevice.Uart[0].RxPin;
}

bool FreeForBlock(const std::string& pin, const std::string& taken, const std::vector<TTakenPin>& configured)
{
    return pin != taken && !DeviceLacksPort(pin) && !IsLoaderUartPin(pin) &&
           std::none_of(configured.begin(), configured.end(), [&](const TTakenPin& t) { return t.Pin == pin; });
}

// The first preferred pin that the device has and the loader and the
// configuration leave free, else the first such pin of the device. The first
// preferred one is the usual default and stays when the device has no free
// pin at all (or none is loaded yet).
std::string DefaultPin(std::initializer_list<const char*> preferred, const std::string& taken)
{
    const std::vector<TTakenPin> configured = ConfigurationTakenPins();
    const auto free = [&](const std::string& pin) { return FreeForBlock(pin, taken, configured); };
    for (const char* pin : preferred)
        if (free(pin))
            return pin;
    const std::vector<std::string> pins = DevicePortPins();
    const auto first = std::find_if(pins.begin(), pins.end(), free);
    return first != pins.end() ? *first : *preferred.begin();
}

} // namespace

TOBoot::TOBoot(int x, int y) : TOBauteil(nullptr, x, y)
{
    Typ = otBoot;
    Prefix = "Boot-Loader";
    Name = "Boot-Loader";
    Width = 190;
    Height = 70;
    // The activation input prefers the pin that doubles as reset input (RE.3
    // on 40-pin devices, RA.3 on most smaller ones), which is good for little
    // else; the LED an ordinary output. While the configuration keeps MCLR
    // on that pin, a low level there holds the PIC in reset and the loader
    // never sees it: the next free pin is taken then.
    ActivationPin = DefaultPin({"RE.3", "RA.3", "GP.3", "RA.5"}, "");
    LedPin = DefaultPin({"RB.0", "RC.0", "RA.0", "GP.0"}, ActivationPin);
    Enter = new TOAnschluss(this, 10, 50, pkBit, psLeft, otInput, "ENTER");
    Enter->Name = ActivationPin;
    Enter->Inverted = 1;
}

void TOBoot::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    out.WriteBool(LedUsed);
    out.WriteBool(ActivationHigh);
    out.WriteShortString(ActivationPin);
    out.WriteShortString(LedPin);
    out.WriteByte(0);
    out.WriteByte(0);
    out.WriteByte(IgnoreEeprom);
    out.WriteByte(BaudIndex);
}

// The fields are read in full before any is taken, so a refused record
// leaves the block as it was.
void TOBoot::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    const bool ledUsed = in.ReadBool();
    const bool activationHigh = in.ReadBool();
    const std::string activationPin = in.ReadShortString();
    const std::string ledPin = in.ReadShortString();
    in.ReadByte();
    in.ReadByte();
    const uint8_t ignoreEeprom = in.ReadByte();
    const uint8_t baudIndex = in.ReadByte();
    if (ignoreEeprom > 1 || baudIndex >= BaudIndexCount)
        throw PrjIOError("Corrupt boot loader record: EEPROM flag or baud rate out of range");
    LedUsed = ledUsed;
    ActivationHigh = activationHigh;
    ActivationPin = CutName(activationPin);
    LedPin = CutName(ledPin);
    IgnoreEeprom = ignoreEeprom;
    BaudIndex = baudIndex;
}

void TOBoot::Edit()
{
    if (TDialogOpener* opener = DialogOpener())
        opener->EditElement(*this);
}

std::string TOBoot::ActivationText() const
{
    return std::string("Activation-PIN = ") + (ActivationHigh ? "" : "/") + ActivationPin;
}

std::string TOBoot::LedText() const { return "LED-PIN        = " + (LedUsed ? LedPin : std::string("N.C.")); }

void TOBoot::Draw(TCanvas& canvas, int x, int y)
{
    const std::string activation = ActivationText();
    Width = canvas.TextWidth(activation) + 30;
    TOBauteil::Draw(canvas, x, y);
    DrawName(canvas);
    TextOutText(canvas, 15, 5, activation);
    TextOutText(canvas, 15, 25, LedText());
}

// A device that cannot take the loader refuses the block before any source
// is written: a program without the loader it was drawn with is no success.
void TOBoot::Check()
{
    TOBauteil::Check();
    if (const int refusal = BootLoaderRefusal()) {
        ShowError(refusal, mkError, Name, PicDevice.Name);
        return;
    }
    // The ENTER pin is checked with the pins of every block; a port bit the
    // block uses twice is one lack and reported once.
    std::vector<std::string> checked;
    if (Enter->Visible)
        checked.push_back(Enter->Name);
    const auto checkOnce = [&](const std::string& pin, const char* use) {
        if (std::find(checked.begin(), checked.end(), pin) != checked.end())
            return;
        checked.push_back(pin);
        CheckDeviceHasPort(Name, pin, use);
    };
    CheckDeviceMakesBaudRate(Name, BaudIndex, UartBaudSetting(BaudIndex, 0));
    checkOnce(ActivationPin, "Activation-PIN");
    if (LedUsed)
        checkOnce(LedPin, "LED-PIN");
    CheckNamesAgainst(LoaderSymbols(*this));
}

void TOBoot::CollectRequirements(uint16_t&)
{
    if (!BootLoaderAvailable())
        return;
    BootLoaderUsed = true;
    BootLoaderSize = BootLoaderArea();
}

void TOBoot::GenMain()
{
    if (Enter->Name.empty() || Enter->Name == "." || !BootLoaderAvailable())
        return;
    TOBauteil::GenMain();
    GenBtfss(PortRegisterName(Enter->Name).Operand, Enter->Inverted);
    GenGoto("NO_BOOT");
    GenEmptyLine();
    GenGoto("BLStart");
    GenEmptyLine();
    GenLabel("NO_BOOT");
}

void TOBoot::GenAfterMain()
{
    if (BootLoaderAvailable())
        WriteBootLoader(*this);
}
