#pragma once
// What the I2C and SPI data blocks share: on every active edge of CLK they
// run one function of a device of the device file, a script of bus words,
// through the routines of the base block they name (their interface). The
// script decides which data pins exist: ADR (ADR1, and ADR2 for 16 bits),
// DIN1..DIN16 in and DOUT1..DOUT16 out, so the block shows only those.

#include "blocks/periph/BusCode.h"
#include "blocks/periph/OBusBase.h"
#include "model/DeviceFile.h"
#include "model/OAnschluss.h"

#include <array>

class TScriptTokens;

constexpr int DeviceMissingMessage = 421;   // the device file lacks the device
constexpr int FunctionMissingMessage = 422; // the device lacks the function

class TOBusData : public TOBauteil, public TNameListener {
public:
    // kind: TBusKind of the devices; baseType: the type of the base block.
    TOBusData(int x, int y, uint8_t type, const char* prefix, int kind, uint8_t baseType);

    void Check() override;
    void Layout() override;
    void Edit() override;
    void NameChanged(const std::string& oldName, const std::string& newName) override;
    bool FollowedNames(std::vector<std::string>& names) const override;
    void CollectRequirements(uint16_t& tempBytes) override;
    void AllocateVars() override;

    // The base block the interface names, or nil.
    TOBauteil* FindBase() const;
    // The function's script and control code from the device file.
    TDeviceFunction ReadFunction() const;

    std::string Interface = NotConnected;
    std::string Device = "NO DEVICE";
    std::string Function = "NO FUNCTION";
    uint8_t BusAddress = 0;
    TOAnschluss* Clock;
    TOAnschluss* Address;
    std::array<TOAnschluss*, BusPinCount> DataIn;
    std::array<TOAnschluss*, BusPinCount> DataOut;
    std::string EdgeFlag;

protected:
    // Body width from the two header texts; the DOUT pins follow the right edge.
    void DrawData(TCanvas& canvas, int x, int y, int margin);
    // Reads the device, interface and bus address fields of the record.
    void ReadStrings(TPrjReader& in);
    void WriteStrings(TPrjWriter& out);

    // The frame of every transaction: name heading, edge check on CLK and
    // the device and function comments; the edge exit after the script.
    void GenHead();
    void GenTail();

    // The words that put a byte into W: "ADR1", "ADR2" and "DIN<i>". Result:
    // the word was one of them.
    bool GenLoadWord(const std::string& word);
    // "DOUT<i>": W into that pin's variable. Result: the word was one.
    bool GenStoreWord(const std::string& word);
    // "(" then the words of a WRITE up to ")": constant parts (CC, BADR, RD,
    // WR, numbers) give one MOVLW at the end, the other words load W.
    void GenWriteList(TScriptTokens& tokens, const std::string& controlCode);
    // "(DOUT<i>)": W into that pin's variable, hints 60 and 61 for a missing
    // parenthesis. GenStoreRest is the part after the "(".
    void GenStoreList(TScriptTokens& tokens);
    void GenStoreRest(TScriptTokens& tokens);
    // Hint 60 unless the next token is "(".
    bool ExpectOpen(TScriptTokens& tokens);
    void ReportMissingClose();

private:
    void HidePin(TOAnschluss& pin);
    // Wired, named or shown: kept while the function is missing.
    static bool InUse(const TOAnschluss& pin);

    int kind_;
    uint8_t baseType_;
    int missingMessage_ = 0; // what the last layout found missing from the device file
};
