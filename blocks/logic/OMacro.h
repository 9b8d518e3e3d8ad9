#pragma once
// The macro: a block holding a plan of its own, drawn and edited on sheet
// page 255. Its outer pins come from the macro pin elements placed inside.
// Every operation of the macro runs the same operation over its inner
// elements while the inner list stands in for ObjList.

#include "codegen/RomTables.h"
#include "model/OAnschluss.h"
#include "model/ObjList.h"

#include <array>
#include <cstdint>
#include <memory>

class TOMacro;

constexpr int MaxMacroPins = 16;

// The entered macro (nil when none) and the outer list while one is entered.
extern TOMacro* CurrentMacro;
extern TObjList SavedObjList;

// Makes m's inner list the current one; leaves an entered macro first.
void MacroEnter(TOMacro* m);
// Puts the current list back into the entered macro and restores the outer
// list; without an entered macro it only clears CurrentMacro and InMacro.
void MacroLeave();
// Zeroes the six ROM-page fields of every element of the current list, then leaves.
void MacroClearCodePages();

// Enters a macro for the life of the scope and afterwards returns to the
// state before, also when the work inside throws: to the outer list, or to
// the macro that was entered (the one whose sheet is being edited).
class TMacroScope {
public:
    explicit TMacroScope(TOMacro& macro);
    ~TMacroScope();
    TMacroScope(const TMacroScope&) = delete;
    TMacroScope& operator=(const TMacroScope&) = delete;

private:
    TOMacro* previous_;
};

// The element inside a macro that stands for one of its outer pins.
class TOMacroPin : public TOAnschluss {
public:
    void Done() override;
    void Edit() override;
    void Draw(TCanvas& canvas, int x, int y) override;
    void GenMain() override;

    // Its number among the macro's inputs or outputs; 255 until registered.
    uint8_t Index = 255;

protected:
    // Registers itself with CurrentMacro.
    TOMacroPin(int x, int y, uint8_t type);

private:
    TOMacro* Macro() const;
};

// A macro input: drives the inner net with the level of the outer input pin.
class TOMacroEingang : public TOMacroPin {
public:
    TOMacroEingang(int x, int y);
    void SimStep() override;
    // Passes the outer level on into the inner net at once: inside and
    // outside are one variable in the generated code.
    void SetValue(uint8_t value) override;
};

// A macro output: driven by the inner net, drives the outer output pin.
class TOMacroAusgang : public TOMacroPin {
public:
    TOMacroAusgang(int x, int y);
    void SimStep() override;
    // Passes the inner level on to the outer pin at once, wherever the
    // driver stands in the macro's list.
    void SetValue(uint8_t value) override;
};

// The factory's makers. A macro is not made inside a macro; a macro pin only
// inside one, and only while the macro has fewer than 16 of its kind.
std::unique_ptr<TOBauteil> NewMacro(int x, int y);
std::unique_ptr<TOBauteil> NewMacroEingang(int x, int y);
std::unique_ptr<TOBauteil> NewMacroAusgang(int x, int y);

class TOMacro : public TOBauteil, public TRomTableOwner {
public:
    TOMacro(int x, int y);
    ~TOMacro() override;

    void Done() override;
    void Check() override;
    void Layout() override;
    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    // Enters the macro and asks the user interface to open its sheet (page
    // 255); the sheet's closing calls UpdatePins and MacroLeave.
    void Edit() override;
    void Renumber(uint32_t& counter) override;
    void Draw(TCanvas& canvas, int x, int y) override;
    void GenDefinitions() override;
    void GenInterrupt() override;
    void GenTimerTick() override;
    void GenSubroutines() override;
    void GenInitStart() override;
    void GenInitEnd() override;
    void GenMainStart() override;
    void GenMain() override;
    void GenAfterMain() override;
    // The tables of the elements inside.
    void GenRomTables() override;
    void CollectRequirements(uint16_t& tempBytes) override;
    void AllocateVars() override;
    void SimStep() override;
    void SimReset() override;
    void ClearValue() override;

    // Gives p the next free input (type 34) or output (type 35) number and
    // pairs it with the outer pin of that number, which becomes visible.
    void AddMacroPin(TOMacroPin* p);
    // Renumbers the macro pins after inner ones were deleted, closing gaps,
    // and sizes the body to the pins and their descriptions.
    void UpdatePins();
    // Moves inputs (outputs) k+1..16 one place down onto k, 1-based, with
    // their pairing, texts and outer wire.
    void ShiftInputsDown(int k);
    void ShiftOutputsDown(int k);

    uint8_t HasInner = 0;
    // Simulation: the data word of the signal of byte output k (index k - 1).
    std::array<uint32_t*, MaxMacroPins> OutSimVars{};
    uint8_t InputCount = 0;
    uint8_t OutputCount = 0;
    // The inner elements while the macro is not entered.
    TObjList Inner;
    // Outer pin k and its inner element are at index k - 1.
    std::array<TOAnschluss*, MaxMacroPins> InPins{};
    std::array<TOAnschluss*, MaxMacroPins> OutPins{};
    std::array<TOMacroPin*, MaxMacroPins> InnerIn{};
    std::array<TOMacroPin*, MaxMacroPins> InnerOut{};

private:
    struct TSide {
        uint8_t& Count;
        std::array<TOAnschluss*, MaxMacroPins>& Outer;
        std::array<TOMacroPin*, MaxMacroPins>& Inner;
    };
    TSide Inputs() { return {InputCount, InPins, InnerIn}; }
    TSide Outputs() { return {OutputCount, OutPins, InnerOut}; }
    // Counts and numbers one side's pins; result: the widest description in pixels.
    int UpdateSide(TSide side);
    void ShiftDown(TSide side, int k);
    // Takes every inner element off the list and ends it.
    void DisposeInner();

    // Runs op on every inner element, entered.
    template <typename Op>
    void Forward(Op op);
    // A code phase of every inner element, with its ROM page recorded in field.
    void ForwardPhase(void (TOBauteil::*phase)(), uint32_t TOBauteil::*field, bool skipPassive = false);
};
