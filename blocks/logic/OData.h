#pragma once
// The data block: a named variable in RAM of 8, 16, 24 or 32 bits or a
// user-defined number of bytes, offered on one byte output. The block's name
// is the variable's name; it generates no code of its own.

#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/Simulation.h"

enum TDataType : uint8_t { dt8 = 0, dt16 = 1, dt24 = 2, dt32 = 3, dtUser = 4 };

class TOData : public TOBauteil, public TNameListener, public TDerivedSignalName, public TSimValueSource {
public:
    // The most bytes a user-defined block may take: the largest RAM map.
    static constexpr uint32_t MaxByteLength = 4096;

    TOData(int x, int y);

    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void LoadOld(TPrjReader& in) override;
    void Edit() override;
    void Renumber(uint32_t& counter) override;
    void Draw(TCanvas& canvas, int x, int y) override;
    bool SizedByDrawing() const override { return true; }
    void NameChanged(const std::string& oldName, const std::string& newName) override;
    bool FollowedNames(std::vector<std::string>& names) const override;
    void GenMain() override;
    void CollectRequirements(uint16_t& tempBytes) override;
    void AllocateVars() override;
    void SimStep() override;
    void SimReset() override;
    void ClearValue() override;

    void RefreshDerivedName() override;
    uint32_t* SimValueTarget() override { return variable_; }
    int SimValueKind() const override { return DataType; }

    // Sets the type with its pin kind (and, for a fixed type, its length).
    void SetDataType(uint8_t type, uint32_t byteLength);
    // The element's name becomes the name of its whole net.
    void RenameNet();

    uint8_t DataType = dt8;
    uint32_t InitialValue = 0; // the value the simulation starts with
    uint32_t ByteLength = 1;
    TOAnschluss* Output;

private:
    bool PinNameIsNumber() const;

    uint32_t* variable_ = nullptr;
};
