#include "blocks/periph/OEECode.h"

#include "blocks/periph/BusCode.h"
#include "blocks/periph/BusTiming.h"
#include "codegen/GEN.h"
#include "model/OBauteil.h"
#include "model/PicDevice.h"
#include "model/RamAlloc.h"

#include <algorithm>
#include <initializer_list>

namespace {

void GenSeparator() { GenComment("-----------------------------------------------------------"); }

void GenRoutineHead(std::initializer_list<const char*> lines)
{
    GenSeparator();
    for (const char* line : lines)
        GenComment(line);
    GenSeparator();
}

// ---- internal data EEPROM ----

std::string FirstRegister(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (IsRegisterName(name))
            return name;
    return *(names.end() - 1);
}

struct TEERegisters {
    std::string Data = FirstRegister({"EEDATL", "EEDAT", "EEDATA"});
    std::string Address = FirstRegister({"EEADRL", "EEADR"});
    // The same registers reach program memory: EEPGD chooses the data EEPROM.
    bool ProgramAccess = IsRegisterName("EEDATH");
};

void GenHighAddress(const TEERegisters& regs)
{
    if (!regs.ProgramAccess)
        return;
    if (PicDevice.EepromBaseAddress != 0) {
        GenMovlw(PicDevice.EepromBaseAddress >> 8, 0);
        GenMovwf("EEADRH", 0);
    } else {
        GenClrf("EEADRH", 0);
    }
}

// SYS_TMP4 (and SYS_TMP5) into the address registers.
void GenAddressRegisters(const TEERegisters& regs, bool wide)
{
    if (!Core16Bit)
        GenHighAddress(regs);
    GenMovf("SYS_TMP4", 0, 0);
    GenMovwf(regs.Address, 0);
    if (wide) {
        GenMovf("SYS_TMP5", 0, 0);
        GenMovwf("EEADRH", 0);
    }
}

void GenDataMemorySelect(const TEERegisters& regs)
{
    if (Core16Bit) {
        GenBcf("EECON1,EEPGD");
        GenBcf("EECON1,CFGS");
    } else if (regs.ProgramAccess) {
        GenBcf("EECON1,EEPGD");
    }
}

void GenReadCell(const TEERegisters& regs)
{
    GenBsf("EECON1,RD");
    GenNop();
    GenMovf(regs.Data, 0, 0);
}

void GenIncrementAddress(bool wide)
{
    GenIncf("SYS_TMP4", 0, 1);
    if (!wide)
        return;
    GenBtfsc("STATUS,ZERO");
    GenIncf("SYS_TMP5", 0, 1);
}

// The unlock sequence, then the write is verified and repeated until the
// cell reads back the value; a cell that holds it already is not written.
void GenVerifiedWrite(const TEERegisters& regs)
{
    const bool spaced = !Core16Bit;
    GenEmptyLine();
    GenComment("Check if already inside (verify first)");
    GenSetBank(-1);
    GenLabel("INTERNAL_VERIFY");
    GenReadCell(regs);
    GenSubwf("SYS_TMP6", 0, 0);
    GenBtfsc("STATUS,ZERO");
    GenGoto("INTERNAL_WR2");
    GenEmptyLine();
    GenMovf("SYS_TMP6", 0, 0);
    GenMovwf(regs.Data, 0);
    GenEmptyLine();
    GenComment("disable interrupts");
    if (spaced)
        GenEmptyLine();
    GenBcf("INTCON,GIE");
    if (spaced)
        GenEmptyLine();
    GenBsf("EECON1,WREN");
    GenMovlw(85, 0);
    GenMovwf("EECON2", 0);
    GenMovlw(170, 0);
    GenMovwf("EECON2", 0);
    GenBsf("EECON1,WR");
    GenNop();
    GenBcf("EECON1,WREN");
    if (spaced)
        GenEmptyLine();
    GenBsf("INTCON,GIE");
    GenEmptyLine();
    GenSetBank(-1);
    GenLabel("INTERNAL_WAIT");
    GenBtfsc("EECON1,WR");
    GenGoto("INTERNAL_WAIT");
    GenEmptyLine();
    GenGoto("INTERNAL_VERIFY");
    GenEmptyLine();
}

void GenInternalWrite(const TEERegisters& regs, bool wide)
{
    if (wide)
        GenRoutineHead({"SYS_TMP4 = Address-low", "SYS_TMP5 = Address-high", "W-REG    = Data to be written"});
    else
        GenRoutineHead({"SYS_TMP4 = Address", "W-REG    = Data to be written"});
    GenSetBank(-1);
    GenLabel("INTERNAL_WR");
    GenMovwf("SYS_TMP6", 0);
    GenEmptyLine();
    GenComment("add to checksum (if used)");
    GenAddwf("SYS_TMP7", 0, 1);
    GenEmptyLine();
    if (regs.ProgramAccess && !Core16Bit)
        GenClrf("EEDATH", 0);
    GenAddressRegisters(regs, wide);
    GenDataMemorySelect(regs);
    GenVerifiedWrite(regs);
    GenSetBank(-1);
    GenLabel("INTERNAL_WR2");
    GenIncrementAddress(wide);
    GenEmptyLine();
    if (!Core16Bit)
        GenMovf(regs.Data, 0, 0);
    GenSelectBank0();
    GenReturn();
    GenEmptyLine();
}

void GenInternalRead(const TEERegisters& regs, bool wide)
{
    if (wide)
        GenRoutineHead({"SYS_TMP4 = Address-low", "SYS_TMP5 = Address-high", "W-REG    = readed data"});
    else
        GenRoutineHead({"SYS_TMP4 = Address", Core16Bit ? "W-REG    = readed data" : "W-REG    = Readed-data"});
    GenSetBank(-1);
    GenLabel("INTERNAL_RD");
    GenAddressRegisters(regs, wide);
    GenIncrementAddress(wide);
    GenDataMemorySelect(regs);
    GenReadCell(regs);
    GenSelectBank0();
    GenReturn();
    GenEmptyLine();
}

// ---- external 24-series EEPROM ----

// Up to 256 bytes one address byte; up to 2048 bytes the address bits 10..8
// go into the control byte's block bits (24x16 and smaller, which have no
// address pins); larger parts take two address bytes.
enum TAddressMode { amOneByte, amBlockBits, amTwoBytes };

constexpr uint64_t WriteCycleNs = 10000000; // a 24-series part's longest write cycle

TAddressMode AddressModeOf(uint32_t size)
{
    if (size <= 256)
        return amOneByte;
    return size <= 2048 ? amBlockBits : amTwoBytes;
}

class TExternalCode {
public:
    TExternalCode(TOBauteil& block, const std::string& interfaceName, uint32_t size, uint32_t busAddress)
        : block_(block), bus_(interfaceName), mode_(AddressModeOf(size)), busAddress_(busAddress & 7)
    {
    }

    void Write()
    {
        GenRoutineHead({"SYS_TMP4/5 = Address", "W-REG      = Data to be written"});
        GenSetBank(-1);
        block_.GenOwnLabel("WR");
        GenMovwf("SYS_TMP6", 0);
        GenEmptyLine();
        GenComment("add to checksum (if used)");
        GenAddwf("SYS_TMP7", 0, 1);
        GenStartTries("WR_TRY");
        GenCallBus("IISTART");
        GenControl(false);
        GenSendChecked("WR_ERR");
        GenAddressBytes("WR_ERR", "Send low-byte address");
        GenComment("Send data");
        GenMovf("SYS_TMP6", 0, 0);
        GenSendChecked("WR_ERR");
        GenStopAndRetry("WR");
        GenNextAddress();
        GenEmptyLine();
        GenSelectBank0();
        GenEmptyLine();
        GenReturn();
        GenEmptyLine();
    }

    // A random read: the address goes out in a write, then the byte comes in
    // on a read. The bus is stopped and started again in between; the part
    // keeps the address, and some parts answer no repeated start. When the
    // EEPROM never answers, W is 0 and SYS_TMP2,0 is set; a byte read
    // leaves SYS_TMP2 at 0 (the receive routine's bit count).
    void Read()
    {
        GenRoutineHead({"SYS_TMP4/5 = Address", "W-REG      = readed data"});
        GenSetBank(-1);
        block_.GenOwnLabel("RD");
        GenStartTries("RD_TRY");
        GenCallBus("IISTART");
        GenControl(false);
        GenSendChecked("RD_ERR");
        GenAddressBytes("RD_ERR", "Send address");
        GenCallBus("IISTOP");
        GenCallBus("IISTART");
        GenControl(true);
        GenSendChecked("RD_ERR");
        GenComment("No ACK");
        GenBsf("SYS_TMP3,0");
        GenEmptyLine();
        GenComment("Read data");
        GenCallBusForW(bus_ + "_IIREC", "SYS_TMP1");
        GenMovwf("SYS_TMP6", 0);
        GenStopAndRetry("RD");
        GenNextAddress();
        GenComment("Load data");
        GenMovf("SYS_TMP6", 0, 0);
        GenEmptyLine();
        GenSelectBank0();
        GenEmptyLine();
        GenReturn();
        GenEmptyLine();
    }

private:
    // A busy part answers no acknowledge until its write cycle is over: the
    // routine tries again as long as that may last, then gives up.
    void GenStartTries(const char* tryLabel)
    {
        // The tries after the first cover the write cycle.
        const int64_t writeCycle = CyclesAtLeast(WriteCycleNs), oneTry = IIByteTryCycles();
        const int64_t tries = std::clamp<int64_t>((writeCycle + oneTry - 1) / oneTry + 1, 2, 255);
        GenComment("tries while the EEPROM does not acknowledge");
        GenMovlw(static_cast<uint32_t>(tries), 0);
        GenMovwf("SYS_TMP9", 0);
        GenSetBank(-1);
        block_.GenOwnLabel(tryLabel);
    }

    // The transfer's STOP; on a missing acknowledge a STOP before the next
    // try. Past the last try a write is lost and a read gives 0.
    void GenStopAndRetry(const std::string& routine)
    {
        GenCallBus("IISTOP");
        block_.GenGotoOwnLabel(routine + "_NEXT");
        GenSetBank(-1);
        block_.GenOwnLabel(routine + "_ERR");
        GenCallBus("IISTOP");
        GenDecfsz("SYS_TMP9", 0, 1);
        block_.GenGotoOwnLabel(routine + "_TRY");
        GenComment("the EEPROM never answered");
        if (routine == "RD")
            GenClrf("SYS_TMP6", 0);
        GenSetBank(-1);
        block_.GenOwnLabel(routine + "_NEXT");
    }

    void GenCallBus(const char* routine)
    {
        GenCall(bus_ + "_" + routine);
        AssumeBank0();
    }

    void GenSendChecked(const char* errorLabel)
    {
        GenCallBus("IISEND");
        GenBtfsc("SYS_TMP2,0");
        block_.GenGotoOwnLabel(errorLabel);
    }

    void GenControl(bool read)
    {
        const char* direction = read ? "<rd>" : "<wr>";
        if (mode_ == amBlockBits) {
            GenComment(std::string("Send control = <1010>+<addr[10:8]>+") + direction);
            GenRlf("SYS_TMP5", 0, 0);
            GenAndlw(14, 0);
            GenIorlw(read ? 161 : 160, 0);
        } else {
            GenComment(std::string("Send control = <1010>+<bus-addr>+") + direction);
            GenMovlw((read ? 161 : 160) + 2 * busAddress_, 0);
        }
    }

    void GenAddressBytes(const char* errorLabel, const char* lowComment)
    {
        if (mode_ == amTwoBytes) {
            GenComment("Send high-byte address");
            GenMovf("SYS_TMP5", 0, 0);
            GenSendChecked(errorLabel);
        }
        GenComment(lowComment);
        GenMovf("SYS_TMP4", 0, 0);
        GenSendChecked(errorLabel);
    }

    void GenNextAddress()
    {
        GenComment("Next address");
        GenIncrementAddress(mode_ != amOneByte);
    }

    TOBauteil& block_;
    std::string bus_;
    TAddressMode mode_;
    uint32_t busAddress_;
};

} // namespace

void GenInternalEERoutines()
{
    if (Core12Bit)
        return;
    const TEERegisters regs;
    const bool wide = Core16Bit && PicDevice.EepromSize > 256;
    GenInternalWrite(regs, wide);
    GenInternalRead(regs, wide);
}

void GenExternalEERoutines(TOBauteil& block, const std::string& interfaceName, uint32_t size, uint32_t busAddress)
{
    TExternalCode code(block, interfaceName, size, busAddress);
    code.Write();
    code.Read();
}
