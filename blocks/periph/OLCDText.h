#pragma once
// The LCD output block: on each rising edge at CF it prints a fixed text,
// up to four lines of text, or the variable at VAL in decimal, hexadecimal
// or binary at a position of the LCD module it names, through that module's
// driver. The simulation writes the same characters into the module's screen.

#include "codegen/RomTables.h"
#include "model/LCDScreen.h"
#include "model/OAnschluss.h"

#include <array>

enum TLCDTextMode : uint8_t { lmText = 0, lmDecimal = 1, lmHex = 2, lmBinary = 3, lmMultiText = 4 };

class TOLCDText : public TOBauteil, public TNameListener, public TRomTableOwner {
public:
    static constexpr int TextCount = 4;
    static constexpr int MaxDigits = 32;

    TOLCDText(int x, int y);

    void Check() override;
    void Layout() override;
    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void LoadOld(TPrjReader& in) override;
    void Edit() override;
    void Draw(TCanvas& canvas, int x, int y) override;
    void NameChanged(const std::string& oldName, const std::string& newName) override;
    bool FollowedNames(std::vector<std::string>& names) const override;
    void GenMain() override;
    void GenAfterMain() override;
    void GenRomTables() override;
    void CollectRequirements(uint16_t& tempBytes) override;
    void SimStep() override;
    void SimReset() override;
    void ClearValue() override;

    // What the block prints for a value of `bytes` bytes (1..4) in the
    // decimal, hexadecimal and binary modes, as the display shows it.
    static std::string FormatValue(uint8_t mode, uint32_t value, int bytes, bool showZeros, bool fixedLength,
                                   int digits);
    // The digits a fixed length prints, within what the width can show.
    static int ClampedDigits(uint8_t mode, int bytes, int digits);
    // Text i (0..3) with its character codes expanded, as Windows-1252 codes,
    // up to a code 0.
    std::string ExpandedText(int i) const;

    std::string DisplayName = "NOT_CONNECTED";
    uint8_t Y = 0;
    uint8_t X = 0;
    std::string YVariable = "0";
    std::string XVariable = "0";
    uint32_t Characters = 16; // the module's, copied before generation
    uint32_t Lines = 1;
    uint8_t ShowZeros = 0;
    uint8_t Mode = lmText;
    bool FixedLength = false;
    uint8_t Digits = 3;
    std::array<std::string, TextCount> Texts = {"LCD-Display", "", "", ""};
    std::string EdgeFlag;
    TOAnschluss* Trigger; // "CF"
    TOAnschluss* Val;     // "VAL"
    uint8_t ValShown = 0;

    // Simulation state: the module's screen while a simulation runs.
    TLCDScreen* Display = nullptr;
    uint8_t SimEdge = 0;

private:
    bool ShowsValue() const { return Mode >= lmDecimal && Mode <= lmBinary; }
    void ClampRecordFields();
    // The byte count of the value variable: its _1, _2, _3 bytes that exist.
    int ValueBytes(const std::string& name) const;
    std::string TableLabel(int line) const { return Name + "_TEXT" + std::to_string(line); }
    void GenPosition();
    void GenStringOutput(int line);
    void GenLoadValue(const std::string& value, int bytes);
    void GenDecimal(const std::string& value, int bytes);
    void GenHex(const std::string& value, int bytes);
    void GenBinary(const std::string& value, int bytes);
    void GenModuleCall(const std::string& routine);
    void SimPrint();

    const uint32_t* value_ = nullptr;
    const uint32_t* xSignal_ = nullptr;
    const uint32_t* ySignal_ = nullptr;
    int valueBytes_ = 1;
};
