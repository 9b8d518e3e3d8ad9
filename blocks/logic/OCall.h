#pragma once
// The table call: reads the entry of a table block at the index on IN and
// puts it out on OUT. The block's name is the name of the table it reads.

#include "model/OAnschluss.h"

class TOTabelle;

class TOCall : public TOBauteil, public TNameListener {
public:
    TOCall(int x, int y);

    void Check() override;
    void Layout() override;
    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void LoadOld(TPrjReader& in) override;
    void Edit() override;
    void Draw(TCanvas& canvas, int x, int y) override;
    bool SizedByDrawing() const override { return true; }
    void NameChanged(const std::string& oldName, const std::string& newName) override;
    bool FollowedNames(std::vector<std::string>& names) const override;
    void GenMain() override;
    void AllocateVars() override;
    void SimStep() override;
    void SimReset() override;
    void ClearValue() override;

    // The first table of the element list with the block's name, or nullptr.
    TOTabelle* FindTable() const;

    uint8_t Is16Bit = 0;
    TOAnschluss* In;
    TOAnschluss* Out;

private:
    void GenAddressMidRange(const std::string& in, const std::string& out);
    void GenAddressPic18(const std::string& in, const std::string& out);

    const TOTabelle* simTable_ = nullptr;
    uint32_t* simIn_ = nullptr;
    uint32_t* simOut_ = nullptr;
};
