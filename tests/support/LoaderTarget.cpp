/*
 * Emulates the registers a boot loader drives, as a TCoreIo hook. The constructor resolves each
 * register by trying its alternative names, Handles claims those addresses, and Read and Write
 * answer for them. The UART is a small state machine: PIR1 shows RCIF while the current line has
 * unread characters, RCREG hands them out one by one, and a TXREG write is taken as the reply that
 * moves on to the next line. The self-write controller counts the 0x55, 0xAA unlock writes. A
 * rising WR in the control register goes through Start to WriteCell, and RD goes to ReadCell.
 * Every error lands in fault_, which ends the run through Finished.
 */
#include "support/LoaderTarget.h"

#include "model/PicDevice.h"

namespace {

// Bits of EECON1/PMCON1: RD, WR, WREN, FREE, LWLO, CFGS and EEPGD.
constexpr uint8_t Rd = 0x01, Wr = 0x02, Wren = 0x04, Free = 0x10, Lwlo = 0x20, Cfgs = 0x40, Eepgd = 0x80;
// RCIF in PIR1 and TRMT in TXSTA.
constexpr uint8_t Rcif = 0x20, Trmt = 0x02;
// Marks a register the device lacks; Handles never claims it.
constexpr uint32_t None = 0xFFFFFFFF;
// Polls of an empty receiver before the run is called stuck.
constexpr uint32_t IdleLimit = 100000;

} // namespace

// The first name the device knows wins; when none is found, the fault names the first name, and
// the run ends as soon as it starts.
uint32_t TLoaderTarget::Address(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        int address = 0, mask = 0;
        if (FindRegister(name, address, mask))
            return static_cast<uint32_t>(address);
    }
    fault_ = std::string("the device has no ") + *names.begin();
    return None;
}

TLoaderTarget::TLoaderTarget(TFlashModel& flash, std::vector<std::string> lines, const std::string& port)
    : flash_(flash), lines_(std::move(lines)), pic18_(Core16Bit), enhanced_(Core14BitEnh),
      dataEeprom_(PicDevice.EepromSize > 0)
{
    control_ = Address({"EECON1", "PMCON1"});
    unlockReg_ = Address({"EECON2", "PMCON2"});
    dataLow_ = Address({"EEDATA", "EEDATL", "PMDATL"});
    if (pic18_) {
        // On PIC18 the data-EEPROM address registers are looked up only when there is a data
        // EEPROM, and EEADRH only when it holds more than 256 bytes.
        addrLow_ = dataEeprom_ ? Address({"EEADR"}) : None;
        addrHigh_ = PicDevice.EepromSize > 256 ? Address({"EEADRH"}) : None;
        // PIC18 program writes take their bytes through TableWrite, so no high data register is
        // needed.
        dataHigh_ = None;
        tblptrl_ = Address({"TBLPTRL"});
        tblptrh_ = Address({"TBLPTRH"});
        tblptru_ = Address({"TBLPTRU"});
    } else {
        addrLow_ = Address({"EEADR", "EEADRL", "PMADRL"});
        addrHigh_ = Address({"EEADRH", "PMADRH"});
        dataHigh_ = Address({"EEDATH", "PMDATH"});
    }
    rcreg_ = Address({"RCREG", "RCREG1", "RC1REG"});
    txreg_ = Address({"TXREG", "TXREG1", "TX1REG"});
    pir1_ = Address({"PIR1"});
    rcsta_ = Address({"RCSTA", "RCSTA1", "RC1STA"});
    txsta_ = Address({"TXSTA", "TXSTA1", "TX1STA"});
    port_ = Address({port.c_str()});
}

bool TLoaderTarget::Handles(uint32_t address) const
{
    if (address == None)
        return false;
    for (uint32_t reg : {control_, unlockReg_, addrLow_, addrHigh_, dataLow_, dataHigh_, rcreg_, txreg_, pir1_, rcsta_,
                         txsta_, port_, tblptrl_, tblptrh_, tblptru_})
        if (reg == address)
            return true;
    return false;
}

uint8_t TLoaderTarget::Read(uint32_t address)
{
    if (address == port_)
        return 0;
    if (address == pir1_) {
        // A character is pending while the current line is not yet read whole and lines remain;
        // polls with nothing pending count toward IdleLimit, and a reply resets the count.
        const bool pending = !waitingForReply_ && line_ < lines_.size();
        if (!pending && ++idlePolls_ > IdleLimit)
            fault_ = "the loader waits for a character after line " + std::to_string(line_ + 1) + " without replying";
        return static_cast<uint8_t>(Reg(address) | (pending ? Rcif : 0));
    }
    if (address == rcreg_) {
        if (waitingForReply_ || line_ >= lines_.size()) {
            fault_ = "RCREG read with nothing received";
            return 0;
        }
        const std::string& line = lines_[line_];
        // After the line's last character, PIR1 shows nothing pending until the loader writes its
        // reply to TXREG.
        const auto c = static_cast<uint8_t>(line[column_]);
        if (++column_ == line.size())
            waitingForReply_ = true;
        return c;
    }
    // TRMT always reads set, so the transmitter is never busy.
    if (address == txsta_)
        return static_cast<uint8_t>(Reg(address) | Trmt);
    // Bits 1 and 2 are cleared on every read, so the loader never sees a receive error.
    if (address == rcsta_)
        return static_cast<uint8_t>(Reg(address) & ~0x06); // no framing or overrun error
    return Reg(address);
}

void TLoaderTarget::Write(uint32_t address, uint8_t value)
{
    if (address == txreg_) {
        // A reply is accepted only after the whole current line was read; an early one is dropped
        // and faults.
        if (!waitingForReply_) {
            fault_ = "a reply before line " + std::to_string(line_ + 1) + " was read whole";
            return;
        }
        replies_.push_back(value);
        waitingForReply_ = false;
        idlePolls_ = 0;
        ++line_;
        column_ = 0;
        return;
    }
    if (address == unlockReg_) {
        // A two-step sequence: 0x55 gives 1, then 0xAA gives 2, and any other byte resets it; 0xAA
        // without a 0x55 before it gives 0.
        unlock_ = (value == 0x55) ? 1 : (value == 0xAA && unlock_ == 1) ? 2 : 0;
        return;
    }
    if (address == control_) {
        const uint8_t before = Reg(address);
        // RD and WR are never stored set: the stored WR is the earlier one, which starts clear, so
        // a loop that polls WR sees the read or write done at once.
        Reg(address) = static_cast<uint8_t>(value & ~(Rd | Wr)) | (before & Wr);
        if (value & Rd)
            ReadCell(value);
        // Only a WR going from clear to set starts a write.
        if ((value & Wr) && !(before & Wr))
            Start(value);
        return;
    }
    Reg(address) = value;
}

uint32_t TLoaderTarget::FlashAddress()
{
    // PIC18 gives a 22-bit byte address from TBLPTRU:H:L; mid-range gives a 15-bit word address
    // from the high and low address registers.
    if (pic18_)
        return static_cast<uint32_t>(Reg(tblptru_) & 0x3F) << 16 | static_cast<uint32_t>(Reg(tblptrh_)) << 8 |
               Reg(tblptrl_);
    return static_cast<uint32_t>(Reg(addrHigh_) & 0x7F) << 8 | Reg(addrLow_);
}

void TLoaderTarget::ReadCell(uint8_t control)
{
    // On PIC18, RD always reads the data EEPROM, since program bytes come through TableRead;
    // mid-range reads program memory when EEPGD is set or the device has no data EEPROM.
    const bool program = pic18_ ? false : (control & Eepgd) || !dataEeprom_;
    if (pic18_ || !program) {
        const uint32_t high = addrHigh_ != None ? Reg(addrHigh_) : 0;
        // EEPROM cells are keyed by high << 8 | low, and a cell never written reads 0xFF.
        const auto it = eeprom_.find(high << 8 | Reg(addrLow_));
        Reg(dataLow_) = it == eeprom_.end() ? 0xFF : it->second;
        return;
    }
    if (control & Cfgs) {
        fault_ = "reads the configuration space";
        return;
    }
    // The flash word is split with its low byte into the low data register and its high byte into
    // the high one.
    const uint32_t word = flash_.Read(FlashAddress());
    Reg(dataLow_) = static_cast<uint8_t>(word);
    Reg(dataHigh_) = static_cast<uint8_t>(word >> 8);
}

void TLoaderTarget::Start(uint8_t control)
{
    // A write needs WREN in the same control write and a complete unlock sequence; after a write
    // the sequence is used up, so each write needs a new one.
    if (!(control & Wren) || unlock_ != 2) {
        fault_ = "WR set without WREN and the unlock sequence";
        return;
    }
    unlock_ = 0;
    WriteCell(control);
}

void TLoaderTarget::WriteCell(uint8_t control)
{
    if (control & Cfgs) {
        fault_ = "writes the configuration space";
        return;
    }
    // PIC18 writes program memory only with EEPGD set; mid-range also does when the device has no
    // data EEPROM.
    const bool program = (control & Eepgd) || (!pic18_ && !dataEeprom_);
    if (!program) {
        const uint32_t high = addrHigh_ != None ? Reg(addrHigh_) : 0;
        eeprom_[high << 8 | Reg(addrLow_)] = Reg(dataLow_);
        return;
    }
    const uint32_t address = FlashAddress();
    // FREE erases the whole block that holds the address instead of writing.
    if (control & Free) {
        flash_.EraseBlockOf(address);
        return;
    }
    if (pic18_) {
        // PIC18 bytes were already latched by TBLWT through TableWrite, so WR writes the block.
        flash_.WriteBlockOf(address);
        return;
    }
    const uint32_t write = flash_.WriteSize();
    flash_.Latch(address, static_cast<uint32_t>(Reg(dataHigh_)) << 8 | Reg(dataLow_));
    // Mid-range: the last word of a write block writes it; enhanced: LWLO clear.
    const bool now = enhanced_ ? !(control & Lwlo) : address % write == write - 1;
    if (now)
        flash_.WriteBlockOf(address);
}

uint8_t TLoaderTarget::TableRead(uint32_t address)
{
    // Addresses past the flash model's cells read 0xFF.
    if (address >= flash_.Cells())
        return 0xFF; // the ID and configuration bytes read erased here
    return static_cast<uint8_t>(flash_.Read(address));
}

// Each TBLWT byte goes to the flash model's latch at its byte address.
void TLoaderTarget::TableWrite(uint32_t address, uint8_t value) { flash_.Latch(address, value); }
