#include "model/OAnschluss.h"

#include "model/Canvas.h"
#include "model/DFehler.h"
#include "model/Dialogs.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Settings.h"
#include "model/SheetHost.h"
#include "model/Utils.h"
#include "model/WireNames.h"

TOAnschluss::TOAnschluss(TOBauteil* owner, int x, int y, uint8_t kind, uint8_t side,
                         uint8_t type, std::string_view description)
    : TOBauteil(owner, x, y), Kind(kind), InversionAllowed(kind == pkBit ? 1 : 0), Description(description)
{
    CutNameInPlace(Description);
    X = x - 10;
    Y = y - 5;
    Width = 20;
    Height = 11;
    Flag = side;
    Typ = type;
    Prefix = OpenName();
    Name = OpenName();
}

void TOAnschluss::Done()
{
    Unlink(this);
    TOBauteil::Done();
}

void TOAnschluss::Check()
{
    TOBauteil::Check();
    int64_t value = 0;
    if (Typ != otInput || Kind == pkBit || Kind >= pk32 || !IsNumber(Name, value))
        return;
    static constexpr uint64_t masks[] = {0, 0xFF, 0xFFFF, 0xFFFFFF};
    Name = std::to_string(static_cast<uint64_t>(value) & masks[Kind]);
}

void TOAnschluss::Save(TPrjWriter& out)
{
    out.WriteBool(Inverted);
    out.WriteByte(Kind);
    out.WriteShortString(Description);
    TOBauteil::Save(out);
}

void TOAnschluss::Load(TPrjReader& in)
{
    // A bit pin made without inversion (macro pins, a macro's outer pins, a
    // label's pin) never inverts, whatever a file or the clipboard says: the
    // generated code ignores the flag there.
    const bool neverInverts = Kind == pkBit && InversionAllowed == 0;
    Inverted = in.ReadBool();
    Kind = in.ReadByte();
    if (Kind > pkBlock)
        throw PrjIOError("Corrupt pin record: unknown kind");
    InversionAllowed = Kind == pkBit && !neverInverts ? 1 : 0;
    if (neverInverts)
        Inverted = 0;
    ReadName(in, Description);
    Prefix = OpenName();
    TOBauteil::Load(in);
    if (Paired) {
        Paired->Kind = Kind;
        Paired->Description = Description;
        Paired->Prefix = Prefix;
        if (PasteMode)
            Paired->Name = Prefix;
    }
    if (Owner)
        Page = Owner->Page;
}

void TOAnschluss::LoadOld(TPrjReader& in)
{
    TOBauteil::LoadOld(in);
    Flag = in.ReadByte();
    Inverted = in.ReadBool();
}

void TOAnschluss::Edit()
{
    if (!Changeable) {
        ShowError(47, mkHint);
        return;
    }
    if (TDialogOpener* opener = DialogOpener())
        opener->EditElement(*this);
}

bool TOAnschluss::HoldsStaleWireName() const
{
    // Most open pins are "." or empty: their first byte answers already.
    return !Name.empty() && Name[0] == 'S' && !Connected && IsAutoWireName(Name);
}

void TOAnschluss::NoteNameChange()
{
    if (HoldsStaleWireName())
        MarkForVisit();
}

void TOAnschluss::Renumber(uint32_t& counter)
{
    TakeNumber(counter);
    if (HoldsStaleWireName())
        Name = Prefix;
    for (TOBauteil* child = FirstChild; child; child = child->NextSibling)
        child->Renumber(counter);
}

void TOAnschluss::Draw(TCanvas& c, int x, int y)
{
    if (!Visible)
        return;
    DrawX = x;
    DrawY = y;
    AbsolutePos(DrawX, DrawY);
    const TColor color = Value ? ColorSettings.ObjectSelectedBorderColor : ColorSettings.ObjectAnschlussColor;
    const bool left = Flag == psLeft;
    if (left)
        Line3D(c, 9, 5, color, 5, Connected ? 0 : 3);
    else
        Line3D(c, 10, 5, color, 5, Connected ? 20 : 17);
    if (Inverted) {
        static constexpr int rows[] = {2, 3, 4, 6, 7, 8};
        static constexpr int lengths[] = {3, 4, 5, 5, 4, 3};
        const int edge = left ? 9 : 10;
        const int direction = left ? -1 : 1;
        for (int i = 0; i < 6; ++i) {
            MoveTo(c, edge, rows[i]);
            LineTo(c, edge + direction * lengths[i], rows[i], color);
        }
    }
    if (!Connected || EnvSettings.ShowNetNames) {
        const int h = c.TextHeight(Name);
        if (left)
            TextOutText(c, 5 - c.TextWidth(Name), 5 - h, Name);
        else
            TextOutText(c, 15, 5 - h, Name);
    }
    const int half = c.TextHeight(Description) / 2;
    if (left)
        TextOut3D(c, 15, 5 - half, Description);
    else
        TextOut3D(c, 5 - c.TextWidth(Description), 5 - half, Description);
    for (TOBauteil* child = FirstChild; child; child = child->NextSibling)
        child->Draw(c, x, y);
}

void TOAnschluss::SetSignalName(const std::string& name)
{
    if (name == Name)
        return;
    if (!Changeable) {
        if (Connected)
            ShowError(81, mkHint, Name, name);
        return;
    }
    // A refused name is checked before anything hears of it.
    if (IsBitName(name) != IsBit()) {
        ShowError(1, mkError, MessageOwnerName(), Description);
        // The refused name must not cost the pin the name it had, unless a
        // change of kind left that one unfit as well.
        if (IsBitName(Name) != IsBit())
            Name = OpenName();
        return;
    }
    const std::string oldName = Name;
    TOBauteil::SetSignalName(name);
    for (int i = 1; i < Kind; ++i) {
        const std::string suffix = "_" + std::to_string(i);
        BroadcastNameChanged(oldName + suffix, Name + suffix);
    }
    NoteNameChange();
    // A name coming across a macro's border stays out of an outer (or inner)
    // net this pin refused: otherwise the inside's automatic name would
    // overwrite the name the net's own driver gives it, and both would take
    // turns at every tidy step.
    if (Connected && !(Paired && RefusesNetName(Connected->Name)))
        Connected->SetSignalName(Name);
    if (Paired)
        Paired->SetSignalName(Name);
}

void TOAnschluss::Unlink(TOBauteil*)
{
    if (Connected) {
        TOBauteil* partner = Connected;
        Connected = nullptr;
        partner->Unlink(this);
    }
    // A gate unlinks its hidden inputs at every layout: their "." answers at the first byte.
    if (Changeable && HoldsStaleWireName())
        Name = OpenName();
    NoteNameChange();
}

void TOAnschluss::AllocateVars()
{
    if (Typ == otOutput)
        DeclareSignal(Name, ByteWidth(), Inverted, otOutput);
}

void TOAnschluss::SetValue(uint8_t value)
{
    if (Typ == otOutput) {
        Value = value ^ Inverted;
        if (Connected && Connected->Value != Value)
            Connected->SetValue(Value);
    } else {
        Value = value;
        // A macro's outer input hands the level on to its inner net at once.
        if (Typ == otInput && Paired && Paired->Value != value)
            Paired->SetValue(value);
    }
    int offsetX = 0, offsetY = 0;
    if (TSheetHost* host = SheetHost())
        if (TCanvas* canvas = host->PageCanvas(Page, offsetX, offsetY))
            Draw(*canvas, offsetX, offsetY);
}

uint8_t TOAnschluss::GetValue() { return Value ^ Inverted; }
