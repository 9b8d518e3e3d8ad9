/*
 * Implements the base of every plan element: a tree in which each element owns its children
 * through sibling links, with every ancestor's Descendants count kept in step on each append and
 * detach. Renumbering numbers elements in pre-order, but it visits a block's children only when
 * MarkForVisit flagged them; otherwise it skips the subtree by its Descendants count and marks the
 * numbers as owed. CurrentNumber pays owed numbers when one is first read. Save writes each record
 * and then its children in child order, and Load reads them back in that order into children that
 * already exist. The default operations either recurse into the children or do nothing, and the
 * code phases open through StartPhase.
 */
#include "model/OBauteil.h"

#include "codegen/GEN.h"
#include "codegen/PageBreaks.h"
#include "model/Canvas.h"
#include "model/Cp1252.h"
#include "model/DFehler.h"
#include "model/Dialogs.h"
#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Settings.h"
#include "model/SheetHost.h"
#include "model/Utils.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

std::string CutName(const std::string& name) { return Utf8Left(name, MaxNameLength); }

void CutNameInPlace(std::string& name)
{
    // The size is counted in bytes: a name of at most MaxNameLength bytes is left as it is, and
    // only a longer one is rebuilt through Utf8Left.
    if (name.size() > MaxNameLength)
        name = Utf8Left(name, MaxNameLength);
}

void ReadName(TPrjReader& in, std::string& name)
{
    in.ReadShortString(name);
    CutNameInPlace(name);
}

TOBauteil::TOBauteil(TOBauteil* owner, int x, int y)
    : Page(CurrentPage), X(x / 10 * 10), Y(y / 10 * 10)
{
    if (owner)
        owner->AppendChild(this);
}

TOBauteil::~TOBauteil()
{
    for (TOBauteil* child = FirstChild; child;) {
        // The next link is read before the delete, because the child's memory is gone afterwards.
        TOBauteil* next = child->NextSibling;
        delete child;
        child = next;
    }
}

void TOBauteil::AppendChild(TOBauteil* child)
{
    // Numbers owed from before go out first: the new child gets its own at
    // the next renumbering, as it did when every renumbering visited it.
    CurrentNumber();
    child->Owner = this;
    child->PrevSibling = LastChild;
    child->NextSibling = nullptr;
    if (LastChild)
        LastChild->NextSibling = child;
    else
        FirstChild = child;
    LastChild = child;
    // Each ancestor, this element included, gains the child plus the child's own subtree:
    // appending a pin with no children to a block inside a macro adds 1 to both of them.
    for (TOBauteil* owner = this; owner; owner = owner->Owner)
        owner->Descendants += 1 + child->Descendants;
    MarkForVisit();
}

std::vector<TOBauteil*> TOBauteil::DetachChildren()
{
    // Owed numbers are settled while the children still hang below, so they leave with their real
    // numbers.
    CurrentNumber();
    std::vector<TOBauteil*> children;
    for (TOBauteil* child = FirstChild; child; child = child->NextSibling)
        children.push_back(child);
    FirstChild = LastChild = nullptr;
    // The ancestors lose the whole subtree count, which is the count this element held before it
    // is reset.
    for (TOBauteil* owner = Owner; owner; owner = owner->Owner)
        owner->Descendants -= Descendants;
    Descendants = 0;
    return children;
}

namespace {

// The numbers a full renumbering gives the tree below, from counter on.
void NumberTree(TOBauteil& element, uint32_t& counter)
{
    // Pre-order: each child takes the next number and then its own subtree follows. A block
    // numbered 10 with two pins and no deeper children gives them 11 and 12.
    element.ChildNumbersOwed = 0;
    for (TOBauteil* child = element.FirstChild; child; child = child->NextSibling) {
        child->Number = counter++;
        NumberTree(*child, counter);
    }
}

} // namespace

uint32_t TOBauteil::CurrentNumber()
{
    // The loop runs up to the root and keeps the highest ancestor that owes, because that
    // ancestor's numbering covers every element below it, this one included.
    TOBauteil* owing = nullptr;
    for (TOBauteil* e = this; e; e = e->Owner)
        if (e->ChildNumbersOwed)
            owing = e;
    if (owing) {
        // The first child follows its owner directly, which is the number a visiting renumbering
        // would have given it.
        uint32_t counter = owing->Number + 1;
        NumberTree(*owing, counter);
    }
    return Number;
}

void TOBauteil::MarkForVisit()
{
    // RenumberChildren descends only into flagged blocks, so the flag must be set on the whole
    // chain up to the top-level element.
    for (TOBauteil* e = this; e; e = e->Owner)
        e->ChildrenToVisit = 1;
}

void TOBauteil::SetWidth(int width)
{
    Width = width;
    // Output-type children sit on the right edge: a width of 80 puts them at X 60.
    for (TOBauteil* child = FirstChild; child; child = child->NextSibling)
        if (child->Typ == otOutput)
            child->X = width - 20;
}

void TOBauteil::AbsolutePos(int& x, int& y) const
{
    // The caller passes the sheet origin; the X and Y of this element and of each owner are added
    // to it. A pin at (60, 10) in a block at (100, 200), with origin (0, 0), gives (160, 210).
    for (const TOBauteil* e = this; e; e = e->Owner) {
        x += e->X;
        y += e->Y;
    }
}

bool TOBauteil::HasAutoName() const
{
    // With prefix "T", "T12" counts, "T" alone counts as well (all_of over no digits is true), and
    // "T1a" does not. An empty prefix never counts.
    if (Prefix.empty() || Name.compare(0, Prefix.size(), Prefix) != 0)
        return false;
    return std::all_of(Name.begin() + static_cast<long>(Prefix.size()), Name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// ---- operations -----------------------------------------------------------

void TOBauteil::Done()
{
    for (TOBauteil* child = FirstChild; child; child = child->NextSibling)
        child->Done();
}

void TOBauteil::Check()
{
    for (TOBauteil* child = FirstChild; child; child = child->NextSibling)
        child->Check();
}

void TOBauteil::Layout() {}

void TOBauteil::Save(TPrjWriter& out)
{
    // A pin lies on its block's page, as reading it back puts it, however it
    // was made (a macro's outer pin is made while the macro sheet is current).
    if (Owner)
        Page = Owner->Page;
    else if (Page == -1)
        Page = 0;
    out.WriteByte(Typ);
    out.WriteShortString(Name);
    out.WriteLongInt(CurrentNumber());
    out.WriteByte(Flag);
    out.WriteWord(static_cast<uint16_t>(std::max(Page, 0)));
    // Pins store no position: their place comes from their block's layout.
    if (!IsPin()) {
        // Negative coordinates are clamped in the element itself before being written as 16-bit
        // words.
        X = std::max(X, 0);
        Y = std::max(Y, 0);
        out.WriteWord(static_cast<uint16_t>(X));
        out.WriteWord(static_cast<uint16_t>(Y));
    }
    out.WriteLongInt(Reserved);
    // Children follow their parent's record; Load reads them back in the same order.
    for (TOBauteil* child = FirstChild; child; child = child->NextSibling)
        child->Save(out);
}

namespace {

// A pasted element lands 50 units further down and right, or 50 back where
// that would leave the sheet.
int PastedCoordinate(int value)
{
    return value + 100 > SheetSize ? value - 50 : value + 50;
}

} // namespace

// A pin's direction follows fields of its block that are stored after the
// pin (a demultiplexer's outputs are a multiplexer's inputs): either pin type
// is taken, and the block's layout sets the direction.
bool TOBauteil::MatchesRecordType(uint8_t type) const
{
    return type == Typ || (IsPin() && (type == otInput || type == otOutput));
}

void TOBauteil::Load(TPrjReader& in)
{
    // The record's type byte is checked before anything else is read; a mismatch throws
    // PrjIOError.
    if (!MatchesRecordType(in.ReadByte()))
        throw PrjIOError("Corrupt element record: type mismatch");
    ReadName(in, Name);
    // The numbers read are the current ones, the children's too.
    Number = in.ReadLongInt();
    ChildNumbersOwed = 0;
    Flag = in.ReadByte();
    const uint16_t page = in.ReadWord();
    if (page > MacroPage)
        throw PrjIOError("Corrupt element record: page out of range");
    Page = page;
    // Pasting puts the element on the current page, and loading inside a macro overrides that with
    // MacroPage.
    if (PasteMode)
        Page = CurrentPage;
    if (InMacro)
        Page = MacroPage;
    if (!IsPin()) {
        X = in.ReadWord();
        Y = in.ReadWord();
    }
    // Records in the old format carry no Reserved field.
    if (!in.OldFormat)
        Reserved = in.ReadLongInt();
    // The children's names and numbers come fresh from the file, so the next renumbering must
    // visit them.
    MarkForVisit();
    // The children must already exist, built by the block; each one reads the next record.
    for (TOBauteil* child = FirstChild; child; child = child->NextSibling)
        child->Load(in);
    // Only the top-level pasted element is shifted and selected (Value 1); its pins move with it.
    if (PasteMode && !Owner && !ReadingInnerPlan) {
        Value = 1;
        X = PastedCoordinate(X);
        Y = PastedCoordinate(Y);
    }
}

void TOBauteil::LoadOld(TPrjReader& in)
{
    if (!MatchesRecordType(in.ReadByte()))
        throw PrjIOError("Corrupt element record: type mismatch");
    const uint16_t x = in.ReadWord();
    const uint16_t y = in.ReadWord();
    if (!IsPin()) {
        X = x;
        Y = y;
    }
    // In this record a node takes byte a as its page, with 11 read as page 0. Other non-pin
    // elements take a and b as a low-first width: a 44 and b 1 give 300. Pins read these bytes and
    // keep none of them.
    const uint8_t a = in.ReadByte();
    const uint8_t b = in.ReadByte();
    if (Typ == otKnoten)
        Page = a == 11 ? 0 : a;
    else if (!IsPin())
        Width = b * 256 + a;
    const uint16_t height = in.ReadWord();
    if (!IsPin())
        Height = height;
    // The number is 16 bits wide in this format.
    Number = in.ReadWord();
    ChildNumbersOwed = 0;
    Name = CutName(in.ReadShortString());
    MarkForVisit();
    if (PasteMode && !Owner && !ReadingInnerPlan) {
        Value = 1;
        X = PastedCoordinate(X);
        Y = PastedCoordinate(Y);
    }
}

// Element types without their own editor report message 54 as a hint.
void TOBauteil::Edit() { ShowError(54, mkHint); }

void TOBauteil::EditInDialog()
{
    if (TDialogOpener* opener = DialogOpener())
        opener->EditElement(*this);
    // The layout runs even when no dialog opener is available.
    Layout();
}

void TOBauteil::ReadOldRecordTail(TPrjReader& in)
{
    Page = in.ReadByte();
    in.SkipBytes(255);
}

void TOBauteil::Renumber(uint32_t& counter)
{
    // The old number lets RenumberChildren tell whether the block moved.
    const uint32_t previous = Number;
    TakeNumber(counter);
    if (HasAutoName()) {
        // When SingleNumbering is set, AutoNameByType may supply the name; an empty result falls
        // back to prefix plus number, for example "G" and 7 give "G7".
        std::string name = EnvSettings.SingleNumbering ? AutoNameByType(Typ, Prefix) : std::string();
        if (name.empty())
            name = Prefix + std::to_string(Number);
        // Mostly the name it has: spare the rename its copies.
        if (Typ != otKnoten && name != Name)
            SetName(name);
    }
    RenumberChildren(counter, previous);
}

void TOBauteil::RenumberChildren(uint32_t& counter, uint32_t previousNumber)
{
    // In a visit both flags are cleared, and each child takes its number and renumbers its own
    // children in turn.
    if (ChildrenToVisit) {
        ChildrenToVisit = 0;
        ChildNumbersOwed = 0;
        for (TOBauteil* child = FirstChild; child; child = child->NextSibling)
            child->Renumber(counter);
        return;
    }
    // In a skip the counter jumps over the subtree as though it had been numbered: a block
    // numbered 10 with 3 descendants leaves 14 for the next element. If the block's own number
    // changed, its children's numbers are stale and are paid later by CurrentNumber.
    if (Number != previousNumber)
        ChildNumbersOwed = 1;
    counter += Descendants;
#ifndef NDEBUG
    // Nothing marked this block: none of its pins can have been left open
    // with a wire name, which the visit would have cleared.
    for (TOBauteil* child = FirstChild; child; child = child->NextSibling)
        if (const auto* pin = dynamic_cast<const TOAnschluss*>(child))
            assert(!pin->HoldsStaleWireName());
#endif
}

void TOBauteil::Draw(TCanvas& canvas, int x, int y)
{
    DrawX = x;
    // DrawX and DrawY become sheet positions, while the children get the same origin and add the
    // owner chain themselves.
    DrawY = y;
    AbsolutePos(DrawX, DrawY);
    // The body spans 10 to Width - 10, leaving a strip on each side for the pins.
    DrawBody(canvas, 10, 0, Height, Width - 10);
    for (TOBauteil* child = FirstChild; child; child = child->NextSibling)
        child->Draw(canvas, x, y);
}

void TOBauteil::Place(TCanvas& canvas, int x, int y)
{
    // Elements sized by their texts must run the full drawing, on the canvas that draws nothing,
    // to learn their size.
    if (SizedByDrawing()) {
        Draw(canvas, x, y);
        return;
    }
    DrawX = x;
    DrawY = y;
    AbsolutePos(DrawX, DrawY);
    for (TOBauteil* child = FirstChild; child; child = child->NextSibling)
        child->Place(canvas, x, y);
}

void TOBauteil::SetName(const std::string& name)
{
    const std::string oldName = Name;
    // A name equal to the prefix is stored without any broadcast.
    if (name == Prefix) {
        Name = Prefix;
        return;
    }
    // An empty name becomes prefix plus number ("T" and 5 give "T5"); listeners hear only of a
    // real change.
    Name = CutName(name.empty() ? Prefix + std::to_string(Number) : name);
    if (Name != oldName)
        BroadcastNameChanged(oldName, Name);
}

void TOBauteil::SetSignalName(const std::string& name)
{
    const std::string oldName = Name;
    Name = CutName(name);
    if (Name != oldName)
        BroadcastNameChanged(oldName, Name);
    if (Typ == otOutput) {
        int64_t value = 0;
        // The part before the first '.' is tested, or the whole name when there is no dot; for an
        // output, a number there raises error 66.
        if (IsNumber(Name.substr(0, Name.find('.')), value))
            ShowError(66, mkError, Name);
    }
}

std::string TOBauteil::MessageOwnerName() const { return Owner ? Owner->Name : Name; }

std::string TOBauteil::GetOperand()
{
    TPortRegister split = PortRegisterName(Name);
    int64_t value = 0;
    if (!split.Bit.empty() && !IsNumber(split.Bit, value)) {
        if (SilentBuild) {
            split.Bit = "???";
        } else {
            const auto* pin = dynamic_cast<const TOAnschluss*>(this);
            ShowError(53, mkError, MessageOwnerName(), pin && Owner ? pin->Description : "");
        }
    }
    std::string operand = split.Register.empty() ? "???" : split.Register;
    if (split.Operand.size() > split.Register.size())
        operand += "," + split.Bit;
    return operand;
}

void TOBauteil::Unlink(TOBauteil*) {}

void TOBauteil::StartPhase(uint32_t page)
{
    // CurrentObjName is set first, so that messages raised during the phase name this element.
    CurrentObjName = Name + ": ";
    GenPageStart(page);
}

void TOBauteil::GenDefinitions() {}
void TOBauteil::GenInterrupt() { StartPhase(PageInterrupt); }
void TOBauteil::GenTimerTick() { StartPhase(PageInterrupt); }
// On the 12-bit core routines run on across a page border: the page bits
// are tracked across it and calls reach far entries through vectors, while a
// move to the next page would leave up to a page of NOPs where memory is
// tightest.
void TOBauteil::GenSubroutines() { StartPhase(Core12Bit ? 0 : PageSubroutines); }
void TOBauteil::GenInitStart() { StartPhase(PageInitStart); }
void TOBauteil::GenInitEnd() { StartPhase(PageInitEnd); }
void TOBauteil::GenMainStart() { StartPhase(PageMainStart); }

void TOBauteil::GenMain()
{
    StartPhase(PageMain);
    // The page break comes before the banner, so the banner stays with the code it introduces.
    BreakPageBeforePart(Name);
    GenEmptyLine();
    GenComment("");
    GenComment(Name);
    GenComment("");
    GenEmptyLine();
}

void TOBauteil::GenAfterMain() { CurrentObjName = Name + ": "; }

void TOBauteil::CollectRequirements(uint16_t&) {}
void TOBauteil::AllocateVars() {}
void TOBauteil::SimStep() {}
void TOBauteil::SimReset() {}

void TOBauteil::ClearValue()
{
    Value = 0;
    // The value is cleared through the whole subtree, pins included.
    for (TOBauteil* child = FirstChild; child; child = child->NextSibling)
        child->ClearValue();
}

void TOBauteil::SetValue(uint8_t value) { Value = value; }

uint8_t TOBauteil::GetValue() { return Value; }

// ---- labels of generated code -------------------------------------------

void TOBauteil::GenOwnLabel(const std::string& suffix) { GenLabel(Name + "_" + suffix); }

void TOBauteil::GenGotoOwnLabel(const std::string& suffix)
{
    GenGoto(Name + "_" + suffix);
    GenEmptyLine();
}

void TOBauteil::GenOwnLabelIndexed(int n) { GenOwnLabel(std::to_string(n)); }

void TOBauteil::GenGotoOwnLabelIndexed(int n) { GenGotoOwnLabel(std::to_string(n)); }
