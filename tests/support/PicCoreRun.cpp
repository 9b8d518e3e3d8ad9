/*
 * Simulates the 12-bit, mid-range and enhanced mid-range PIC cores on the words of a gpasm
 * listing, and sends PIC18 devices to RunPic18Core. Each data byte is a TBits, a value with a mask
 * of known bits, so an unknown bit that reaches a branch, a jump target or an address becomes a
 * fault rather than a guess. TCore supplies Step and HandBackPorts to TCoreRunBase, which drives
 * the run. Each Step fetches the word at pc_, advances pc_, decodes the word by core into byte,
 * bit, literal, move or control handlers, and then applies any computed jump that a PCL write
 * queued in jump_. Data addresses go from FileAddress through Resolve to Canonical, so every
 * mirror of a byte shares one cell. Read and Write route PCL, WREG, STATUS, INTCON and the port,
 * TRIS and LAT registers before they fall back to cells_.
 */
#include "support/PicCoreRun.h"

#include "support/CoreRunBase.h"
#include "support/HeaderBits.h"
#include "support/KnownBits.h"
#include "support/Pic18CoreRun.h"
#include "support/ListingLines.h"

#include "model/PicDevice.h"
#include "model/Utils.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>

namespace {

// STATUS flag masks that every core handled here shares: C, DC and Z in bits 0-2.
constexpr uint8_t Carry = 1;
constexpr uint8_t DigitCarry = 2;
constexpr uint8_t Zero = 4;
constexpr uint8_t PowerDownBits = 0x18; // TO and PD: set at power-on, read only
constexpr uint8_t InterruptEnable = 0x80; // GIE of INTCON

// Core registers of the enhanced mid-range core, in every bank.
constexpr uint32_t Fsr0Low = 0x04;
constexpr uint32_t Bsr = 0x08;
constexpr uint32_t Wreg = 0x09;
// Offsets below EnhancedCoreEnd, and from EnhancedCommonRam to the end of the bank, are shared by
// all banks; Canonical maps them to bank 0.
constexpr uint32_t EnhancedCoreEnd = 0x0C;
constexpr uint32_t EnhancedCommonRam = 0x70;
// The linear view runs from 0x2000 to 0x29B0, which is 0x9B0 = 2480 bytes, or 31 banks of 80.
constexpr uint32_t LinearRam = 0x2000;
constexpr uint32_t LinearRamEnd = 0x29B0;

// The return stack's depth: 2 on the 12-bit core, 8 mid-range, 16 enhanced.
int CoreStackDepth()
{
    if (Core12Bit)
        return 2;
    return Core14BitEnh ? 16 : 8;
}

// Tris starts as all ones, so every pin reads its given input level until code clears a direction
// bit.
struct TPort {
    std::string Name;   // gpsim's name: "portb", "gpio"
    uint32_t Address = 0;
    uint32_t TrisAddress = 0; // 0 on the 12-bit core: the TRIS instruction writes it
    uint32_t LatAddress = 0;  // the output latch of its own, where the core has one
    uint32_t AnselAddress = 0; // the analog select: a set or unknown bit reads no level
    uint8_t AnalogPins = 0;    // the pins it has a bit for
    TBits Latch;
    TBits Tris = KnownByte(0xFF);
};

class TCore : public TCoreRunBase {
public:
    // A listing line that carries several words fills consecutive program addresses from the
    // line's address.
    TCore(const TAssembly& assembly, const TCoreRunRequest& request) : TCoreRunBase(request)
    {
        for (const auto& [address, line] : ReadListingLines(assembly.Listing))
            for (size_t k = 0; k < line.Words.size(); ++k)
                words_[address + static_cast<uint32_t>(k)] = line.Words[k];
        twelve_ = Core12Bit;
        enhanced_ = Core14BitEnh;
        bankSize_ = twelve_ ? 32 : 128;
        // pageMask_ is the smallest power of two at or above RomPages, minus one: RomPages 3 or 4
        // gives 3, and 1 gives 0, so a one-page device needs no known page bits.
        pageMask_ = 1;
        while (pageMask_ < PicDevice.RomPages)
            pageMask_ <<= 1;
        --pageMask_;
        status_ = Register("STATUS");
        // The enhanced core uses FSR0L at 0x04 as its FSR; the other cores look FSR up by its
        // header name.
        fsr_ = enhanced_ ? Fsr0Low : Register("FSR");
        pcl_ = Register("PCL");
        pclath_ = twelve_ ? 0 : Register("PCLATH");
        intcon_ = twelve_ ? 0 : Register("INTCON");
        FindPorts();
        // TO and PD start as known ones, C, DC and Z as unknown, and the page, RP and IRP bits as
        // known zeros (Known 0xF8).
        cells_[status_] = {PowerDownBits, static_cast<uint8_t>(0xFF & ~(Carry | DigitCarry | Zero))};
        if (!twelve_) {
            cells_[pclath_] = KnownByte(0);
            // Every INTCON bit but bit 0 is known 0, so GIE starts clear.
            if (intcon_)
                cells_[intcon_] = {0, 0xFE};
        }
        if (enhanced_)
            for (uint32_t reg = Fsr0Low; reg <= Bsr; ++reg)
                cells_[reg] = KnownByte(0); // FSR0, FSR1 and BSR start at 0
        // The given RAM comes last, so it overrides the STATUS, PCLATH, INTCON and FSR defaults
        // above.
        for (const auto& [address, value] : request.Ram)
            cells_[address] = KnownByte(value);
    }

    // The 12-bit core passes its last program word, where Step supplies the calibration MOVLW or
    // the erased word; the other cores pass 0.
    TCoreRun Run() { return TCoreRunBase::Run(twelve_ ? PicDevice.ProgramSize - 1 : 0); }

private:
    void HandBackPorts() override
    {
        for (const TPort& port : ports_)
            HandBackPins(port.Name, Pins(port));
    }

    // A register the device lacks records a fault and yields 0, so construction goes on but the
    // run has already failed.
    uint32_t Register(const std::string& name)
    {
        int address = 0;
        int mask = 0;
        if (!FindRegister(name, address, mask)) {
            Fail("the device has no " + name);
            return 0;
        }
        return static_cast<uint32_t>(address);
    }

    // GPIO is tried before PORTA-PORTJ, which skip the letter I. A header name whose address
    // already belongs to a found port is skipped, so each port address appears once. The TRIS
    // register is looked up only off the 12-bit core, where the TRIS instruction sets direction.
    // GPIO uses the letter A to find its LAT and ANSEL registers.
    void FindPorts()
    {
        const char* letters = "ABCDEFGHJ";
        std::vector<std::pair<std::string, std::string>> names; // port, its TRIS
        if (PicDevice.GpioPorts)
            names.push_back({"GPIO", "TRISIO"});
        for (const char* l = letters; *l; ++l)
            names.push_back({std::string("PORT") + *l, std::string("TRIS") + *l});
        for (const auto& [portName, trisName] : names) {
            int address = 0;
            int mask = 0;
            if (!FindRegister(portName, address, mask) || PortAt(static_cast<uint32_t>(address)))
                continue; // absent, or another header name of a port already found
            TPort port;
            port.Name = LowerCase(portName);
            port.Address = static_cast<uint32_t>(address);
            if (!twelve_ && FindRegister(trisName, address, mask))
                port.TrisAddress = static_cast<uint32_t>(address);
            const std::string letter = portName == "GPIO" ? "A" : portName.substr(4);
            if (FindRegister("LAT" + letter, address, mask))
                port.LatAddress = static_cast<uint32_t>(address);
            if (FindRegister("ANSEL" + letter, address, mask)) {
                port.AnselAddress = static_cast<uint32_t>(address);
                port.AnalogPins = HeaderBits("ANSEL" + letter);
            }
            if (!twelve_ && !port.TrisAddress)
                continue; // a GPIO header alias of PORTA, or a port without direction
            ports_.push_back(port);
        }
    }

    // The one address all mirrors of a byte share; none when the device lacks it.
    std::optional<uint32_t> Canonical(uint32_t address) const
    {
        // For example, on the enhanced core 0x1F0 has offset 0x70 and maps to 0x70, while 0x0A5 is
        // kept only if the RAM map has a byte of its own there.
        if (enhanced_) { // core registers and common RAM are bank 0's in every bank
            const uint32_t offset = address % 128;
            if (offset < EnhancedCoreEnd || offset >= EnhancedCommonRam)
                return offset;
            if (address < RamMapSize && RamMap[address].BankMask != -1)
                return address;
            return std::nullopt;
        }
        // On the other cores, an address that has a map entry of its own is its own canonical
        // address. Otherwise the mirror search below returns the first bank whose BankMask has a
        // bit set for the accessed bank.
        if (address < RamMapSize && RamMap[address].BankMask != -1)
            return address;
        const uint32_t bank = address / bankSize_;
        const uint32_t offset = address % bankSize_;
        for (uint32_t b = 0; b < PicDevice.RamBanks; ++b) {
            const uint32_t mirror = b * bankSize_ + offset;
            if (mirror < RamMapSize && RamMap[mirror].BankMask > 0 && (RamMap[mirror].BankMask >> bank) & 1)
                return mirror;
        }
        return std::nullopt;
    }

    // The data address of an instruction's file field f.
    std::optional<uint32_t> FileAddress(uint32_t f)
    {
        // On the enhanced core, f 0 and 1 are INDF0 and INDF1. Any other f is banked by BSR's low
        // five bits, which must all be known: BSR 2 with f 0x25 gives 0x125.
        if (enhanced_) {
            if (f < 2)
                return Indirect(f, 0);
            const TBits bank = Cell(Bsr);
            if (!bank.Whole()) {
                Fail("file access with an unknown BSR");
                return std::nullopt;
            }
            return Resolve((bank.Value & 0x1Fu) * 128u + f);
        }
        if (f == 0) { // INDF: through FSR
            // Read, not Cell, so the 12-bit FSR's absent bank bits read as 1, and TwelveBitAddress
            // then masks them away.
            const TBits pointer = Read(fsr_);
            if (!pointer.Whole()) {
                Fail("indirect access through an unknown FSR");
                return std::nullopt;
            }
            if (twelve_)
                return TwelveBitAddress(pointer.Value & 0x1F, pointer.Value >> 5);
            const TBits status = Cell(status_);
            // IRP must be known only on devices with more than two banks; the address is IRP *
            // 0x100 plus FSR.
            if (PicDevice.RamBanks > 2 && !(status.Known & 0x80)) {
                Fail("indirect access with an unknown IRP");
                return std::nullopt;
            }
            return Resolve(((status.Value & 0x80) ? 0x100u : 0u) | pointer.Value);
        }
        // On the 12-bit core the bank bits of FSR matter only for f of 0x10 and above, since the
        // low 16 bytes are shared. With 4 banks, bankBits is 3 << 5 = 0x60.
        if (twelve_) {
            const TBits pointer = Cell(fsr_);
            const uint8_t bankBits = static_cast<uint8_t>((PicDevice.RamBanks - 1) << 5);
            if (f >= 0x10 && (pointer.Known & bankBits) != bankBits) {
                Fail("file access with unknown bank bits of FSR");
                return std::nullopt;
            }
            return TwelveBitAddress(f, pointer.Value >> 5);
        }
        const TBits status = Cell(status_);
        // The RP bits that must be known are 0x60 above two banks, 0x20 with two, and none with
        // one. With RP 01, f 0x05 becomes 0x85.
        const uint8_t bankBits = PicDevice.RamBanks > 2 ? 0x60 : PicDevice.RamBanks > 1 ? 0x20 : 0;
        if ((status.Known & bankBits) != bankBits) {
            Fail("file access with unknown RP bits");
            return std::nullopt;
        }
        return Resolve(((status.Value & bankBits) >> 5) * 128u + f);
    }

    // FSRn of the enhanced core plus an offset: data memory, or the linear
    // view of the general-purpose RAM (80 bytes of each bank from 0x2000).
    std::optional<uint32_t> Indirect(uint32_t n, int offset)
    {
        const TBits low = Cell(Fsr0Low + 2 * n);
        const TBits high = Cell(Fsr0Low + 2 * n + 1);
        if (!low.Whole() || !high.Whole()) {
            Fail("indirect access through an unknown FSR" + std::to_string(n));
            return std::nullopt;
        }
        // The 16-bit sum wraps. For example, FSR 0x2050 is linear offset 80, which is bank 1
        // offset 0x20, so data address 0xA0.
        const uint32_t pointer = ((high.Value << 8 | low.Value) + static_cast<uint32_t>(offset)) & 0xFFFF;
        if (pointer < 0x1000)
            return Resolve(pointer);
        if (pointer >= LinearRam && pointer < LinearRamEnd)
            return Resolve((pointer - LinearRam) / 80 * 128 + 0x20 + (pointer - LinearRam) % 80);
        Fail("indirect access to " + HexLiteral(pointer) + ", which the core run does not model");
        return std::nullopt;
    }

    void AddToFsr(uint32_t n, int amount)
    {
        // This uses only the FSR values, and a carry out of FSRnL reaches FSRnH: 0x00FF + 1 gives
        // 0x0100, and 0x0000 - 1 gives 0xFFFF.
        const uint32_t pointer = (static_cast<uint32_t>(Cell(Fsr0Low + 2 * n + 1).Value) << 8 | Cell(Fsr0Low + 2 * n).Value) +
                                 static_cast<uint32_t>(amount);
        Cell(Fsr0Low + 2 * n).Value = static_cast<uint8_t>(pointer);
        Cell(Fsr0Low + 2 * n + 1).Value = static_cast<uint8_t>(pointer >> 8);
    }

    // On the 12-bit core the first 16 bytes of every bank are those of bank
    // 0, except where the device has a register or RAM of its own there
    // (EECON at 0x21 of a 12F519; the whole 32-byte banks 4-7 of a 12F529T39A).
    std::optional<uint32_t> TwelveBitAddress(uint32_t f, uint32_t bank)
    {
        // The bank is masked to the device's banks. With 4 banks, bank 2 and f 0x08 give 0x48,
        // which falls back to 0x08 when the map has no byte of its own at 0x48.
        const uint32_t address = (bank & (PicDevice.RamBanks - 1)) * 32u + f;
        if (f < 0x10 && (address >= RamMapSize || RamMap[address].BankMask == -1))
            return Resolve(f);
        return Resolve(address);
    }

    // On a missing address this records the fault and still returns nullopt, and every caller
    // stops the instruction on nullopt.
    std::optional<uint32_t> Resolve(uint32_t address)
    {
        const auto canonical = Canonical(address);
        if (!canonical)
            Fail("accesses " + HexLiteral(address) + ", which the device lacks");
        return canonical;
    }

    TPort* PortAt(uint32_t address)
    {
        for (TPort& port : ports_)
            if (port.Address == address)
                return &port;
        return nullptr;
    }

    TPort* PortOfTris(uint32_t address)
    {
        // The nonzero test keeps 12-bit ports, whose TrisAddress is 0, from matching address 0.
        for (TPort& port : ports_)
            if (port.TrisAddress && port.TrisAddress == address)
                return &port;
        return nullptr;
    }

    // The pins: outputs drive the latch, inputs read their given level.
    TBits Pins(const TPort& port)
    {
        TBits pins;
        for (int bit = 0; bit < 8; ++bit) {
            const uint8_t mask = static_cast<uint8_t>(1u << bit);
            if (!(port.Tris.Known & mask))
                continue;
            if (!(port.Tris.Value & mask)) {
                pins.Value |= port.Latch.Value & mask;
                pins.Known |= port.Latch.Known & mask;
                continue;
            }
            if (port.AnselAddress && (port.AnalogPins & mask)) {
                const auto ansel = cells_.find(port.AnselAddress);
                const bool known = ansel != cells_.end() && (ansel->second.Known & mask);
                if (!known)
                    continue;
                if (ansel->second.Value & mask) { // an analog pin reads 0
                    pins.Known |= mask;
                    continue;
                }
            }
            ReadInputLevel(port.Name, bit, mask, pins);
        }
        return pins;
    }

    TBits Read(uint32_t address)
    {
        if (const auto io = IoRead(address))
            return *io;
        // pc_ has already been advanced by Step, so PCL reads the low byte of the next
        // instruction's address.
        if (address == pcl_)
            return KnownByte(pc_ & 0xFF);
        if (enhanced_ && address == Wreg)
            return w_;
        // A port register reads its pins, not its latch. A BSF or BCF on a port therefore writes
        // the pin levels plus one bit back into the latch.
        if (TPort* port = PortAt(address))
            return Pins(*port);
        if (const TPort* port = PortOfTris(address))
            return port->Tris;
        for (const TPort& port : ports_)
            if (port.LatAddress && port.LatAddress == address)
                return port.Latch;
        TBits bits = Cell(address);
        if (twelve_ && address == fsr_) { // bank bits the device lacks read as 1
            // For example, 2 banks give a mask of 0xC0, 1 bank 0xE0 and 4 banks 0x80; with 8 banks
            // the shift leaves 0x00.
            const auto missing = static_cast<uint8_t>(0xFF << (5 + BankBitCount()));
            bits.Value |= missing;
            bits.Known |= missing;
        }
        return bits;
    }

    // Counts the bank bits as the ceiling of log2 of RamBanks: 1 bank gives 0 and 3 banks give 2.
    int BankBitCount() const
    {
        int bits = 0;
        while ((1u << bits) < PicDevice.RamBanks)
            ++bits;
        return bits;
    }

    void Write(uint32_t address, TBits value)
    {
        if (IoWrite(address, value))
            return;
        // A PCL write only queues jump_, so Step moves pc_ after the instruction and counts its
        // extra cycle. On the 12-bit core bit 8 of the target is 0; on the others PCLATH supplies
        // the high bits, so PCLATH 0x03 and PCL 0x20 give 0x320.
        if (address == pcl_) {
            if (!value.Whole()) {
                Fail("computed jump to an unknown address");
                return;
            }
            jump_ = twelve_ ? (PageBits() << 9) | value.Value : (PclathBits(enhanced_ ? 0x7F : 0x1F) << 8) | value.Value;
            return;
        }
        if (enhanced_ && address == Wreg) {
            w_ = value;
            return;
        }
        if (address == status_) { // TO and PD are read only
            TBits& status = Cell(status_);
            status.Value = static_cast<uint8_t>((status.Value & PowerDownBits) | (value.Value & ~PowerDownBits));
            status.Known = static_cast<uint8_t>((status.Known & PowerDownBits) | (value.Known & ~PowerDownBits));
            return;
        }
        // A write that sets GIE, or leaves it unknown, faults rather than being stored.
        if (intcon_ && address == intcon_ && ((value.Value | ~value.Known) & InterruptEnable)) {
            Fail("enables interrupts, which the core run does not model");
            return;
        }
        // A write to the port or to its LAT register sets the one latch that both of them share.
        for (TPort& port : ports_)
            if (port.Address == address || (port.LatAddress && port.LatAddress == address)) {
                port.Latch = value;
                return;
            }
        if (TPort* port = PortOfTris(address)) {
            port->Tris = value;
            return;
        }
        Cell(address) = value;
    }

    // A fault does not stop this from returning the value bits, but Step discards jump_ once a
    // fault is set. Example: pageMask_ 3 checks STATUS mask 0x60.
    uint32_t PageBits()
    {
        const TBits status = Cell(status_);
        const auto mask = static_cast<uint8_t>(pageMask_ << 5);
        if ((status.Known & mask) != mask)
            Fail("jump with unknown page bits");
        return (status.Value & mask) >> 5;
    }

    // CALL and GOTO pass 0x18 (0x78 enhanced) for the address bits above the opcode's 11. PCL
    // writes pass 0x1F (0x7F enhanced).
    uint32_t PclathBits(uint8_t mask)
    {
        const TBits pclath = Cell(pclath_);
        if ((pclath.Known & mask) != mask)
            Fail("jump with unknown PCLATH bits");
        return pclath.Value & mask;
    }

    void SetFlags(uint8_t flags, uint8_t values, bool known)
    {
        TBits& status = Cell(status_);
        status.Value = static_cast<uint8_t>((status.Value & ~flags) | (values & flags));
        // An unknown outcome clears the flag's known bit rather than keeping the old value.
        status.Known = static_cast<uint8_t>(known ? status.Known | flags : status.Known & ~flags);
    }

    void SetZero(const TBits& result)
    {
        // Z is known when every bit is known, or when any known bit is 1: Value 0x04, Known 0x0C
        // is a known nonzero, while Value 0, Known 0xF0 leaves Z unknown.
        const bool known = result.Whole() || (result.Value & result.Known) != 0;
        SetFlags(Zero, (result.Value & result.Known) == 0 ? Zero : 0, known);
    }

    // The flag's known state is spread over all eight bits, so Both-style merges treat it as a
    // whole known or unknown operand.
    TBits FlagBits(uint8_t flag) { return {static_cast<uint8_t>(Cell(status_).Value & flag), static_cast<uint8_t>(Cell(status_).Known & flag ? 0xFF : 0)}; }

    void Push(uint32_t address)
    {
        // Filling the core's stack depth faults instead of overwriting an entry, so deep call
        // chains show up as failures.
        if (static_cast<int>(stack_.size()) == CoreStackDepth()) {
            Fail("stack overflow: a call at depth " + std::to_string(stack_.size()));
            return;
        }
        stack_.push_back(address);
    }

    void Return()
    {
        if (stack_.empty()) {
            Fail("return with an empty stack");
            return;
        }
        // The return's second cycle is counted here; Step has already counted the first.
        pc_ = stack_.back();
        stack_.pop_back();
        ++cycles_;
    }

    void Goto(uint32_t target)
    {
        // The target still becomes pc_ after the fault; the fault then ends the run.
        if (target >= PicDevice.ProgramSize)
            Fail("jumps to " + HexLiteral(target) + ", beyond the program memory");
        pc_ = target;
        ++cycles_;
    }

    void Skip()
    {
        // The skipped word is never fetched, and its cycle is counted here, so a taken skip costs
        // two cycles in all.
        pc_ = Wrapped(pc_ + 1);
        ++cycles_;
    }

    uint32_t Wrapped(uint32_t address) const { return address % PicDevice.ProgramSize; }

    void Step() override
    {
        const auto it = words_.find(pc_);
        uint16_t op = 0;
        if (it != words_.end()) {
            op = it->second;
        } else if (twelve_ && pc_ == PicDevice.ProgramSize - 1) {
            // The factory's calibration MOVLW, or the erased word: XORLW 0xFF.
            op = PicDevice.HasOscCal ? static_cast<uint16_t>(0xC00 | request_.OscCal) : 0xFFF;
        } else {
            Fail("runs into unprogrammed memory");
            return;
        }
        const uint32_t here = pc_;
        // pc_ advances before the instruction runs, so a CALL pushes the return address and
        // relative branches count from the next word.
        pc_ = Wrapped(pc_ + 1);
        ++cycles_;
        jump_.reset();
        if (twelve_)
            TwelveBit(op, here);
        else
            FourteenBit(op, here);
        // A queued PCL jump is dropped once a fault has been recorded.
        if (jump_ && fault_.empty()) {
            pc_ = *jump_ % PicDevice.ProgramSize;
            ++cycles_;
        }
    }

    // What byte instructions share: f, d, and the write of the result.
    void ByteOperation(unsigned kind, uint32_t f, bool toFile)
    {
        const auto address = FileAddress(f);
        if (!address)
            return;
        const TBits value = Read(*address);
        TBits result;
        const auto store = [&](const TBits& r) {
            if (toFile)
                Write(*address, r);
            else
                w_ = r;
        };
        switch (kind) {
        case 0x0: // SUBWF
        case 0x7: { // ADDWF
            const bool add = kind == 0x7;
            const unsigned a = value.Value;
            const unsigned b = w_.Value;
            // Subtraction is a + ~b + 1, so C means no borrow: 5 - 3 gives 0x102, so C = 1, and 3
            // - 5 gives 0xFE, so C = 0.
            const unsigned sum = add ? a + b : a + ((~b) & 0xFF) + 1;
            const unsigned low = add ? (a & 0xF) + (b & 0xF) : (a & 0xF) + ((~b) & 0xF) + 1;
            result = Both(value, w_, sum);
            const bool known = result.Whole();
            SetFlags(Carry, sum > 0xFF ? Carry : 0, known);
            SetFlags(DigitCarry, low > 0xF ? DigitCarry : 0, known);
            SetZero(result);
            store(result);
            return;
        }
        case 0x3: result = Both(value, value, value.Value - 1u); SetZero(result); break; // DECF
        case 0x4: // IORWF
            result = OrBits(value, w_);
            SetZero(result);
            break;
        case 0x5: // ANDWF
            result = AndBits(value, w_);
            SetZero(result);
            break;
        case 0x6: result = {static_cast<uint8_t>(value.Value ^ w_.Value), static_cast<uint8_t>(value.Known & w_.Known)}; SetZero(result); break; // XORWF
        case 0x8: result = value; SetZero(result); break; // MOVF
        case 0x9: result = {static_cast<uint8_t>(~value.Value), value.Known}; SetZero(result); break; // COMF
        case 0xA: result = Both(value, value, value.Value + 1u); SetZero(result); break; // INCF
        case 0xB: // DECFSZ
        case 0xF: { // INCFSZ
            // The count is stored before the test, so the file or W keeps the new value whether or
            // not the next word is skipped.
            result = Both(value, value, kind == 0xB ? value.Value - 1u : value.Value + 1u);
            store(result);
            if (!result.Whole())
                Fail("a counting skip on an unknown byte");
            else if (result.Value == 0)
                Skip();
            return;
        }
        case 0xC: // RRF
        case 0xD: { // RLF
            const TBits carry = FlagBits(Carry);
            const bool right = kind == 0xC;
            const uint8_t carryKnown = carry.Known ? 0xFF : 0;
            // The carry rotates in at the far end and keeps its known state; the bit shifted out
            // becomes C with its own known state.
            if (right) {
                result = {static_cast<uint8_t>((value.Value >> 1) | (carry.Value ? 0x80 : 0)),
                          static_cast<uint8_t>((value.Known >> 1) | (carryKnown & 0x80))};
                SetFlags(Carry, value.Value & 1 ? Carry : 0, value.Known & 1);
            } else {
                result = {static_cast<uint8_t>((value.Value << 1) | (carry.Value ? 1 : 0)),
                          static_cast<uint8_t>((value.Known << 1) | (carryKnown & 1))};
                SetFlags(Carry, value.Value & 0x80 ? Carry : 0, value.Known & 0x80);
            }
            break;
        }
        // SWAPF leaves every flag as it was.
        case 0xE: // SWAPF
            result = {static_cast<uint8_t>((value.Value << 4) | (value.Value >> 4)),
                      static_cast<uint8_t>((value.Known << 4) | (value.Known >> 4))};
            break;
        default:
            Fail("opcode not known to the core run");
            return;
        }
        store(result);
    }

    void BitOperation(unsigned kind, uint32_t f, unsigned bit)
    {
        const auto address = FileAddress(f);
        if (!address)
            return;
        const auto mask = static_cast<uint8_t>(1u << bit);
        TBits value = Read(*address);
        switch (kind) {
        case 0: // BCF
        case 1: // BSF
            // BCF and BSF make the target bit known even when the rest of the byte is not.
            value.Value = static_cast<uint8_t>(kind ? value.Value | mask : value.Value & ~mask);
            value.Known |= mask;
            Write(*address, value);
            return;
        default: // BTFSC, BTFSS
            if (!(value.Known & mask)) {
                Fail("tests bit " + std::to_string(bit) + " of " + HexLiteral(*address) + ", which is not known");
                return;
            }
            // kind 2 is BTFSC, which skips on a clear bit, and kind 3 is BTFSS, which skips on a
            // set bit.
            if (((value.Value & mask) != 0) == (kind == 3))
                Skip();
        }
    }

    void LiteralOperation(unsigned kind, uint8_t k)
    {
        TBits result;
        switch (kind) {
        // MOVLW returns before the Z update below, so it leaves STATUS as it was.
        case 0: result = KnownByte(k); w_ = result; return; // MOVLW
        // Ones of k make those W bits known in IORLW, and zeros of k make them known in ANDLW. For
        // example, W unknown and ANDLW 0x0F give Known 0xF0 with value 0 there.
        case 1: result = {static_cast<uint8_t>(w_.Value | k), static_cast<uint8_t>(w_.Known | k)}; break; // IORLW
        case 2: result = {static_cast<uint8_t>(w_.Value & k), static_cast<uint8_t>(w_.Known | ~k)}; break; // ANDLW
        case 3: result = {static_cast<uint8_t>(w_.Value ^ k), w_.Known}; break; // XORLW
        default: { // SUBLW (4), ADDLW (5)
            const bool add = kind == 5;
            const unsigned a = k;
            const unsigned b = w_.Value;
            // SUBLW computes k - W, with the same borrow sense as SUBWF.
            const unsigned sum = add ? a + b : a + ((~b) & 0xFF) + 1;
            const unsigned low = add ? (a & 0xF) + (b & 0xF) : (a & 0xF) + ((~b) & 0xF) + 1;
            result = Both(w_, w_, sum);
            SetFlags(Carry, sum > 0xFF ? Carry : 0, result.Whole());
            SetFlags(DigitCarry, low > 0xF ? DigitCarry : 0, result.Whole());
            break;
        }
        }
        result.Value &= 0xFF;
        SetZero(result);
        w_ = result;
    }

    enum TMove { mvMovwf, mvClrw, mvClrf };

    // MOVWF f, CLRW, CLRF f: what both cores share.
    void Move(TMove kind, uint32_t f)
    {
        if (kind == mvClrw) {
            w_ = KnownByte(0);
        } else if (const auto address = FileAddress(f)) {
            Write(*address, kind == mvMovwf ? w_ : KnownByte(0));
        }
        // CLRW and CLRF set Z to a known 1; MOVWF leaves the flags alone.
        if (kind != mvMovwf)
            SetFlags(Zero, Zero, true);
    }

    void TrisInstruction(uint32_t f)
    {
        // The TRIS operand is the port's own data address, and W becomes that port's direction as
        // it stands, known bits included.
        TPort* port = PortAt(f);
        if (!port) {
            Fail("TRIS of " + HexLiteral(f) + ", which is no port");
            return;
        }
        port->Tris = w_;
    }

    void TwelveBit(uint16_t op, uint32_t here)
    {
        const uint32_t f = op & 0x1F;
        const bool toFile = (op & 0x20) != 0;
        // NOP, CLRWDT, OPTION (timer 0 is not modelled: a program that lets T0CKI
        // take a pin's output runs here but not on the chip).
        if (op == 0x000 || op == 0x004 || op == 0x002)
            return;
        // TRIS f is 0x000 | f with four bits of f (ports at 8 and 9 on the
        // 16F59 and 16F570; gpasm keeps three, so the source writes the word).
        if (op >= 0x005 && op <= 0x00F) {
            TrisInstruction(op & 0xF);
            return;
        }
        // MOVWF is 0x020-0x03F, CLRW is 0x040, and CLRF is 0x060-0x07F.
        if ((op & 0xFE0) == 0x020 || op == 0x040 || (op & 0xFE0) == 0x060) {
            Move(op & 0x040 ? (op == 0x040 ? mvClrw : mvClrf) : mvMovwf, f);
            return;
        }
        if (op >= 0x080 && op < 0x400) {
            // 12-bit byte operations, in the order of the 14-bit core's codes.
            static const unsigned kinds[] = {0x0, 0x3, 0x4, 0x5, 0x6, 0x7, 0x8, 0x9, 0xA, 0xB, 0xC, 0xD, 0xE, 0xF};
            // Each 0x40 block from 0x080 is one operation: 0x080 SUBWF is index 0, 0x0C0 DECF is
            // index 1, and 0x3C0 INCFSZ is index 13.
            ByteOperation(kinds[(op >> 6) - 2], f, toFile);
            return;
        }
        if (op >= 0x400 && op < 0x800) {
            // Bits 9-8 choose BCF, BSF, BTFSC or BTFSS, and bits 7-5 give the bit number.
            BitOperation((op >> 8) & 3, f, (op >> 5) & 7);
            return;
        }
        if ((op & 0xF00) == 0x800) { // RETLW
            w_ = KnownByte(op & 0xFF);
            Return();
            return;
        }
        if ((op & 0xF00) == 0x900) { // CALL: bit 8 of the target is 0
            const uint32_t target = (PageBits() << 9) | (op & 0xFF);
            Push(pc_);
            Goto(target);
            return;
        }
        if ((op & 0xE00) == 0xA00) {
            Goto((PageBits() << 9) | (op & 0x1FF));
            return;
        }
        // 0xC00, 0xD00, 0xE00 and 0xF00 are MOVLW, IORLW, ANDLW and XORLW, which are
        // LiteralOperation kinds 0-3.
        if (op >= 0xC00) {
            LiteralOperation((op >> 8) & 3, static_cast<uint8_t>(op));
            return;
        }
        Fail("opcode " + HexLiteral(op) + " at " + HexLiteral(here) + " is not one the core run knows");
    }

    // Reads the low bits as two's complement: Signed(0x3F, 6) is -1, and Signed(0x1FF, 9) is -1.
    static int Signed(uint32_t value, int bits)
    {
        const int v = static_cast<int>(value & ((1u << bits) - 1));
        return v >= (1 << (bits - 1)) ? v - (1 << bits) : v;
    }

    // f + W + C (ADDWFC) or f - W - !C (SUBWFB), with their flags.
    TBits AddWithCarry(const TBits& value, bool subtract)
    {
        const TBits carry = FlagBits(Carry);
        // SUBWFB adds ~W plus C, so C = 1 means no borrow, as in SUBWF.
        const unsigned b = subtract ? (~w_.Value) & 0xFF : w_.Value;
        const unsigned c = carry.Value ? 1 : 0;
        const unsigned sum = value.Value + b + c;
        const unsigned low = (value.Value & 0xF) + (b & 0xF) + c;
        // The result is all unknown unless f, W and C are all known.
        const TBits result = value.Whole() && w_.Whole() && carry.Known ? KnownByte(sum) : Unknown();
        SetFlags(Carry, sum > 0xFF ? Carry : 0, result.Whole());
        SetFlags(DigitCarry, low > 0xF ? DigitCarry : 0, result.Whole());
        SetZero(result);
        return result;
    }

    // LSLF, LSRF, ASRF.
    TBits Shift(const TBits& value, unsigned kind)
    {
        // kind is the opcode's high byte: 0x35 LSLF, 0x36 LSRF and 0x37 ASRF. LSLF and LSRF shift
        // in a known 0, while ASRF copies bit 7 together with its known state.
        const bool left = kind == 0x35;
        SetFlags(Carry, (left ? value.Value >> 7 : value.Value) & 1 ? Carry : 0, value.Known & (left ? 0x80 : 1));
        TBits result;
        if (left) {
            result = {static_cast<uint8_t>(value.Value << 1), static_cast<uint8_t>((value.Known << 1) | 1)};
        } else {
            const uint8_t top = kind == 0x37 ? (value.Value & 0x80) : 0;
            const uint8_t topKnown = kind == 0x37 ? (value.Known & 0x80) : 0x80;
            result = {static_cast<uint8_t>((value.Value >> 1) | top), static_cast<uint8_t>((value.Known >> 1) | topKnown)};
        }
        SetZero(result);
        return result;
    }

    // MOVWI (to memory) or MOVIW.
    void IndirectMove(const std::optional<uint32_t>& address, bool toMemory)
    {
        if (!address)
            return;
        if (toMemory) {
            Write(*address, w_);
        } else {
            w_ = Read(*address);
            // MOVIW sets Z from the loaded byte; MOVWI changes no flag.
            SetZero(w_);
        }
    }

    // The instructions only the enhanced core has; false for the others.
    bool Enhanced(uint16_t op)
    {
        // Both forms count from pc_, which already holds the next word. CALLW jumps to PCLATH bits
        // 0-6 above W, and BRW adds W.
        if (op == 0x000A || op == 0x000B) { // CALLW, BRW
            if (!w_.Whole()) {
                Fail("a computed jump on an unknown W");
                return true;
            }
            if (op == 0x000A) {
                Push(pc_);
                Goto((PclathBits(0x7F) << 8) | w_.Value);
            } else {
                Goto(pc_ + w_.Value);
            }
            return true;
        }
        if ((op & 0x3FE0) == 0x0020) { // MOVLB
            Cell(Bsr) = KnownByte(op & 0x1F);
            return true;
        }
        if ((op & 0x3FF0) == 0x0010) { // MOVIW, MOVWI with ++FSRn, --FSRn, FSRn++, FSRn--
            // Bit 2 picks FSR0 or FSR1, and bit 3 picks MOVWI. Bits 1-0 give the mode: 00 is
            // ++FSRn, 01 is --FSRn, 10 is FSRn++ and 11 is FSRn--.
            const uint32_t n = (op >> 2) & 1;
            const int step = (op & 1) ? -1 : 1;
            const bool post = (op & 2) != 0;
            if (!post)
                AddToFsr(n, step);
            IndirectMove(Indirect(n, 0), (op & 8) != 0);
            if (post)
                AddToFsr(n, step);
            return true;
        }
        const uint32_t f = op & 0x7F;
        const bool toFile = (op & 0x80) != 0;
        const auto store = [&](const std::optional<uint32_t>& address, const TBits& result) {
            if (toFile)
                Write(*address, result);
            else
                w_ = result;
        };
        switch (op & 0x3F00) {
        case 0x3100:
            if (op & 0x80)
                Cell(pclath_) = KnownByte(op & 0x7F); // MOVLP
            else
                AddToFsr((op >> 6) & 1, Signed(op, 6)); // ADDFSR
            return true;
        case 0x3200: case 0x3300: Goto(static_cast<uint32_t>(static_cast<int>(pc_) + Signed(op, 9))); return true; // BRA
        case 0x3500: case 0x3600: case 0x3700:
        case 0x3B00: case 0x3D00: {
            const auto address = FileAddress(f);
            if (!address)
                return true;
            const TBits value = Read(*address);
            const unsigned kind = op >> 8;
            // Opcode 0x3B is SUBWFB and 0x3D is ADDWFC.
            store(address, kind == 0x3B || kind == 0x3D ? AddWithCarry(value, kind == 0x3B) : Shift(value, kind));
            return true;
        }
        // MOVIW or MOVWI k[FSRn] leaves FSRn unchanged; bit 7 chooses the store to memory.
        case 0x3F00: IndirectMove(Indirect((op >> 6) & 1, Signed(op, 6)), (op & 0x80) != 0); return true;
        default: return false;
        }
    }

    void FourteenBit(uint16_t op, uint32_t here)
    {
        if (enhanced_ && Enhanced(op))
            return;
        const uint32_t f = op & 0x7F;
        const bool toFile = (op & 0x80) != 0;
        // 0x0000, 0x0020, 0x0040 and 0x0060 are NOP forms, and 0x0064 is CLRWDT.
        if (op == 0x0000 || op == 0x0020 || op == 0x0040 || op == 0x0060 || op == 0x0064) // NOP, CLRWDT
            return;
        if (op == 0x0008) {
            Return();
            return;
        }
        // MOVWF is 0x0080-0x00FF, CLRW is 0x0100-0x017F, and CLRF is 0x0180-0x01FF.
        if ((op & 0x3F80) == 0x0080 || (op & 0x3F80) == 0x0100 || (op & 0x3F80) == 0x0180) {
            const auto kind = op & 0x0100 ? ((op & 0x0080) ? mvClrf : mvClrw) : mvMovwf;
            Move(kind, f);
            return;
        }
        if ((op & 0x3000) == 0x0000 && op >= 0x0200) {
            const unsigned kind = (op >> 8) & 0xF;
            // SUBWF's code 2 becomes 0, the code ByteOperation uses for SUBWF; code 1 never
            // reaches here because Move takes it.
            ByteOperation(kind == 2 ? 0 : kind, f, toFile);
            return;
        }
        if ((op & 0x3000) == 0x1000) {
            BitOperation((op >> 10) & 3, f, (op >> 7) & 7);
            return;
        }
        if ((op & 0x3000) == 0x2000) {
            // PCLATH supplies address bits 11 and up: PCLATH 0x08 with GOTO 0x123 gives 0x923. Bit
            // 11 of the opcode separates GOTO from CALL.
            const uint32_t target = (PclathBits(enhanced_ ? 0x78 : 0x18) << 8) | (op & 0x7FF);
            if (op & 0x0800) {
                Goto(target);
            } else {
                Push(pc_);
                Goto(target);
            }
            return;
        }
        switch (op & 0x3F00) {
        case 0x3000: case 0x3100: case 0x3200: case 0x3300: LiteralOperation(0, static_cast<uint8_t>(op)); return;
        case 0x3400: case 0x3500: case 0x3600: case 0x3700:
            w_ = KnownByte(op & 0xFF);
            Return();
            return;
        case 0x3800: LiteralOperation(1, static_cast<uint8_t>(op)); return;
        case 0x3900: LiteralOperation(2, static_cast<uint8_t>(op)); return;
        case 0x3A00: LiteralOperation(3, static_cast<uint8_t>(op)); return;
        case 0x3C00: case 0x3D00: LiteralOperation(4, static_cast<uint8_t>(op)); return;
        case 0x3E00: case 0x3F00: LiteralOperation(5, static_cast<uint8_t>(op)); return;
        default: break;
        }
        Fail("opcode " + HexLiteral(op) + " at " + HexLiteral(here) + " is not one the core run knows");
    }

    // The program words keyed by address; a missing address is unprogrammed memory.
    std::map<uint32_t, uint16_t> words_;
    std::vector<TPort> ports_;
    std::vector<uint32_t> stack_;
    // A PCL write's target, pending until the current instruction ends.
    std::optional<uint32_t> jump_;
    TBits w_;
    bool twelve_ = false;
    bool enhanced_ = false;
    uint32_t bankSize_ = 128;
    uint32_t pageMask_ = 0;
    // Zero in pclath_ or intcon_ means the core has no such register; the constructor overwrites
    // all five from the device.
    uint32_t status_ = 3, fsr_ = 4, pcl_ = 2, pclath_ = 0, intcon_ = 0;
};

} // namespace

TCoreRun RunCore(const TAssembly& assembly, const TCoreRunRequest& request)
{
    if (Core16Bit)
        return RunPic18Core(assembly, request);
    return TCore(assembly, request).Run();
}
