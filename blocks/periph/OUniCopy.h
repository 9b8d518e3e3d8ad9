#pragma once
// The copy block: copies values into variables without wires. Each row names
// a target and a source (a variable, a decimal number or "%" and binary
// digits); in text mode the sources hold character codes that a ROM table
// delivers. The copy runs once at the end of the initialisation, on every
// pass of the main loop, or on the active edge of CLK.

#include "codegen/RomTables.h"
#include "model/OAnschluss.h"

#include <cstdint>
#include <string>
#include <vector>

enum TCopyMode : uint8_t { cmEndOfInit = 0, cmAlways = 1, cmOnClock = 2 };

struct TCopyEntry {
    std::string Source; // variable, number, or a character code in text mode
    std::string Target;

    bool operator==(const TCopyEntry&) const = default;
};

class TOUniCopy : public TOBauteil, public TNameListener, public TRomTableOwner {
public:
    TOUniCopy(int x, int y);

    void Check() override;
    void Layout() override;
    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void Edit() override;
    void Draw(TCanvas& canvas, int x, int y) override;
    void NameChanged(const std::string& oldName, const std::string& newName) override;
    bool FollowedNames(std::vector<std::string>& names) const override;
    void CollectRequirements(uint16_t& tempBytes) override;
    void GenInitEnd() override;
    void GenMain() override;
    void GenAfterMain() override;
    void GenRomTables() override;
    void SimStep() override;
    void SimReset() override;

    void AddEntry(const std::string& source, const std::string& target);

    // The byte a row's source stands for when it is no variable: the number,
    // "%" binary digits, 0 when invalid.
    static uint8_t SourceValue(const std::string& source);
    // The source names a variable rather than a value.
    static bool IsVariableSource(const std::string& source);
    // 0 for a variable or a value one byte holds; else the message that
    // refuses it: 21 no number, 43 a number beyond 0..255.
    static int SourceFault(const std::string& source);

    uint8_t Mode = cmAlways;
    TOAnschluss* Clk;
    std::string EdgeFlag;
    std::vector<TCopyEntry> Entries;
    bool CopyText = false;
    std::string Text; // as typed, with "#<code>" escapes
    bool WithCR = false;
    bool WithLF = false;
    bool EndMark = true;

private:
    // Text mode with rows: the codes lie in a table in program memory.
    bool HasTextTable() const { return CopyText && !Entries.empty(); }
    void GenCopy();
    void GenValueCopy();
    void GenTextCopy();
    void CopyInSimulation();

    uint8_t simEdge_ = 0;
    bool simCopied_ = false;
};

// The text mode's bytes: the text with its escapes expanded, in Windows-1252,
// then CR, LF and the end mark as chosen.
std::string CopyTextBytes(const std::string& text, bool withCR, bool withLF, bool endMark);
