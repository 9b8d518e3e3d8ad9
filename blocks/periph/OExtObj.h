#pragma once
// The external object: a piece of hand-written assembler brought into the
// plan as a block. The block keeps the whole text of its file, so a project
// builds without the file; its "INP_" and "OUTP_" variables become pins whose
// symbols the include translator replaces by the connected signals, and its
// labels get the block's name in front.

#include "blocks/periph/OExtObjFile.h"
#include "codegen/GEN.h"
#include "model/OAnschluss.h"

#include <cstdint>
#include <string>
#include <vector>

// The stored core family differs from the current device's.
constexpr int ExtObjWrongCoreMessage = 100;
// The file is damaged or cannot be read.
constexpr int ExtObjFileMessage = 320;
// An absolute variable names a base that is no register or variable.
constexpr int ExtObjBaseMessage = 321;

class TOExtObj : public TOBauteil {
public:
    TOExtObj(int x, int y);

    void Check() override;
    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void Edit() override;
    void Draw(TCanvas& canvas, int x, int y) override;
    void CollectRequirements(uint16_t& tempBytes) override;
    void AllocateVars() override;
    void GenDefinitions() override;
    void GenInterrupt() override;
    void GenSubroutines() override;
    void GenInitEnd() override;
    void GenMainStart() override;

    // Takes what a file holds, for the current device: pins of the same
    // direction, kind and description keep their wiring, the others go.
    void TakeContent(TExtObjContent content);

    std::string FilePath;
    std::string ObjectName;
    uint16_t CoreCode;
    TExtObjContent Content;

    bool DefinesConstant(const std::string& name) const;

private:
    bool DefinedEarlier(const std::string& constant) const;
    void CreatePins();
    void ReadVariables(TPrjReader& in);
    void ReadLists(TPrjReader& in);
    // The phase's start on its page, then the lines through the include
    // translator with this block's renames only.
    void GenSection(const std::vector<std::string>& lines, uint32_t page);
    void AddBitVariable(const TExtVar& var);
    void PlaceOnBase(const TExtVar& var, int bytes);

    std::vector<TIncRename> renames_; // set while the RAM is allocated
};
