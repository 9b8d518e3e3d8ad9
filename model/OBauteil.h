#pragma once
// The base of every plan element: blocks, pins, nodes, labels, comments and
// macros. A block owns its pins as children; the sheet editor, the storage and
// the source writer work with elements only through the operations below.

#include <cstdint>
#include <string>
#include <vector>

class TCanvas;
class TPrjReader;
class TPrjWriter;

// Element type numbers (the record's type byte).
enum TElementType : uint8_t {
    otInput = 1,
    otOutput = 2,
    otGatter = 3,
    otKnoten = 4,
    otTimer = 5,
    otZaehler = 6,
    otPuls = 7,
    otData = 8,
    otStrigg = 9,
    otSRegist = 10,
    otText = 11,
    otINC = 12,
    otTabelle = 13,
    otRSFF = 14,
    otCall = 15,
    otMux = 16,
    otPulsin = 17,
    otPulsout = 18,
    otVergl = 19,
    otMathe = 20,
    otVRZaehl = 21,
    otGND = 22,
    otBV = 23,
    otEE = 24,
    otSPL = 25,
    otLimit = 26,
    otLCDBase = 27,
    otLCDText = 28,
    otSleep = 29,
    otShot = 30,
    otUart = 31,
    otUData = 32,
    otMacro = 33, // stored as "!"
    otMacroEingang = 34,
    otMacroAusgang = 35,
    otLegacyObject = 36,
    otLegacyBlock = 37,
    otBoot = 38,
    otIIBase = 39,
    otIIData = 40,
    otSPIBase = 41,
    otSPIData = 42,
    otEXTOBJ = 43,
    otUNICOPY = 44,
};

constexpr int MaxNameLength = 64;

class TOBauteil {
public:
    // Init: X and Y are rounded toward zero to the grid of 10; with an owner the
    // element is appended to the owner's child list and owned by it.
    TOBauteil(TOBauteil* owner, int x, int y);
    virtual ~TOBauteil(); // frees the owned children
    TOBauteil(const TOBauteil&) = delete;
    TOBauteil& operator=(const TOBauteil&) = delete;

    // The operations, in their table order.
    virtual void Done();
    virtual void Check();
    virtual void Layout();
    virtual void Save(TPrjWriter& out);
    virtual void Load(TPrjReader& in);
    virtual void LoadOld(TPrjReader& in);
    virtual void Edit();
    virtual void Renumber(uint32_t& counter);
    virtual void Draw(TCanvas& canvas, int x, int y);
    // Instead of Draw for an element outside the visible part of the sheet:
    // the position it would be drawn at (for hit tests) and whatever drawing
    // works out about the element itself, on a canvas that draws nothing.
    virtual void Place(TCanvas& canvas, int x, int y);
    // Its size follows from its texts as drawn: placing it draws it on the
    // canvas that draws nothing.
    virtual bool SizedByDrawing() const { return false; }
    virtual void SetName(const std::string& name);
    virtual void SetSignalName(const std::string& name);
    std::string GetOperand(); // no type replaces it
    virtual void Unlink(TOBauteil* element);
    virtual void GenDefinitions();
    virtual void GenInterrupt();
    virtual void GenTimerTick();
    virtual void GenSubroutines();
    virtual void GenInitStart();
    virtual void GenInitEnd();
    virtual void GenMainStart();
    virtual void GenMain();
    virtual void GenAfterMain();
    // Reports through tempBytes (preset to 0) how many temporary bytes the element needs.
    virtual void CollectRequirements(uint16_t& tempBytes);
    virtual void AllocateVars();
    virtual void SimStep();
    virtual void SimReset();
    virtual void ClearValue();
    virtual void SetValue(uint8_t value);
    virtual uint8_t GetValue();

    // Non-virtual helpers shared by all element types.
    void AppendChild(TOBauteil* child);
    // Empties the child list, handing its members over in order, still owned
    // by this element until appended again or freed.
    std::vector<TOBauteil*> DetachChildren();
    void SetWidth(int width);
    void AbsolutePos(int& x, int& y) const;
    bool IsPin() const { return Typ == otInput || Typ == otOutput; }
    // The running number. Renumbering gives the children of a moved block
    // their numbers only when one is first read: every read of a child's
    // number (saving, links, look-ups) goes through here.
    uint32_t CurrentNumber();
    // Automatically named: the prefix followed by digits only.
    bool HasAutoName() const;

    void GenOwnLabel(const std::string& suffix);
    void GenGotoOwnLabel(const std::string& suffix);
    void GenOwnLabelIndexed(int n);
    void GenGotoOwnLabelIndexed(int n);

    // Drawing helpers relative to DrawX/DrawY.
    void DrawName(TCanvas& c);
    void TextOut3D(TCanvas& c, int dx, int dy, const std::string& text);
    void TextOutPin(TCanvas& c, int dx, int dy, const std::string& text);
    void TextOutText(TCanvas& c, int dx, int dy, const std::string& text);
    void MoveTo(TCanvas& c, int dx, int dy);
    void LineTo(TCanvas& c, int dx, int dy, uint32_t color);
    void WireLineTo(TCanvas& c, int x, int y);
    void Line3D(TCanvas& c, int x1, int y1, uint32_t color, int y2, int x2);
    void DrawBody(TCanvas& c, int x1, int y1, int y2, int x2);
    void Ellipse(TCanvas& c, int x1, int y1, int y2, int x2);
    // The value box at sheet point (x, y) of the element's page, shown while
    // the simulation runs.
    void DrawInfoLabel(int x, int y, int64_t value);

    // What every walk over the plan reads (renumbering, tidying, the child
    // lists) comes first, so that a walk touches one cache line of an element.
    uint8_t Typ = 0;
    uint8_t Flag = 1;
    uint8_t Value = 0;
    uint8_t Visible = 1;
    uint32_t Number = 0;
    std::string Name;
    TOBauteil* FirstChild = nullptr;
    TOBauteil* NextSibling = nullptr;
    int32_t Page;
    int32_t X;
    int32_t Y;
    int32_t Width = 50;
    int32_t Height = 50;
    int32_t DrawX = 0;
    int32_t DrawY = 0;
    // Set by the sheet window for a top-level element wholly outside what it
    // shows: its drawing place is then stale, so hit tests pass over it.
    uint8_t OutsideWindow = 0;
    // Renumbering moved the block but left its children's new numbers to the
    // first read of one: a big plan's tidy step then visits no pin.
    uint8_t ChildNumbersOwed = 0;
    // The next renumbering visits the children: one was added or loaded, or a
    // pin's name or connection changed (an open pin keeps no wire name).
    uint8_t ChildrenToVisit = 0;
    std::string Prefix;
    TOBauteil* Owner = nullptr;
    TOBauteil* LastChild = nullptr;
    TOBauteil* PrevSibling = nullptr;
    uint32_t PageInterrupt = 0;
    uint32_t PageSubroutines = 0;
    uint32_t PageInitStart = 0;
    uint32_t PageInitEnd = 0;
    uint32_t PageMainStart = 0;
    uint32_t PageMain = 0;
    uint32_t Reserved = 0;
    // Objects in the tree of children below.
    uint32_t Descendants = 0;

protected:
    // This element and the blocks above visit their children at the next renumbering.
    void MarkForVisit();
    // The children's part of renumbering, after the block took its number.
    void RenumberChildren(uint32_t& counter, uint32_t previousNumber);
    // Takes the next number. One it has already is not written again: on a
    // big plan renumbering then leaves the memory of unchanged elements clean.
    void TakeNumber(uint32_t& counter)
    {
        if (Number != counter)
            Number = counter;
        ++counter;
    }
    // Opens the element's property dialog, then lays the element out anew.
    void EditInDialog();
    // The end of an older block record: the page byte and 255 bytes no longer used.
    void ReadOldRecordTail(TPrjReader& in);
    // The code phases' common start: CurrentObjName, then the code on page p.
    void StartPhase(uint32_t page);
    // The record's type byte fits this element.
    bool MatchesRecordType(uint8_t type) const;
    // The element named in messages about it: the owner block for a child.
    std::string MessageOwnerName() const;
};

// A top-level element that refers to other elements or signals by name and
// follows their renames. Only these hear of a rename, so that renaming costs
// the same in a plan of ten elements and of fifty thousand.
class TNameListener {
public:
    virtual ~TNameListener() = default;
    virtual void NameChanged(const std::string& oldName, const std::string& newName) = 0;
    // The names it follows now: a rename from or to one of them reaches it.
    // False: it hears of every rename.
    virtual bool FollowedNames(std::vector<std::string>& names) const
    {
        (void)names;
        return false;
    }
};

// Cuts a name to the width of a name field.
std::string CutName(const std::string& name);
// The same on the name itself: most names fit and are left alone uncopied.
void CutNameInPlace(std::string& name);
// Reads a stored name into the field, cut to the width of a name field.
void ReadName(TPrjReader& in, std::string& name);
