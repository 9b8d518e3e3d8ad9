#pragma once
// The UART data block: sends or receives one frame of byte variables through
// the UART block it names. A rising edge on EN arms the UART's buffer; ACT
// stays 1 until the frame has gone out, or has come in, been checked and
// copied into the variables. The bytes themselves move in the UART block's
// interrupt part.

#include "model/OAnschluss.h"

#include <cstdint>
#include <string>
#include <vector>

class TOUart;

enum TUDataFunction : uint8_t { udTransmit = 0, udReceive = 1 };

// Refused when the interface names no UART block.
constexpr int NoUartBlockMessage = 270;

class TOUData : public TOBauteil, public TNameListener {
public:
    TOUData(int x, int y);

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

    uint16_t ItemCount() const { return static_cast<uint16_t>(Items.size()); }
    void ClearItems() { Items.clear(); }
    void AddItem(const std::string& name) { Items.push_back(CutName(name)); }

    uint8_t Function = udTransmit;
    std::string InterfaceName;
    std::string UartNumberText = "1";
    std::vector<std::string> Items; // byte variables in frame order
    uint8_t CheckMode = 0;          // the UART block's, copied before generation
    TOAnschluss* En;
    TOAnschluss* Act;
    std::string EdgeFlag;
    uint8_t SimEdge = 0;
    uint8_t TextFlag = 0; // transmit stops at the first zero byte

private:
    void ReadItems(TPrjReader& in);
    void GenTransmitStart(const TOUart& uart, uint8_t mode);
    void GenTransmitEnd(const TOUart& uart);
    void GenReceiveStart(const TOUart& uart, uint8_t mode);
    void GenReceiveEnd(const TOUart& uart, uint8_t mode);
    void GenCrcCheck(const std::string& buffer);
};
