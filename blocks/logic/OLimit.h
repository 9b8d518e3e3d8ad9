#pragma once
// The limiter: copies an unsigned 8..32-bit value to its output, clamped
// between an upper and a lower limit (each a number or a variable name);
// two bit outputs report which limit clamped it.

#include "blocks/logic/BlockCode.h"
#include "model/OAnschluss.h"

class TOLimit : public TOBauteil, public TNameListener {
public:
    static constexpr uint8_t WidthCount = 4; // 8, 16, 24, 32 bits

    TOLimit(int x, int y);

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
    void CollectRequirements(uint16_t& tempBytes) override;
    void AllocateVars() override;
    void SimStep() override;
    void SimReset() override;
    void ClearValue() override;

    struct TClamped {
        uint32_t Value;
        bool Top;
        bool Bottom;
    };
    // The output and flags for an input, as the generated code gives them:
    // the upper limit is tested first and a clamp there ends the test.
    static TClamped Clamp(uint32_t value, uint32_t upper, uint32_t lower);

    uint8_t DataWidth = 0; // 0..3 = 8, 16, 24, 32 bits
    std::string UpperLimit = "255";
    std::string LowerLimit = "0";
    TOAnschluss* In;
    TOAnschluss* Out;
    TOAnschluss* TopFlag;
    TOAnschluss* BottomFlag;

private:
    void ReadFields(TPrjReader& in);
    // The input's working copy, byte k.
    static std::string TempByte(int k);
    // W := byte k of the working copy minus byte k of the limit, from the top
    // byte down; the first unequal byte decides and jumps to <Name>_<decided>.
    void GenCompareWithLimit(const std::string& limit, const std::string& decided);
    // OUT := the limit, or the working copy when limit is empty.
    void GenLoadOut(const std::string& limit);
    // A connected flag pin set or cleared.
    static void GenFlag(TOAnschluss& flag, bool set);

    uint32_t* in_ = nullptr;
    uint32_t* out_ = nullptr;
    TSimOperand upper_;
    TSimOperand lower_;
};
