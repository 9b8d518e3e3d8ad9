/*
 * A macro holds a second element list that becomes the global ObjList while the macro is entered.
 * MacroEnter and MacroLeave swap the lists, and TMacroScope pairs the two calls. Every forwarded
 * operation therefore runs with the inner list current and then returns to the state before. Macro
 * pin elements placed inside register with the entered macro, which pairs each with one of 16
 * outer pins per side. UpdatePins and ShiftDown keep numbering and pairing free of gaps after
 * deletions. In simulation the pin elements pass levels across the border.
 */
#include "blocks/logic/OMacro.h"

#include "blocks/logic/OKnoten.h"
#include "codegen/GEN.h"
#include "codegen/PageRecord.h"
#include "model/Canvas.h"
#include "model/DeviceLacks.h"
#include "model/Dialogs.h"
#include "model/DFehler.h"
#include "model/ElementNames.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Settings.h"
#include "model/UndrivenInputs.h"
#include "model/WireNames.h"
#include "model/SheetHost.h"

#include <algorithm>
#include <utility>

TOMacro* CurrentMacro = nullptr;
TObjList SavedObjList;

// ---- entering and leaving --------------------------------------------------

void MacroEnter(TOMacro* m)
{
    // Leaving first means at most one macro is entered at a time, so SavedObjList holds only the
    // outer list.
    MacroLeave();
    // A null macro only leaves.
    if (!m)
        return;
    CurrentMacro = m;
    // After the two swaps, SavedObjList holds the outer list, ObjList the inner one, and m->Inner
    // whatever SavedObjList held before. MacroLeave undoes the swaps in reverse, putting each list
    // back.
    std::swap(SavedObjList, ObjList);
    std::swap(ObjList, m->Inner);
    InMacro = true;
}

void MacroLeave()
{
    if (CurrentMacro) {
        std::swap(CurrentMacro->Inner, ObjList);
        std::swap(ObjList, SavedObjList);
    }
    CurrentMacro = nullptr;
    InMacro = false;
}

void MacroClearCodePages()
{
    for (const auto& element : ObjList) {
        element->PageInterrupt = 0;
        element->PageSubroutines = 0;
        element->PageInitStart = 0;
        element->PageInitEnd = 0;
        element->PageMainStart = 0;
        element->PageMain = 0;
    }
    MacroLeave();
}

// previous_ is read before MacroEnter replaces CurrentMacro.
TMacroScope::TMacroScope(TOMacro& macro) : previous_(CurrentMacro) { MacroEnter(&macro); }

TMacroScope::~TMacroScope()
{
    MacroLeave();
    // Leaving first puts this macro's list back before the previous macro is entered again.
    if (previous_)
        MacroEnter(previous_);
}

// ---- macro pin elements ----------------------------------------------------

namespace {

bool IsInputElement(const TOBauteil& element) { return element.Typ == otMacroEingang; }

// The macro sheet being open stops macro outputs from driving the outside.
bool MacroSheetOpen()
{
    int offsetX = 0, offsetY = 0;
    TSheetHost* host = SheetHost();
    // A canvas found for MacroPage is taken to mean the macro sheet is open.
    return host && host->PageCanvas(MacroPage, offsetX, offsetY);
}

} // namespace

// The input element drives the inner net, so it is an output-direction pin;
// the output element is driven by the inner net.
TOMacroPin::TOMacroPin(int x, int y, uint8_t type)
    : TOAnschluss(nullptr, x, y, pkBit, type == otMacroEingang ? psRight : psLeft, type, "")
{
    InversionAllowed = 0;
    // Without an entered macro the pin stays unpaired, with Index 255.
    if (CurrentMacro)
        CurrentMacro->AddMacroPin(this);
}

TOMacroEingang::TOMacroEingang(int x, int y) : TOMacroPin(x, y, otMacroEingang) {}
TOMacroAusgang::TOMacroAusgang(int x, int y) : TOMacroPin(x, y, otMacroAusgang) {}

TOMacro* TOMacroPin::Macro() const
{
    // The paired outer pin belongs to the macro; an unpaired pin falls back on the entered macro.
    if (Paired)
        if (auto* macro = dynamic_cast<TOMacro*>(Paired->Owner))
            return macro;
    return CurrentMacro;
}

void TOMacroPin::Done()
{
    // Looked up first, while the pairing still leads to the macro.
    TOMacro* macro = Macro();
    if (Paired) {
        Paired->Unlink(nullptr);
        // The outer pin is cut from its wire and hidden; UpdatePins then closes the gap.
        Paired->Visible = 0;
    }
    TOAnschluss::Done();
    if (!macro)
        return;
    uint8_t& count = IsInputElement(*this) ? macro->InputCount : macro->OutputCount;
    if (count > 0)
        --count;
    macro->UpdatePins();
}

void TOMacroPin::Edit()
{
    TDialogOpener* opener = DialogOpener();
    if (!opener || !opener->EditElement(*this) || !Paired)
        return;
    // A confirmed edit is copied to the outer pin, and the name also goes to the element wired to
    // this pin.
    Paired->Description = Description;
    Paired->Kind = Kind;
    Paired->Prefix = Prefix;
    Paired->SetSignalName(Name);
    if (Connected)
        Connected->SetSignalName(Name);
}

void TOMacroPin::Draw(TCanvas& c, int x, int y)
{
    TOAnschluss::Draw(c, x, y);
    if (!Visible)
        return;
    const TColor border = ColorSettings.ObjectBorderColor;
    const bool input = IsInputElement(*this);
    const int outerX = input ? 0 : 20;
    MoveTo(c, outerX, -1);
    LineTo(c, 10, -1, border);
    LineTo(c, 10, 11, border);
    LineTo(c, input ? -1 : 21, 11, border);
    TextOutPin(c, input ? 0 : 10, 12, "#" + std::to_string(Index));
}

// Only the ROM page is recorded; the pin emits no code.
void TOMacroPin::GenMain() { PageMain = static_cast<uint32_t>(GenPageOf(ProgramCounter)); }

void TOMacroEingang::SimStep()
{
    // An unpaired input reads 0.
    Value = Paired ? Paired->Value : 0;
    if (Connected)
        Connected->SetValue(Value);
}

void TOMacroEingang::SetValue(uint8_t value)
{
    TOAnschluss::SetValue(value);
    // The inequality test stops the passing on once both sides agree.
    if (Connected && Connected->Value != Value)
        Connected->SetValue(Value);
}

void TOMacroAusgang::SimStep()
{
    // While the macro sheet is open, the outer pin is left alone.
    if (Paired && !MacroSheetOpen())
        Paired->SetValue(Value);
}

void TOMacroAusgang::SetValue(uint8_t value)
{
    TOAnschluss::SetValue(value);
    if (Paired && Paired->Value != Value && !MacroSheetOpen())
        Paired->SetValue(Value);
}

// ---- making them -----------------------------------------------------------

std::unique_ptr<TOBauteil> NewMacro(int x, int y)
{
    // Every operation of a macro leaves the entered one first, so a macro
    // inside a macro would lose its way back to the outer list.
    if (InMacro)
        return nullptr;
    return std::make_unique<TOMacro>(x, y);
}

std::unique_ptr<TOBauteil> NewMacroEingang(int x, int y)
{
    // A pin is refused outside a macro, or when its side already has 16.
    if (!InMacro || !CurrentMacro || CurrentMacro->InputCount >= MaxMacroPins)
        return nullptr;
    return std::make_unique<TOMacroEingang>(x, y);
}

std::unique_ptr<TOBauteil> NewMacroAusgang(int x, int y)
{
    if (!InMacro || !CurrentMacro || CurrentMacro->OutputCount >= MaxMacroPins)
        return nullptr;
    return std::make_unique<TOMacroAusgang>(x, y);
}

// ---- the macro block -------------------------------------------------------

namespace {

constexpr int PinPitch = 20;
constexpr int NewMacroWidth = 120;

// Inner elements that produce no main code of their own.
bool IsPassive(int type) { return type == otKnoten || type == otText || type == otTabelle || type == otSPL; }

} // namespace

TOMacro::TOMacro(int x, int y) : TOBauteil(nullptr, x, y)
{
    Typ = otMacro;
    Name = "MC";
    Prefix = "MC";
    Width = NewMacroWidth;
    // The height starts at one pin pitch; AddMacroPin grows it.
    Height = PinPitch;
    // All 16 pins per side are made now, at y = 10, 30, 50 and so on. They stay hidden until a pin
    // element pairs with them.
    for (int k = 1; k <= MaxMacroPins; ++k)
        InPins[k - 1] = new TOAnschluss(this, 10, PinPitch * k - 10, pkBit, psLeft, otInput, "");
    for (int k = 1; k <= MaxMacroPins; ++k)
        OutPins[k - 1] = new TOAnschluss(this, Width - 10, PinPitch * k - 10, pkBit, psRight, otOutput, "");
    for (TOBauteil* pin = FirstChild; pin; pin = pin->NextSibling) {
        pin->Visible = 0;
        static_cast<TOAnschluss*>(pin)->InversionAllowed = 0;
    }
}

TOMacro::~TOMacro()
{
    // The inner elements end in their own list, with this macro entered, so
    // their Done finds the macro they belong to.
    if (CurrentMacro == this)
        MacroLeave();
    if (!Inner.empty())
        DisposeInner();
}

void TOMacro::DisposeInner()
{
    TMacroScope scope(*this);
    // Each pass takes the head off the list before ending it, until the list is empty.
    while (!ObjList.empty())
        ObjList.Extract(ObjList.Head())->Done();
}

template <typename Op>
void TOMacro::Forward(Op op)
{
    TMacroScope scope(*this);
    for (size_t i = 0; i < ObjList.size(); ++i)
        op(*ObjList.at(i));
}

void TOMacro::ForwardPhase(void (TOBauteil::*phase)(), uint32_t TOBauteil::*field, bool skipPassive)
{
    Forward([&](TOBauteil& element) {
        // Only GenMain skips nodes, texts, tables and SPL elements.
        if (skipPassive && IsPassive(element.Typ))
            return;
        (element.*phase)();
        // Each element's page field is passed to RecordCodePage after its phase has run.
        RecordCodePage(element.*field);
    });
}

void TOMacro::Done()
{
    // Left first, so the scope in DisposeInner enters from the outer list and returns there.
    if (CurrentMacro == this)
        MacroLeave();
    DisposeInner();
    TOBauteil::Done();
}

void TOMacro::Check()
{
    // A net that crosses the border with nothing driving it on the far side
    // only carries an automatic name: no variable is made for it, so the
    // reader's side must be wired. An outer input open outside is read
    // inside; an outer output open inside is read by what it is wired to.
    auto unnamedOpen = [](const TOAnschluss& pin) {
        return !pin.Connected && (pin.Name == "." || pin.Name.empty() || IsAutoWireName(pin.Name));
    };
    // A pin without a description is named by its number, as drawn inside.
    auto shownName = [](const TOAnschluss& pin, int k) {
        return pin.Description.empty() ? "#" + std::to_string(k + 1) : pin.Description;
    };
    for (int k = 0; k < InputCount; ++k) {
        const TOAnschluss& pin = *InPins[static_cast<size_t>(k)];
        if (unnamedOpen(pin))
            ShowError(18, mkError, Name, shownName(pin, k));
    }
    for (int k = 0; k < OutputCount; ++k) {
        const TOAnschluss& pin = *OutPins[static_cast<size_t>(k)];
        // An output is reported only when it is wired outside and its inner pin element is open.
        if (pin.Connected && pin.Paired && unnamedOpen(*pin.Paired))
            ShowError(590, mkError, Name, shownName(pin, k));
    }
    Forward([](TOBauteil& element) {
        CheckSourceName(element);
        element.Check();
        CheckDeviceHasPinSignals(element);
    });
    TMacroScope scope(*this);
    // The undriven-input check runs over the inner list.
    CheckInputsDriven();
}

void TOMacro::Layout()
{
    TMacroScope scope(*this);
    for (size_t i = 0; i < ObjList.size(); ++i)
        ObjList.at(i)->Layout();
    UpdatePins();
}

// Entered first, so that the inner list of the macro being edited is the
// one written, not the one it had when its sheet was opened.
void TOMacro::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    TMacroScope scope(*this);
    // A flag precedes the inner objects and node links. Load reads the same order and stops after
    // a false flag.
    const bool hasInner = !ObjList.empty();
    out.WriteBool(hasInner);
    if (!hasInner)
        return;
    PrjWriteObjects(out);
    PrjWriteNodeLinks(out);
}

void TOMacro::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    HasInner = in.ReadBool() ? 1 : 0;
    if (!HasInner)
        return;
    TMacroScope scope(*this);
    TFlagScope inner(ReadingInnerPlan);
    if (!PrjReadObjects(in))
        throw PrjIOError("Macro record: an inner element cannot be made here");
    PrjReadNodeLinks(in);
}

void TOMacro::Edit()
{
    TDialogOpener* opener = DialogOpener();
    if (!opener)
        return;
    MacroEnter(this);
    // On success the macro stays entered for its open sheet.
    if (!opener->EditElement(*this))
        MacroLeave();
}

void TOMacro::Renumber(uint32_t& counter)
{
    TOBauteil::Renumber(counter);
    TMacroScope scope(*this);
    RenumberAll(counter);
}

void TOMacro::Draw(TCanvas& canvas, int x, int y)
{
    TOBauteil::Draw(canvas, x, y);
    DrawName(canvas);
}

void TOMacro::GenDefinitions()
{
    Forward([](TOBauteil& element) { element.GenDefinitions(); });
}

void TOMacro::GenInterrupt() { ForwardPhase(&TOBauteil::GenInterrupt, &TOBauteil::PageInterrupt); }
void TOMacro::GenTimerTick() { ForwardPhase(&TOBauteil::GenTimerTick, &TOBauteil::PageInterrupt); }
void TOMacro::GenSubroutines() { ForwardPhase(&TOBauteil::GenSubroutines, &TOBauteil::PageSubroutines); }
void TOMacro::GenInitStart() { ForwardPhase(&TOBauteil::GenInitStart, &TOBauteil::PageInitStart); }
void TOMacro::GenInitEnd() { ForwardPhase(&TOBauteil::GenInitEnd, &TOBauteil::PageInitEnd); }
void TOMacro::GenMainStart() { ForwardPhase(&TOBauteil::GenMainStart, &TOBauteil::PageMainStart); }
void TOMacro::GenMain() { ForwardPhase(&TOBauteil::GenMain, &TOBauteil::PageMain, true); }

void TOMacro::GenAfterMain()
{
    Forward([](TOBauteil& element) { element.GenAfterMain(); });
}

void TOMacro::GenRomTables()
{
    Forward([](TOBauteil& element) { WriteRomTablesOf(element); });
}

void TOMacro::CollectRequirements(uint16_t& tempBytes)
{
    // Each element starts from 0, and the macro's need is the largest of its elements' needs.
    Forward([&tempBytes](TOBauteil& element) {
        uint16_t needed = 0;
        element.CollectRequirements(needed);
        tempBytes = std::max(tempBytes, needed);
    });
}

void TOMacro::AllocateVars()
{
    Forward([](TOBauteil& element) { element.AllocateVars(); });
}

void TOMacro::SimStep()
{
    Forward([](TOBauteil& element) { element.SimStep(); });
    // Byte outputs with a found signal get a value label beside pin k, one pitch apart.
    for (int k = 1; k <= OutputCount; ++k)
        if (!OutPins[k - 1]->IsBit() && OutSimVars[k - 1])
            DrawInfoLabel(X + Width, Y + PinPitch * (k - 1), *OutSimVars[k - 1]);
}

void TOMacro::SimReset()
{
    // An input keeps the level an element before the macro already drives
    // onto its wire; the inner elements' reset sets the outputs.
    for (TOAnschluss* pin : InPins)
        pin->SetValue(pin->Connected ? pin->Connected->Value : 0);
    for (TOAnschluss* pin : OutPins)
        pin->SetValue(0);
    // Cleared first so no output keeps a stale pointer; only byte outputs are looked up again.
    OutSimVars.fill(nullptr);
    for (int k = 1; k <= OutputCount; ++k)
        if (!OutPins[k - 1]->IsBit())
            OutSimVars[k - 1] = FindSignal(OutPins[k - 1]->Name);
    Forward([](TOBauteil& element) { element.SimReset(); });
}

void TOMacro::ClearValue()
{
    TOBauteil::ClearValue();
    Forward([](TOBauteil& element) { element.ClearValue(); });
}

// ---- macro pins ------------------------------------------------------------

void TOMacro::AddMacroPin(TOMacroPin* p)
{
    TSide side = IsInputElement(*p) ? Inputs() : Outputs();
    // A pin past the sixteenth is not paired and keeps Index 255.
    if (side.Count >= MaxMacroPins)
        return;
    // TSide holds references, so this raises InputCount or OutputCount itself. For example, the
    // third input gets k = 3, slot 2, and a Height of at least 60.
    const int k = ++side.Count;
    TOAnschluss* outer = side.Outer[k - 1];
    side.Inner[k - 1] = p;
    p->Index = static_cast<uint8_t>(k);
    p->Paired = outer;
    outer->Paired = p;
    outer->Visible = 1;
    Height = std::max(Height, PinPitch * k);
}

int TOMacro::UpdateSide(TSide side)
{
    side.Count = 0;
    int widest = 0;
    // k moves on only when a slot is kept or hidden. After ShiftDown the same k is checked again,
    // because the next pin moved into it.
    for (int k = 1; k <= MaxMacroPins;) {
        TOAnschluss* outer = side.Outer[k - 1];
        TOMacroPin* inner = side.Inner[k - 1];
        if (outer->Visible && inner) {
            inner->Index = ++side.Count;
            outer->Description = inner->Description;
            // Widths are in pixels: a 5-character description with FontCharWidth 8 gives 40.
            widest = std::max(widest, static_cast<int>(outer->Description.size()) * EnvSettings.FontCharWidth);
            ++k;
        } else if (outer->Paired) {
            // Its inner element was deleted: the pins behind it move down.
            ShiftDown(side, k);
        } else {
            outer->Visible = 0;
            ++k;
        }
    }
    return widest;
}

void TOMacro::UpdatePins()
{
    const int widestIn = UpdateSide(Inputs());
    const int widestOut = UpdateSide(Outputs());
    // At least one pitch high, even with no pins.
    Height = std::max(PinPitch * std::max(InputCount, OutputCount), PinPitch);
    // Rounded down to tens: text widths of 40 and 56 pixels give (40 + 56 + 45) / 10 * 10 = 140.
    SetWidth((widestIn + widestOut + 45) / 10 * 10);
}

void TOMacro::ShiftInputsDown(int k) { ShiftDown(Inputs(), k); }
void TOMacro::ShiftOutputsDown(int k) { ShiftDown(Outputs(), k); }

void TOMacro::ShiftDown(TSide side, int k)
{
    // A k below 1 is taken as 1.
    for (int j = std::max(k, 1); j < MaxMacroPins; ++j) {
        TOAnschluss* pin = side.Outer[j - 1];
        TOAnschluss* next = side.Outer[j];
        side.Inner[j - 1] = side.Inner[j];
        side.Inner[j] = nullptr;
        pin->Paired = side.Inner[j - 1];
        if (side.Inner[j - 1])
            side.Inner[j - 1]->Paired = pin;
        pin->Inverted = next->Inverted;
        pin->Visible = next->Visible;
        pin->Kind = next->Kind;
        pin->Description = next->Description;
        pin->Name = next->Name;
        pin->Prefix = next->Prefix;
        pin->NoteNameChange();
        // Only an outer wire that ends at a node moves down; that node is reconnected to pin j.
        auto* node = dynamic_cast<TOKnoten*>(next->Connected);
        next->Unlink(nullptr);
        if (node)
            NodeConnect(node, pin);
        next->Connected = nullptr;
        next->Visible = 0;
        next->Description.clear();
    }
    // The top slot is left empty and unpaired.
    side.Inner[MaxMacroPins - 1] = nullptr;
    side.Outer[MaxMacroPins - 1]->Paired = nullptr;
}
