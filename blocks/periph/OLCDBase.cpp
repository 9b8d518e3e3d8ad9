#include "blocks/periph/OLCDBase.h"

#include "blocks/periph/OLCDText.h"
#include "codegen/GEN.h"
#include "model/Canvas.h"
#include "model/DFehler.h"
#include "model/DeviceLacks.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Requirements.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* DisplayTitle = "LCD-Display";
constexpr int OldReservedBytes = 251;
constexpr uint16_t DefaultWindowPosition = 50;
constexpr uint16_t OldOffScreenPosition = 100;

} // namespace

TOLCDBase::TOLCDBase(int x, int y) : TOBauteil(nullptr, x, y)
{
    Typ = otLCDBase;
    Prefix = "LB";
    Name = "LB";
    Width = 110;
    Height = 70;
}

// The output blocks keep their reference by name; they now name no module,
// unless another module carries the name.
void TOLCDBase::Done()
{
    if (!NameSharedBySameType(*this))
        SetName("NOT_CONNECTED");
    TOBauteil::Done();
}

void TOLCDBase::Check()
{
    TOBauteil::Check();
    const bool halfLines = Controller == lcHD44780 && Lines == 1;
    if (Core12Bit && (halfLines || DelayCycles(1) > 2))
        ShowError(BaselineLcdMessage, mkError, Name);
    if (Characters > MostCharacters(Controller, Lines))
        ShowError(Controller == lcKS0073 ? WideKS0073Message : WideHD44780Message, mkError, Name);
    CheckDeviceHasPort(Name, EPin, "E");
    CheckDeviceHasPort(Name, RSPin, "RS");
    // The module's data lines D4..D7 on the chosen nibble of the port.
    for (int line = 0; line < 4; ++line)
        CheckDeviceHasPort(Name, DataBit(line), "D" + std::to_string(4 + line));
}

void TOLCDBase::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    out.WriteByte(Lines);
    out.WriteByte(Characters);
    out.WriteByte(DelayFactor);
    out.WriteByte(Controller);
    out.WriteBool(HighNibble);
    out.WriteWord(WindowLeft);
    out.WriteWord(WindowTop);
    out.WriteShortString(EPin);
    out.WriteShortString(RSPin);
    out.WriteShortString(Port);
}

void TOLCDBase::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    Lines = in.ReadByte();
    Characters = in.ReadByte();
    DelayFactor = in.ReadByte();
    Controller = in.ReadByte();
    HighNibble = in.ReadBool();
    WindowLeft = in.ReadWord();
    WindowTop = in.ReadWord();
    EPin = CutName(in.ReadShortString());
    RSPin = CutName(in.ReadShortString());
    Port = CutName(in.ReadShortString());
    ClampDisplaySize();
    KeepWindowOnScreen(DefaultWindowPosition);
}

void TOLCDBase::LoadOld(TPrjReader& in)
{
    TOBauteil::LoadOld(in);
    Page = in.ReadByte();
    Lines = in.ReadByte();
    Characters = in.ReadByte();
    EPin = CutName(in.ReadShortString());
    Port = CutName(in.ReadShortString());
    RSPin = CutName(Port + ".4");
    WindowLeft = in.ReadWord();
    WindowTop = in.ReadWord();
    DelayFactor = in.ReadByte();
    in.SkipBytes(OldReservedBytes);
    Width = 100;
    ClampDisplaySize();
    KeepWindowOnScreen(OldOffScreenPosition);
}

// A record may hold any byte: the driver and the simulated display only
// know 1..4 lines of 8..40 characters and a delay factor of 1..3.
void TOLCDBase::ClampDisplaySize()
{
    Lines = std::clamp<uint8_t>(Lines, MinLines, MaxLines);
    Characters = std::clamp<uint8_t>(Characters, MinCharacters, MaxCharacters);
    DelayFactor = std::clamp<uint8_t>(DelayFactor, 1, 3);
    Controller = Controller == lcKS0073 ? lcKS0073 : lcHD44780;
}

// A window stored on a larger screen would open out of reach.
void TOLCDBase::KeepWindowOnScreen(uint16_t offScreenValue)
{
    const TLCDViewHost* host = LCDViewHost();
    if (!host)
        return;
    if (WindowLeft >= host->ScreenWidth() - 20)
        WindowLeft = offScreenValue;
    if (WindowTop >= host->ScreenHeight() - 20)
        WindowTop = offScreenValue;
}

void TOLCDBase::Edit() { EditInDialog(); }

void TOLCDBase::Draw(TCanvas& canvas, int x, int y)
{
    Width = std::max(Width, canvas.TextWidth(DisplayTitle) + 30);
    TOBauteil::Draw(canvas, x, y);
    DrawName(canvas);
    TextOut3D(canvas, 15, 3, DisplayTitle);
    TextOut3D(canvas, 15, 20, "PORT = " + Port);
    TextOut3D(canvas, 15, 35, "E    = " + EPin);
    TextOut3D(canvas, 15, 50, "RS   = " + RSPin);
}

int TOLCDBase::OutputDelayPasses(uint32_t oscFrequency, uint8_t factor)
{
    const double passes = static_cast<double>(oscFrequency) / 4000000.0 * 50.0 / 3.0;
    const int base = std::max(1, static_cast<int>(std::nearbyint(passes))); // halves to even
    // A delay longer than the loop can count is cut to the longest it can;
    // the count must never wrap to a short delay.
    return std::min(base * factor, 256);
}

int TOLCDBase::PowerOnWaitRuns(uint32_t oscFrequency, uint8_t factor)
{
    const uint64_t cyclesPerRun = 256 * (3 * static_cast<uint64_t>(OutputDelayPasses(oscFrequency, factor)) + 7);
    const uint64_t cyclesIn40ms = oscFrequency / 4 / 25; // instruction cycles
    return static_cast<int>(std::clamp<uint64_t>((cyclesIn40ms + cyclesPerRun - 1) / cyclesPerRun, 1, 255));
}

int TOLCDBase::MostCharacters(uint8_t controller, int lines)
{
    if (controller == lcKS0073)
        return 32;
    return lines > 2 ? 20 : MaxCharacters;
}

std::string TOLCDBase::DataBit(int line) const
{
    return Port + "." + std::to_string((HighNibble ? 4 : 0) + line);
}

// The driver reads its texts through PCLATH, and its calls nest deeper than
// the two levels of the baseline core's stack.
void TOLCDBase::GenInitEnd()
{
    TOBauteil::GenInitEnd();
    GenComment("");
    GenComment("Init LCD-module -> " + Name);
    GenComment("");
    GenCall(Name + "_INIT");
}

// The 12-bit core's stack holds two calls: a main-loop call of the driver
// and one call inside it. A one-line HD44780 display calls SET_DDRAM from
// WRITE_DDRAM, and a clock above 10 MHz makes the enable pulse a call of
// the delay routine, one level too deep: refused before any source is written.
void TOLCDBase::CollectRequirements(uint16_t& tempBytes)
{
    NeedDelay = true;
    const uint16_t needed = Lines == 1 ? 13 : 12;
    tempBytes = std::max(tempBytes, needed);
}

void TOLCDBase::AllocateVars()
{
    DeclareSignal(EPin, 1, false, otOutput);
    DeclareSignal(RSPin, 1, false, otOutput);
    for (int line = 0; line < 4; ++line)
        DeclareSignal(DataBit(line), 1, false, otOutput);
}

void TOLCDBase::SimReset()
{
    Display = std::make_unique<TLCDScreen>();
    Display->Show({"LCD-Modul-" + Name, WindowLeft, WindowTop, Characters, Lines});
    for (const auto& element : ObjList)
        if (auto* text = dynamic_cast<TOLCDText*>(element.get()); text && text->DisplayName == Name)
            text->Display = Display.get();
}

void TOLCDBase::ClearValue()
{
    TOBauteil::ClearValue();
    if (!Display)
        return;
    if (const TLCDView* view = Display->View()) {
        int left = WindowLeft, top = WindowTop;
        view->Position(left, top);
        WindowLeft = static_cast<uint16_t>(std::clamp(left, 0, 65535));
        WindowTop = static_cast<uint16_t>(std::clamp(top, 0, 65535));
    }
    Display.reset();
}
