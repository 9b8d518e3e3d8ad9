#pragma once
// The include block: inserts a user's assembler file, translated, into the
// generated program at one chosen code phase. It has no pins.

#include "model/OBauteil.h"

#include <string>

enum TIncludePhase : uint8_t {
    ipInitStart = 0,
    ipInitEnd = 1,
    ipInterrupt = 2,
    ipMainStart = 3,
    ipSubroutines = 4,
    ipDefinitions = 5,
    ipMain = 6,
};

constexpr int IncludePhaseCount = 7;
constexpr int IncludeFileNotFoundMessage = 85;

// The text the block draws for a phase.
std::string IncludePhaseText(uint8_t phase);

class TOINC : public TOBauteil {
public:
    TOINC(int x, int y);

    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void LoadOld(TPrjReader& in) override;
    void Edit() override;
    void Draw(TCanvas& canvas, int x, int y) override;
    bool SizedByDrawing() const override { return true; }
    void GenDefinitions() override;
    void GenInterrupt() override;
    void GenSubroutines() override;
    void GenInitStart() override;
    void GenInitEnd() override;
    void GenMainStart() override;
    void GenMain() override;
    void CollectRequirements(uint16_t& tempBytes) override;

    // The file to read: a bare name lies in the project's folder.
    std::string IncludePath() const { return PathOf(FileName); }
    static std::string PathOf(const std::string& fileName);
    // What the file name field holds for a chosen file: its bare name when
    // it lies in the project's folder, else the full path.
    static std::string FileEntryFor(const std::string& chosenPath);

    uint8_t Phase = ipMainStart;
    std::string FileName = "Include.inc";
    uint16_t Length = 0; // words (bytes on PIC18) of the latest pass

private:
    void ReadPhase(TPrjReader& in);
    void EmitIf(uint8_t phase);
    void EmitInclude();
};
