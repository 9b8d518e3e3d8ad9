#include "blocks/logic/OSPL.h"

#include "blocks/logic/OMacro.h"
#include "model/Canvas.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RecordStream.h"
#include "model/Settings.h"
#include "model/SheetHost.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

constexpr int LabelHeight = 20;
constexpr int NewLabelWidth = 50;
constexpr int TipLength = 10; // the arrow's point
constexpr int TextMargin = 40; // the body around the drawn name
constexpr int OldRecordTail = 256;
const char* const DeletedSourceName = "NC";

// Runs visit on every label of the current list.
template <typename Visit>
void ForEachLabel(Visit visit)
{
    // By the type byte: every tidy step walks the whole list for its labels.
    for (size_t i = 0; i < ObjList.size(); ++i)
        if (ObjList.TypeAt(i) == otSPL)
            visit(static_cast<TOSPL&>(*ObjList.at(i)));
}

// Runs visit on every target label of source in the whole plan: the outer
// list and the inner list of every macro, whichever one is entered. The
// generated code gives a label's name one variable wherever it stands; only
// a list with a source of that name of its own keeps its targets to that
// source, so a macro placed twice keeps the labels inside each copy apart.
template <typename Visit>
void ForEachTargetOf(const TOSPL& source, Visit visit)
{
    const TObjList& outer = CurrentMacro ? SavedObjList : ObjList;
    const std::string& name = source.Name;
    auto walk = [&](const TObjList& list) {
        bool targets = false, own = false, other = false;
        for (size_t i = 0; i < list.size(); ++i) {
            if (list.TypeAt(i) != otSPL)
                continue;
            const auto& label = static_cast<const TOSPL&>(*list.at(i));
            if (label.Name != name)
                continue;
            // The label's own list, whatever its role: a target renamed
            // through its pin names its own net.
            own = own || &label == &source;
            if (!label.IsSource())
                targets = true;
            else if (&label != &source)
                other = true;
        }
        if (!targets || (other && !own))
            return;
        for (size_t i = 0; i < list.size(); ++i) {
            if (list.TypeAt(i) != otSPL)
                continue;
            auto& label = static_cast<TOSPL&>(*list.at(i));
            if (!label.IsSource() && label.Name == name)
                visit(label);
        }
    };
    walk(outer);
    for (size_t i = 0; i < outer.size(); ++i)
        if (outer.TypeAt(i) == otMacro) {
            auto& macro = static_cast<TOMacro&>(*outer.at(i));
            walk(&macro == CurrentMacro ? ObjList : macro.Inner);
        }
}

// The pin type stored in a record must be a pin's, whichever role it had.
uint8_t CheckedPinType(uint8_t type)
{
    if (type != otInput && type != otOutput)
        throw PrjIOError("Corrupt label record: pin type");
    return type;
}

uint8_t CheckedRole(uint8_t role)
{
    if (role > lrTarget)
        throw PrjIOError("Corrupt label record: role");
    return role;
}

void RedrawOnOpenSheet(TOBauteil& element)
{
    int offsetX = 0, offsetY = 0;
    if (TSheetHost* host = SheetHost())
        if (TCanvas* canvas = host->PageCanvas(element.Page, offsetX, offsetY))
            element.Draw(*canvas, offsetX, offsetY);
}

struct TCorner {
    int X, Y;
};

// The canvas has no polygon: the five-cornered arrow is filled as its
// rectangle and its point row by row, then outlined. Corner 1 is where the
// straight edge meets the point, corner 2 the point's tip.
void DrawArrow(TCanvas& c, const TCorner (&corners)[5], TColor fill, TColor outline)
{
    const int left = std::min(corners[0].X, corners[1].X);
    const int right = std::max(corners[0].X, corners[1].X);
    const int top = corners[0].Y;
    const int height = corners[3].Y - top;
    const int half = height / 2;
    const int base = corners[1].X;
    const int direction = corners[2].X > base ? 1 : -1;
    c.SetPen(fill);
    c.SetBrush(fill);
    c.Rectangle(left, top, right + 1, top + height + 1);
    for (int row = 0; row <= height && half > 0; ++row) {
        const int reach = TipLength * (half - std::abs(row - half)) / half;
        c.MoveTo(base, top + row);
        c.LineTo(base + direction * (reach + 1), top + row);
    }
    c.SetPen(outline);
    c.MoveTo(corners[0].X, corners[0].Y);
    for (int i = 1; i <= 5; ++i)
        c.LineTo(corners[i % 5].X, corners[i % 5].Y);
}

} // namespace

// ---- the label's pin -------------------------------------------------------

TOSPLAnschluss::TOSPLAnschluss(TOSPL* label)
    : TOAnschluss(label, 10, label->Height / 2, pkBit, psLeft, otInput, label->Name)
{
    InversionAllowed = 0;
}

TOSPL& TOSPLAnschluss::Label() const { return *static_cast<TOSPL*>(Owner); }

void TOSPLAnschluss::Load(TPrjReader& in)
{
    // Inverted, kind and the description's length byte come before the type byte.
    Typ = CheckedPinType(in.PeekByte(3 + static_cast<size_t>(in.PeekByte(2))));
    TOAnschluss::Load(in);
    InversionAllowed = 0;
}

void TOSPLAnschluss::LoadOld(TPrjReader& in)
{
    Typ = CheckedPinType(in.PeekByte(0));
    TOAnschluss::LoadOld(in);
}

void TOSPLAnschluss::SetSignalName(const std::string& name)
{
    if (name != Name)
        Label().SetSignalName(name);
}

void TOSPLAnschluss::SetValue(uint8_t value)
{
    TOAnschluss::SetValue(value);
    TOSPL& label = Label();
    if (SimRunning) {
        label.Value = Value;
        RedrawOnOpenSheet(label);
    }
    if (Typ != otInput)
        return;
    // Only targets: another source of the same name would hand the level
    // back here without end.
    ForEachTargetOf(label, [&](TOSPL& target) {
        if (&target != &label)
            target.Pin->SetValue(value);
    });
}

// ---- the label -------------------------------------------------------------

TOSPL::TOSPL(int x, int y) : TOBauteil(nullptr, x, y)
{
    Typ = otSPL;
    Width = NewLabelWidth;
    Height = LabelHeight;
    Name = FreshLabelName(Page);
    Pin = new TOSPLAnschluss(this);
    SetRole(lrSource);
}

void TOSPL::SetRole(uint8_t role)
{
    Role = role;
    const bool source = IsSource();
    Flag = source ? 1 : 0;
    Pin->Typ = source ? otInput : otOutput;
    Pin->Flag = source ? psLeft : psRight;
    Pin->Changeable = source ? 1 : 0;
    Pin->X = source ? 0 : Width - 20;
}

void TOSPL::Done()
{
    // While another source carries the name, the targets are still its.
    if (IsSource() && !FindSourceLabel(Name, this))
        SetName(DeletedSourceName);
    TOBauteil::Done();
}

void TOSPL::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    out.WriteWord(static_cast<uint16_t>(std::max(Width, 0)));
    out.WriteByte(Role);
}

void TOSPL::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    Width = in.ReadWord();
    SetRole(CheckedRole(in.ReadByte()));
    // A pasted source must not clash with the one it was copied from, nor
    // with an earlier paste of it: dashes are added until the name is free;
    // a name too long for another dash takes a fresh default name.
    if (PasteMode && IsSource()) {
        do {
            const std::string longer = CutName(Name + "-");
            Name = longer != Name ? longer : FreshLabelName(Page, this);
        } while (FindSourceLabel(Name, this));
    }
    Pin->Description = Name;
}

void TOSPL::LoadOld(TPrjReader& in)
{
    TOBauteil::LoadOld(in);
    const uint8_t page = in.ReadByte();
    Pin->LoadOld(in);
    Pin->Description = Name;
    Page = PasteMode ? CurrentPage : page;
    Pin->Page = Page;
    uint8_t role = CheckedRole(in.ReadByte());
    if (in.ReadByte() == 0) // the old direction byte: 0 for a target
        role = lrTarget;
    SetRole(role);
    in.SkipBytes(OldRecordTail);
}

void TOSPL::Edit() { EditInDialog(); }

void TOSPL::Draw(TCanvas& c, int x, int y)
{
    DrawX = x;
    DrawY = y;
    AbsolutePos(DrawX, DrawY);
    const int w = (c.TextWidth(Pin->Description) + TextMargin + 5) / 10 * 10;
    SetWidth(w);
    const int left = DrawX, top = DrawY, h = Height;
    const int tip = TipLength;
    const TCorner sourceArrow[5] = {{left + tip, top}, {left + w - 2 * tip, top}, {left + w - tip, top + h / 2},
                                    {left + w - 2 * tip, top + h}, {left + tip, top + h}};
    const TCorner targetArrow[5] = {{left + w - tip, top}, {left + 2 * tip, top}, {left + tip, top + h / 2},
                                    {left + 2 * tip, top + h}, {left + w - tip, top + h}};
    const TCorner (&corners)[5] = IsSource() ? sourceArrow : targetArrow;
    const TColor selected = ColorSettings.ObjectSelectedBorderColor;
    if (EnvSettings.Style3D) {
        DrawArrow(c, corners, Value ? selected : ColorSettings.ObjectBackColor3D, clGray);
        // The shadow along the far side, one pixel out.
        c.SetPen(clGray);
        c.MoveTo(corners[2].X + 1, corners[2].Y + 1);
        c.LineTo(corners[3].X + 1, corners[3].Y + 1);
        c.LineTo(corners[4].X + 1, corners[4].Y + 1);
    } else {
        DrawArrow(c, corners, ColorSettings.ObjectBackColor, Value ? selected : ColorSettings.ObjectBorderColor);
    }
    Pin->Draw(c, x, y);
}

void TOSPL::SetName(const std::string& name)
{
    const std::string newName = CutName(name);
    if (IsSource())
        ForEachTargetOf(*this, [&](TOSPL& target) {
            target.Name = newName;
            target.Pin->Description = newName;
        });
    Name = newName;
    Pin->Description = Name;
}

void TOSPL::SetSignalName(const std::string& name)
{
    // This pin first: a walk along a net that leads back here ends at it.
    Pin->Name = CutName(name);
    Pin->NoteNameChange();
    const std::string signal = Pin->Name;
    // Targets anywhere in the plan: a source inside a macro names the net of
    // a target outside it too, as the one variable of its name does.
    ForEachTargetOf(*this, [&](TOSPL& target) {
        target.Pin->Name = signal;
        target.Pin->NoteNameChange();
        if (target.Pin->Connected)
            target.Pin->Connected->SetSignalName(signal);
    });
}

void TOSPL::GenMain() {}

// ---- the labels of a plan --------------------------------------------------

TOSPL* FindSourceLabel(const std::string& name, const TOSPL* except)
{
    TOSPL* found = nullptr;
    ForEachLabel([&](TOSPL& label) {
        if (!found && &label != except && label.IsSource() && label.Name == name)
            found = &label;
    });
    return found;
}

std::string FreshLabelName(int page, const TOSPL* except)
{
    std::set<std::string> taken;
    ForEachLabel([&](TOSPL& label) {
        if (&label != except && label.IsSource())
            taken.insert(label.Name);
    });
    const std::string stem = "P" + std::to_string(page + 1) + ":X";
    for (int n = 1;; ++n)
        if (std::string name = stem + std::to_string(n); !taken.contains(name))
            return name;
}

void ReapplyLabelSignalNames()
{
    ForEachLabel([](TOSPL& label) {
        if (label.IsSource())
            label.SetSignalName(label.Pin->Name);
    });
}
