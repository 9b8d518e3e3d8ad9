#pragma once
// The chip around a boot loader, for a core run: its UART feeds the HEX lines
// one character at a time and takes one reply byte per line; its self-write
// controller (EECON1/PMCON1, the unlock register, the address and data
// registers, on PIC18 the table pointer and holding registers) erases and
// writes a TFlashModel and a data EEPROM as the data sheet says, after the
// unlock sequence only. The activation pin's port reads low. Finished once
// every line has its reply.

#include "support/CoreIo.h"
#include "support/FlashModel.h"

#include <map>
#include <string>
#include <vector>

class TLoaderTarget : public TCoreIo {
public:
    // On the loaded device (PicDevice, its registers); port: the register of
    // the activation pin ("PORTB").
    TLoaderTarget(TFlashModel& flash, std::vector<std::string> lines, const std::string& port);

    bool Handles(uint32_t address) const override;
    uint8_t Read(uint32_t address) override;
    void Write(uint32_t address, uint8_t value) override;
    uint8_t TableRead(uint32_t address) override;
    void TableWrite(uint32_t address, uint8_t value) override;
    bool Finished() const override { return replies_.size() == lines_.size() || !fault_.empty(); }
    std::string Fault() const override { return fault_.empty() ? flash_.Fault() : fault_; }

    const std::vector<uint8_t>& Replies() const { return replies_; }
    const std::map<uint32_t, uint8_t>& Eeprom() const { return eeprom_; }

private:
    uint32_t Address(std::initializer_list<const char*> names);
    uint8_t& Reg(uint32_t address) { return regs_[address]; }
    uint32_t FlashAddress();
    void Start(uint8_t control);
    void ReadCell(uint8_t control);
    void WriteCell(uint8_t control);

    TFlashModel& flash_;
    std::vector<std::string> lines_;
    size_t line_ = 0, column_ = 0;
    bool waitingForReply_ = false;
    uint32_t idlePolls_ = 0;
    std::vector<uint8_t> replies_;
    std::map<uint32_t, uint8_t> eeprom_;
    std::map<uint32_t, uint8_t> regs_;
    std::string fault_;
    bool pic18_, enhanced_, dataEeprom_;
    int unlock_ = 0; // 0x55 then 0xAA written to the unlock register
    uint32_t control_, unlockReg_, addrLow_, addrHigh_, dataLow_, dataHigh_;
    uint32_t rcreg_, txreg_, pir1_, rcsta_, txsta_, port_;
    uint32_t tblptrl_ = 0xFFFFFFFF, tblptrh_ = 0xFFFFFFFF, tblptru_ = 0xFFFFFFFF;
};
