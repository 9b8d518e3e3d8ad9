/*
 * Simulates a PIC18 core instruction by instruction over TBits, so every register bit is either
 * known or unknown. The constructor maps each listing opcode word to its byte address and looks up
 * the SFRs in the device header. It also finds the registers behind ADSHR, the ports with their
 * analog channels and selects, and ADCON0's GO bit, then seeds a few registers as known. Each Step
 * fetches one or two words and Execute decodes them into helper calls. Those helpers resolve file
 * addresses through FileAddress and Target, then go through Read and Write, which route to the
 * test's I/O hook, PCL, ports, alternates or cells_. Anything unsupported or decided by an unknown
 * bit calls Fail, and a computed jump by a PCL write waits in jump_ until Execute returns.
 */
#include "support/Pic18CoreRun.h"

#include "support/CoreRunBase.h"
#include "support/HeaderBits.h"
#include "support/KnownBits.h"
#include "support/ListingLines.h"

#include "model/PicDevice.h"
#include "model/Utils.h"

#include <array>
#include <optional>

namespace {

// STATUS bits C, DC, Z, OV and N; AllFlags covers all five, and bits 5-7 are kept as known 0.
constexpr uint8_t Carry = 1;
constexpr uint8_t DigitCarry = 2;
constexpr uint8_t Zero = 4;
constexpr uint8_t Overflow = 8;
constexpr uint8_t Negative = 16;
constexpr uint8_t AllFlags = 0x1F;
constexpr uint8_t LogicFlags = Zero | Negative;
constexpr uint8_t InterruptEnable = 0x80; // GIE of INTCON
// Call faults when the return stack already holds this many addresses.
constexpr size_t StackDepth = 31;
// A table read at or above this pointer faults when no test model answers it.
constexpr uint32_t ConfigSpace = 0x200000; // TBLPTR bit 21: IDs, configuration, device ID

// The registers that share an address with another behind WDTCON's ADSHR bit.
const char* const SharedRegisters[] = {"ANCON0", "ANCON1", "ODCON1", "ODCON2", "ODCON3", "PADCFG1", "MEMCON", "REFOCON"};

// The SFRs the hardware changes on its own: a byte written there is not known later.
const char* const VolatilePrefixes[] = {"TMR", "ADRES", "PIR", "RCREG", "CCPR"};

// The five ways each FSR is used: plain, post-increment, post-decrement, pre-increment and plus
// signed W.
enum TIndirectMode { imIndf, imPostInc, imPostDec, imPreInc, imPlusW };

struct TIndirect {
    int Fsr = 0;
    TIndirectMode Mode = imIndf;
};

// Read and Write route PORTx, LATx and TRISx to these fields instead of cells_; Tris starts known
// all ones, so every pin starts as an input.
struct TPort {
    std::string Name; // gpsim's: "portb"
    uint32_t Address = 0;
    uint32_t LatAddress = 0;
    uint32_t TrisAddress = 0; // 0: no direction register, always an input
    uint32_t AnselAddress = 0; // ANSELx, where the device selects analog pins by port
    uint8_t AnalogPins = 0;    // the pins ANSELx has a bit for
    TBits Latch;
    TBits Tris = KnownByte(0xFF);
    std::array<int, 8> Channels{-1, -1, -1, -1, -1, -1, -1, -1}; // ANn of each pin, from the port's bit names
};

// Where a channel's analog select lies: a bit that is 1 for analog (ANSn,
// ANSELn, ANSxn) or 1 for digital (PCFGn), or ADCON1's PCFG field.
struct TSelect {
    // Found stays false when the header names no select bit for the channel; OneIsDigital is set
    // for PCFG bits.
    uint32_t Address = 0;
    uint8_t Mask = 0;
    bool OneIsDigital = false;
    bool Found = false;
};

// 16F877-style PCFG3:0 (ADFM in ADCON1): the analog channels AN0-AN7 of each value.
constexpr uint8_t ClassicPcfgAnalog[16] = {0xFF, 0xFF, 0x1F, 0x1F, 0x0B, 0x0B, 0x00, 0x00,
                                           0xFF, 0x3F, 0x3F, 0x3F, 0x1F, 0x0F, 0x01, 0x0D};

// Holds the core's modelled state: known bits in the base's cells_, the return stack, the FAST
// shadow registers, ports, and the registers behind ADSHR.
class TPic18 : public TCoreRunBase {
public:
    TPic18(const TAssembly& assembly, const TCoreRunRequest& request) : TCoreRunBase(request)
    {
        // Word k of a line at address a lands at a + 2k, so a two-word line at 0x100 fills 0x100
        // and 0x102.
        for (const auto& [address, line] : ReadListingLines(assembly.Listing))
            for (size_t k = 0; k < line.Words.size(); ++k)
                words_[address + 2 * static_cast<uint32_t>(k)] = line.Words[k];
        wreg_ = Sfr("WREG");
        status_ = Sfr("STATUS");
        bsr_ = Sfr("BSR");
        pcl_ = Sfr("PCL");
        pclath_ = Sfr("PCLATH");
        pclatu_ = Sfr("PCLATU");
        tblptr_ = Sfr("TBLPTRL");
        tablat_ = Sfr("TABLAT");
        prod_ = Sfr("PRODL");
        intcon_ = Sfr("INTCON");
        // Each of FSR0-FSR2 gets five indirect registers mapped to its number and mode; a missing
        // one fails the run through Sfr.
        for (int n = 0; n < 3; ++n) {
            const std::string k = std::to_string(n);
            fsr_[n] = Sfr("FSR" + k + "L");
            indirect_[Sfr("INDF" + k)] = {n, imIndf};
            indirect_[Sfr("POSTINC" + k)] = {n, imPostInc};
            indirect_[Sfr("POSTDEC" + k)] = {n, imPostDec};
            indirect_[Sfr("PREINC" + k)] = {n, imPreInc};
            indirect_[Sfr("PLUSW" + k)] = {n, imPlusW};
        }
        // Any access to these four fails, since the return stack is held in stack_ and not in
        // registers.
        for (const char* name : {"TOSL", "TOSH", "TOSU", "STKPTR"})
            stackRegisters_.insert(Sfr(name));
        // The upper half of the access bank is the SFR page that holds WREG; with WREG at 0xFE8
        // this is 0xF00.
        accessHigh_ = wreg_ & ~0xFFu;
        // The first address below 0x100 outside the access RAM splits the access bank; if none is
        // found, the default 0x80 stays.
        for (uint32_t a = 0; a < 0x100 && a < RamMapSize; ++a)
            if (RamMap[a].BankMask != Pic18AccessBank) {
                accessSplit_ = a;
                break;
            }
        FindShared();
        for (int channel = 0; channel < static_cast<int>(AdcChannelCount); ++channel)
            selects_[static_cast<size_t>(channel)] = SelectOf(channel);
        FindPorts();
        FindGo();
        // BSR, PCLATH, PCLATU and the three TBLPTR bytes start known 0, so banked access, computed
        // jumps and table access work without setting them first.
        for (uint32_t reg : {bsr_, pclath_, pclatu_, tblptr_, tblptr_ + 1, tblptr_ + 2})
            cells_[reg] = KnownByte(0);
        // INTCON starts known 0 except bit 0, which stays unknown.
        cells_[intcon_] = {0, 0xFE};
        // The test's preset RAM comes last and overrides the seeded values.
        for (const auto& [address, value] : request_.Ram)
            cells_[address] = KnownByte(value);
    }

    TCoreRun Run() { return TCoreRunBase::Run(0); }

private:
    // A run from inside the code stops only back at its start's call depth.
    bool StopCounts() const override { return !request_.StopAtStartDepth || stack_.empty(); }

    // Each port's pin levels are worked out by Pins as they stand at the end.
    void HandBackPorts() override
    {
        for (const TPort& port : ports_)
            HandBackPins(port.Name, Pins(port));
    }

    std::optional<uint32_t> OptionalSfr(const std::string& name) const
    {
        int address = 0;
        int mask = 0;
        // FindRegister's mask is not used; only the address matters.
        if (!FindRegister(name, address, mask))
            return std::nullopt;
        return static_cast<uint32_t>(address);
    }

    uint32_t Sfr(const std::string& name)
    {
        const auto address = OptionalSfr(name);
        // A missing register fails the run, and 0 is returned so construction can go on.
        if (!address)
            Fail("the device has no " + name);
        return address.value_or(0);
    }

    // The registers behind ADSHR, on the devices whose WDTCON has it.
    void FindShared()
    {
        const auto& wdtBits = HeaderBitNames("WDTCON");
        const auto adshr = wdtBits.find("ADSHR");
        // Devices whose WDTCON has no ADSHR bit keep shared_ empty, so Alternate always answers
        // false.
        if (adshr == wdtBits.end())
            return;
        wdtcon_ = Sfr("WDTCON");
        adshrMask_ = static_cast<uint8_t>(1u << adshr->second);
        // Only the ADSHR bit of WDTCON is known, as 0, so the main registers are selected until
        // code sets it.
        cells_[wdtcon_] = {0, adshrMask_}; // ADSHR is 0 after reset
        for (const char* name : SharedRegisters)
            if (const auto address = OptionalSfr(name))
                shared_.insert(*address);
    }

    // Ports: PORTx, LATx, TRISx, and the channel each pin's bit names give.
    void FindPorts()
    {
        // Ports A to K without I; letters the device has no PORTx for are skipped.
        for (const char* l = "ABCDEFGHJK"; *l; ++l) {
            const std::string letter(1, *l);
            const auto port = OptionalSfr("PORT" + letter);
            if (!port)
                continue;
            TPort p;
            p.Name = "port" + LowerCase(letter);
            p.Address = *port;
            p.LatAddress = OptionalSfr("LAT" + letter).value_or(0); // none: input only (RE3 of 28-pin parts)
            p.TrisAddress = OptionalSfr("TRIS" + letter).value_or(0);
            if (const auto ansel = OptionalSfr("ANSEL" + letter)) {
                p.AnselAddress = *ansel;
                p.AnalogPins = HeaderBits("ANSEL" + letter);
            }
            // A bit name of "AN" and digits only gives the pin's channel: "AN4" at bit 5 gives
            // Channels[5] = 4, while names such as "ANA0" do not match.
            for (const auto& [name, bit] : HeaderBitNames("PORT" + letter))
                if (name.size() > 2 && name.starts_with("AN") &&
                    name.find_first_not_of("0123456789", 2) == std::string::npos) {
                    p.Channels[static_cast<size_t>(bit)] = std::stoi(name.substr(2));
                }
            ports_.push_back(p);
        }
        // Channels the header names at no port pin (all of them on the K80
        // family, AN8-AN12 on the 18F2455): they decide every pin no channel
        // is named at, which reads digital only once each of them is.
        std::set<int> named;
        for (const TPort& port : ports_)
            named.insert(port.Channels.begin(), port.Channels.end());
        // How many channels ADCON1's PCFG field covers: none without the field, 8 with ADFM (the
        // classic table), otherwise 16.
        const int fieldChannels = !PcfgIsField() ? 0 : HeaderBitNames("ADCON1").contains("ADFM") ? 8 : 16;
        // A channel is unplaced when no port pin names it and either the PCFG field covers it or
        // it has its own select.
        for (int channel = 0; channel < static_cast<int>(AdcChannelCount); ++channel)
            if (!named.contains(channel) && (channel < fieldChannels || selects_[static_cast<size_t>(channel)].Found))
                unplaced_.push_back(channel);
    }

    void FindGo()
    {
        const auto adcon0 = OptionalSfr("ADCON0");
        if (!adcon0)
            return;
        // The first of these names found in ADCON0 gives the GO mask; with none, goMask_ stays 0
        // and Write never sees a conversion start.
        for (const char* name : {"GO", "GO_DONE", "GO_NOT_DONE", "NOT_DONE", "ADGO"}) {
            const auto& bits = HeaderBitNames("ADCON0");
            const auto it = bits.find(name);
            if (it != bits.end()) {
                adcon0_ = *adcon0;
                goMask_ = static_cast<uint8_t>(1u << it->second);
                return;
            }
        }
    }

    // --- data memory -------------------------------------------------------

    // The data address of a file field: the access bank (a = 0) or BSR's bank.
    std::optional<uint32_t> FileAddress(uint16_t op)
    {
        const uint32_t f = op & 0xFF;
        // With a = 0, f below the split is access RAM, and f at or above it is in the SFR page:
        // with a split of 0x60, f = 0xE8 gives 0xFE8.
        if (!(op & 0x100))
            return f < accessSplit_ ? f : accessHigh_ | f;
        const TBits bank = Cell(bsr_);
        if (!bank.Whole()) {
            Fail("banked access with an unknown BSR");
            return std::nullopt;
        }
        // With a = 1 the whole BSR selects the bank: BSR 2 and f 0x10 give 0x210.
        return static_cast<uint32_t>(bank.Value) << 8 | f;
    }

    std::optional<uint32_t> Pointer(int n)
    {
        const TBits low = Cell(fsr_[n]);
        const TBits high = Cell(fsr_[n] + 1);
        // Only 12 bits count: FSRnL must be whole and FSRnH's low nibble known; FSRnH 0x01 and
        // FSRnL 0x20 give 0x120.
        if (!low.Whole() || (high.Known & 0x0F) != 0x0F) {
            Fail("indirect access through an unknown FSR" + std::to_string(n));
            return std::nullopt;
        }
        return (static_cast<uint32_t>(high.Value & 0x0F) << 8) | low.Value;
    }

    void SetPointer(int n, uint32_t value)
    {
        Cell(fsr_[n]) = KnownByte(value & 0xFF);
        // Only the low 12 bits are kept, so a post-increment from 0xFFF gives 0x000.
        Cell(fsr_[n] + 1) = KnownByte((value >> 8) & 0x0F);
    }

    // Where an access of the address lands, with the FSR change of
    // POSTINC/POSTDEC/PREINC made once: an instruction that reads and writes
    // its file resolves it once.
    std::optional<uint32_t> Target(std::optional<uint32_t> address)
    {
        if (!address)
            return std::nullopt;
        const auto it = indirect_.find(*address);
        if (it == indirect_.end())
            return address;
        const int n = it->second.Fsr;
        auto pointer = Pointer(n);
        if (!pointer)
            return std::nullopt;
        uint32_t target = *pointer;
        switch (it->second.Mode) {
        case imIndf: break;
        // The post modes access the old pointer and then move the FSR.
        case imPostInc: SetPointer(n, *pointer + 1); break;
        case imPostDec: SetPointer(n, *pointer - 1); break;
        case imPreInc: target = (*pointer + 1) & 0xFFF; SetPointer(n, target); break;
        case imPlusW: {
            const TBits w = Cell(wreg_);
            if (!w.Whole()) {
                Fail("PLUSW" + std::to_string(n) + " with an unknown W");
                return std::nullopt;
            }
            // W is signed and the FSR does not change: W = 0xFF reads pointer - 1.
            target = (*pointer + static_cast<uint32_t>(static_cast<int8_t>(w.Value))) & 0xFFF;
            break;
        }
        }
        // An indirect access that lands on an indirect register faults instead of resolving twice.
        if (indirect_.contains(target)) {
            Fail("indirect access to an indirect register");
            return std::nullopt;
        }
        return target;
    }

    // Behind ADSHR: which of the two registers at a shared address is meant.
    std::optional<bool> Alternate(uint32_t address)
    {
        // An address not behind ADSHR always means its main register.
        if (!shared_.contains(address))
            return false;
        const TBits wdtcon = Cell(wdtcon_);
        if (!(wdtcon.Known & adshrMask_)) {
            Fail("access to " + HexLiteral(address) + " with an unknown ADSHR");
            return std::nullopt;
        }
        // True selects the alternate register, kept in alternates_.
        return (wdtcon.Value & adshrMask_) != 0;
    }

    // A register's header name, or the address of a RAM byte.
    static std::string Name(uint32_t address)
    {
        if (address < RamMapSize && RamMap[address].Special)
            return RamMap[address].Names.substr(0, RamMap[address].Names.find(';'));
        return HexLiteral(address);
    }

    bool Exists(uint32_t address) const
    {
        // An address counts as present when the RAM map gives it a bank or a name.
        return address < RamMapSize && (RamMap[address].BankMask != -1 || !RamMap[address].Names.empty());
    }

    bool Volatile(uint32_t address) const
    {
        if (address >= RamMapSize || !RamMap[address].Special)
            return false;
        // A special register whose first name starts with one of these prefixes reads unknown; its
        // writes are still stored.
        for (const char* prefix : VolatilePrefixes)
            if (RamMap[address].Names.starts_with(prefix))
                return true;
        return false;
    }

    TBits Read(uint32_t address)
    {
        // The test's I/O hook is asked first, so registers it models never reach the checks below.
        if (const auto io = IoRead(address))
            return *io;
        if (stackRegisters_.contains(address)) {
            Fail("reads the return stack's registers, which the core run does not model");
            return Unknown();
        }
        if (address == pcl_) { // a read of PCL loads PCLATH and PCLATU
            // pc_ already points past this instruction, since Step advances it before Execute, so
            // PCL reads the next instruction's low byte.
            Cell(pclath_) = KnownByte((pc_ >> 8) & 0xFF);
            Cell(pclatu_) = KnownByte((pc_ >> 16) & 0x1F);
            return KnownByte(pc_ & 0xFF);
        }
        for (const TPort& port : ports_) {
            if (address == port.Address)
                return Pins(port);
            if (port.LatAddress && address == port.LatAddress)
                return port.Latch;
            if (port.TrisAddress && address == port.TrisAddress)
                return port.Tris;
        }
        const auto alternate = Alternate(address);
        if (!alternate)
            return Unknown();
        if (*alternate)
            return alternates_[address];
        if (!Exists(address)) {
            Fail("reads " + HexLiteral(address) + ", which the device lacks");
            return Unknown();
        }
        // A volatile register reads unknown even after a known write.
        if (Volatile(address))
            return Unknown();
        return Cell(address);
    }

    void Write(uint32_t address, TBits value)
    {
        if (IoWrite(address, value))
            return;
        if (stackRegisters_.contains(address)) {
            Fail("writes the return stack's registers, which the core run does not model");
            return;
        }
        if (address == pcl_) {
            // The target waits in jump_, and Step jumps only once Execute has returned; PCLATU
            // 0x00, PCLATH 0x12 and 0x35 give 0x001234, with bit 0 cleared.
            const TBits high = Cell(pclath_);
            const TBits upper = Cell(pclatu_);
            if (!value.Whole() || !high.Whole() || (upper.Known & 0x1F) != 0x1F) {
                Fail("computed jump to an unknown address");
                return;
            }
            jump_ = (static_cast<uint32_t>(upper.Value & 0x1F) << 16) | (static_cast<uint32_t>(high.Value) << 8) |
                    (value.Value & 0xFE);
            return;
        }
        // A write whose GIE bit is set, or not known to be clear, faults.
        if (address == intcon_ && ((value.Value | ~value.Known) & InterruptEnable)) {
            Fail("enables interrupts, which the core run does not model");
            return;
        }
        for (TPort& port : ports_) {
            // PORTx and LATx writes both set the latch, which drives the output pins.
            if (address == port.Address || (port.LatAddress && address == port.LatAddress)) {
                port.Latch = value;
                return;
            }
            if (port.TrisAddress && address == port.TrisAddress) {
                port.Tris = value;
                return;
            }
        }
        const auto alternate = Alternate(address);
        if (!alternate)
            return;
        if (*alternate) {
            alternates_[address] = value;
            return;
        }
        if (!Exists(address)) {
            Fail("writes " + HexLiteral(address) + ", which the device lacks");
            return;
        }
        // A GO bit that is set or unknown faults, unless conversions are recorded and GO is known;
        // a recorded conversion finishes at once with GO stored clear.
        if (address == adcon0_ && ((value.Value | ~value.Known) & goMask_)) {
            if (!request_.RecordConversions || !(value.Known & goMask_)) {
                Fail("starts an A/D conversion, which the core run does not model");
                return;
            }
            RecordConversion(value);
            value.Value &= static_cast<uint8_t>(~goMask_); // done at once
        }
        if (address == status_) { // bits 5-7 read 0
            // STATUS keeps only its five flags, with bits 5-7 known 0; FSRnH likewise keeps its
            // low nibble with the high one known 0.
            value.Value &= AllFlags;
            value.Known |= static_cast<uint8_t>(~AllFlags);
        } else if (address == fsr_[0] + 1 || address == fsr_[1] + 1 || address == fsr_[2] + 1) {
            value.Value &= 0x0F;
            value.Known |= 0xF0;
        }
        Cell(address) = value;
    }

    // --- ports ---------------------------------------------------------------

    // The bits of a register as the run knows them now, behind ADSHR too.
    TBits Peek(uint32_t address, bool alternate)
    {
        // Reads without the I/O hook, the ADSHR check or a fault, for working out analog selects.
        if (alternate)
            return alternates_[address];
        return Cell(address);
    }

    // The analog select of one channel, as the header names it.
    TSelect SelectOf(int channel) const
    {
        const std::string n = std::to_string(channel);
        // Registers and bit names are tried in this order and the first match wins; "ANS3" at bit
        // 3 of ANSEL gives that address, mask 0x08, one for analog.
        for (const char* reg : {"ANSEL", "ANSELH", "ANSEL0", "ANSEL1", "ANCON0", "ANCON1", "ANCON2", "ADCON1"}) {
            const auto address = OptionalSfr(reg);
            if (!address)
                continue;
            const auto& bits = HeaderBitNames(reg);
            for (const std::string& name : {"ANS" + n, "ANSEL" + n, "PCFG" + n}) {
                const auto it = bits.find(name);
                if (it == bits.end())
                    continue;
                // ADCON1's PCFG0-3 as one field are not one bit per channel.
                if (std::string(reg) == "ADCON1" && name.starts_with("PCFG") && PcfgIsField())
                    continue;
                return {*address, static_cast<uint8_t>(1u << it->second), name.starts_with("PCFG"), true};
            }
        }
        return {};
    }

    // ADCON1's PCFG3:0 is a field (the analog channels are a table of its
    // value) where the register also names VCFG1 or ADFM.
    static bool PcfgIsField()
    {
        const auto& bits = HeaderBitNames("ADCON1");
        // lower_bound also finds suffixed names such as VCFG1_ADCON1, which starts_with then
        // accepts.
        const auto vcfg1 = bits.lower_bound("VCFG1"); // VCFG1, or VCFG1_ADCON1 (the J72 family)
        return bits.contains("PCFG3") && !bits.contains("PCFG4") &&
               ((vcfg1 != bits.end() && vcfg1->first.starts_with("VCFG1")) || bits.contains("ADFM"));
    }

    // Whether ADCON1's PCFG field leaves the channel analog; empty when unknown.
    std::optional<bool> PcfgFieldAnalog(int channel)
    {
        const auto address = OptionalSfr("ADCON1");
        const auto& bits = HeaderBitNames("ADCON1");
        // Reached only where PcfgIsField holds, so ADCON1 and its PCFG bits are in the header.
        const TBits adcon1 = Cell(*address);
        const int shift = bits.at("PCFG0");
        if (((adcon1.Known >> shift) & 0xF) != 0xF)
            return std::nullopt;
        const unsigned value = (adcon1.Value >> shift) & 0xF;
        if (bits.contains("ADFM"))
            return channel < 8 && ((ClassicPcfgAnalog[value] >> channel) & 1);
        // 0000 all analog, else AN0..AN(14 - value): 1110 is AN0 alone, 1111 none.
        return value == 0 || channel <= 14 - static_cast<int>(value);
    }

    // Whether the channel is analog now; empty when a bit that decides it is unknown.
    std::optional<bool> ChannelAnalog(int channel)
    {
        const TSelect& select = selects_[static_cast<size_t>(channel)];
        if (!select.Found) {
            if (PcfgIsField())
                return PcfgFieldAnalog(channel);
            Fail("reads a pin of AN" + std::to_string(channel) + ", whose analog select the core run does not know");
            return std::nullopt;
        }
        // A select in a register behind ADSHR is always read from the alternate store, whatever
        // ADSHR is now.
        const bool alternate = shared_.contains(select.Address);
        const TBits bits = Peek(select.Address, alternate);
        if (!(bits.Known & select.Mask))
            return std::nullopt;
        // PCFG bits are inverted: a set PCFG bit means digital, so the answer is false.
        return ((bits.Value & select.Mask) != 0) != select.OneIsDigital;
    }

    void RecordConversion(const TBits& adcon0)
    {
        TConversion conversion;
        // here_ is the address of the instruction that set GO.
        conversion.Pc = here_;
        if (adcon0.Whole())
            conversion.Adcon0 = adcon0.Value;
        for (int channel = 0; channel < static_cast<int>(AdcChannelCount); ++channel)
            if (SelectedAnalog(channel))
                conversion.AnalogChannels.push_back(channel);
        run_.Conversions.push_back(conversion);
    }

    // Whether the channel's analog select is known set: the ANSELx bit of the
    // pin the header names it at, or the channel's own select.
    bool SelectedAnalog(int channel)
    {
        // The first pin whose port has ANSELx and names the channel decides; an unknown bit counts
        // as not analog.
        for (const TPort& port : ports_)
            for (int bit = 0; bit < 8; ++bit)
                if (port.AnselAddress && port.Channels[static_cast<size_t>(bit)] == channel)
                    return PinAnalog(port, bit).value_or(false);
        if (!selects_[static_cast<size_t>(channel)].Found && !PcfgIsField())
            return false;
        return ChannelAnalog(channel).value_or(false);
    }

    // Whether the pin reads analog: its port's ANSELx bit, or its channel's select.
    std::optional<bool> PinAnalog(const TPort& port, int bit)
    {
        if (port.AnselAddress) {
            const auto mask = static_cast<uint8_t>(1u << bit);
            // With ANSELx, a pin that has no bit in it is always digital.
            if (!(port.AnalogPins & mask))
                return false;
            const TBits bits = Cell(port.AnselAddress);
            if (!(bits.Known & mask))
                return std::nullopt;
            return (bits.Value & mask) != 0;
        }
        const int channel = port.Channels[static_cast<size_t>(bit)];
        if (channel >= 0)
            return ChannelAnalog(channel);
        // A pin no channel is named at reads digital only once every unplaced channel is known
        // digital.
        for (int unplaced : unplaced_) {
            const auto analog = ChannelAnalog(unplaced);
            if (!analog || *analog)
                return std::nullopt; // the channel may be at this pin
        }
        return false;
    }

    // The digital pins: outputs drive the latch, inputs read their given level.
    TBits Pins(const TPort& port)
    {
        // Bits left unknown are the analog pins, the pins whose analog state is unknown, and the
        // pins whose TRIS bit is unknown.
        TBits pins;
        for (int bit = 0; bit < 8; ++bit) {
            const auto mask = static_cast<uint8_t>(1u << bit);
            const auto analog = PinAnalog(port, bit); // an analog pin reads no level, output or not
            if (!analog || *analog || (port.TrisAddress && !(port.Tris.Known & mask)))
                continue;
            // An output pin reads its latch bit, known or not.
            if (port.TrisAddress && !(port.Tris.Value & mask)) {
                pins.Value |= port.Latch.Value & mask;
                pins.Known |= port.Latch.Known & mask;
                continue;
            }
            // An input, or a pin of a port without TRIS, takes the level the test gives through
            // ReadInputLevel.
            ReadInputLevel(port.Name, bit, mask, pins);
        }
        return pins;
    }

    // --- flags ---------------------------------------------------------------

    void SetFlags(uint8_t flags, uint8_t values, uint8_t known)
    {
        TBits& status = Cell(status_);
        // Only the bits in flags change, in value and in knownness; the other STATUS bits keep
        // theirs.
        status.Value = static_cast<uint8_t>((status.Value & ~flags) | (values & flags));
        status.Known = static_cast<uint8_t>((status.Known & ~flags) | (known & flags));
    }

    // Z and N of a result.
    void SetLogicFlags(const TBits& result)
    {
        // Z is known when the result is whole or when a known bit is 1, which makes it 0: Value
        // 0x04 with Known 0x04 gives Z known clear.
        const bool zeroKnown = result.Whole() || (result.Value & result.Known) != 0;
        const uint8_t values = static_cast<uint8_t>(((result.Value & result.Known) == 0 ? Zero : 0) |
                                                    (result.Value & 0x80 ? Negative : 0));
        SetFlags(LogicFlags, values, static_cast<uint8_t>((zeroKnown ? Zero : 0) | (result.Known & 0x80 ? Negative : 0)));
    }

    TBits CarryBit()
    {
        const TBits status = Cell(status_);
        // The carry as a byte 0 or 1, whole when C is known, for use as Add's carry input.
        return {static_cast<uint8_t>(status.Value & Carry), static_cast<uint8_t>(status.Known & Carry ? 0xFF : 0)};
    }

    // a + b + carry with all five flags.
    TBits Add(const TBits& a, const TBits& b, const TBits& carryIn)
    {
        const unsigned c = carryIn.Value & 1;
        const unsigned sum = a.Value + b.Value + c;
        const unsigned low = (a.Value & 0xF) + (b.Value & 0xF) + c;
        // The result and all five flags are known only when both operands are whole and the carry
        // is known; only bit 0 of the carry is added.
        const bool known = a.Whole() && b.Whole() && carryIn.Known;
        const TBits result = known ? KnownByte(sum) : Unknown();
        // OV is set when both operands have the same sign and the sum's sign differs: 0x7F + 0x01
        // gives 0x80 with OV and N set.
        const bool overflow = (~(a.Value ^ b.Value) & (a.Value ^ sum) & 0x80) != 0;
        // Subtraction comes here as a + ~b + 1: 5 - 3 is 5 + 0xFC + 1 = 0x102, giving 2 with C set
        // for no borrow.
        const uint8_t values = static_cast<uint8_t>((sum > 0xFF ? Carry : 0) | (low > 0xF ? DigitCarry : 0) |
                                                    (overflow ? Overflow : 0) | ((sum & 0xFF) == 0 ? Zero : 0) |
                                                    (sum & 0x80 ? Negative : 0));
        SetFlags(AllFlags, values, known ? AllFlags : 0);
        return result;
    }

    // Inverting keeps which bits are known.
    static TBits Not(const TBits& a) { return {static_cast<uint8_t>(~a.Value), a.Known}; }

    // --- control -------------------------------------------------------------

    std::optional<uint16_t> Word(uint32_t address) const
    {
        const auto it = words_.find(address);
        // An address with no listed opcode gives no word.
        return it == words_.end() ? std::nullopt : std::optional<uint16_t>(it->second);
    }

    static bool TwoWords(uint16_t op)
    {
        // MOVFF, CALL, GOTO and LFSR take a second word.
        return (op & 0xF000) == 0xC000 || (op & 0xFE00) == 0xEC00 || (op & 0xFF00) == 0xEF00 ||
               (op & 0xFFC0) == 0xEE00;
    }

    void Skip()
    {
        const auto op = Word(pc_);
        const bool twoWords = op && TwoWords(*op);
        // Skipping a two-word instruction passes 4 bytes and costs 2 cycles.
        pc_ += twoWords ? 4 : 2;
        cycles_ += twoWords ? 2 : 1;
    }

    void SkipIf(std::optional<bool> condition, const char* what)
    {
        // An unknown condition faults without skipping.
        if (!condition) {
            Fail(std::string(what) + " on an unknown byte");
            return;
        }
        if (*condition)
            Skip();
    }

    // A jump; the one-word jumps take a cycle more here, GOTO and CALL took
    // theirs with their second word.
    void Goto(uint32_t target, bool oneWord = true)
    {
        // The fault is raised but pc_ still moves to the target.
        if (target >= PicDevice.ProgramSize)
            Fail("jumps to " + HexLiteral(target) + ", beyond the program memory");
        pc_ = target;
        if (oneWord)
            ++cycles_;
    }

    void Call(uint32_t target, bool fast, bool oneWord)
    {
        // A call to an output routine records W and returns at once, without pushing or jumping;
        // an unknown W faults but its value is still recorded.
        if (request_.OutputRoutines.contains(target)) {
            const TBits w = Cell(wreg_);
            if (!w.Whole())
                Fail("hands an unknown W to an output routine");
            run_.Outputs.push_back(w.Value);
            ++cycles_;
            return;
        }
        if (stack_.size() == StackDepth) {
            Fail("stack overflow: a call at depth " + std::to_string(stack_.size()));
            return;
        }
        // pc_ already points past the call, so it is the return address.
        stack_.push_back(pc_);
        if (fast)
            shadow_ = {Cell(wreg_), Cell(status_), Cell(bsr_)};
        Goto(target, oneWord);
    }

    void Return(bool fast)
    {
        if (stack_.empty()) {
            Fail("return with an empty stack");
            return;
        }
        if (fast) {
            if (!shadow_) {
                Fail("RETURN FAST without a CALL FAST");
                return;
            }
            // shadow_ is not cleared here, so a later RETURN FAST restores the same values again.
            Cell(wreg_) = (*shadow_)[0];
            Cell(status_) = (*shadow_)[1];
            Cell(bsr_) = (*shadow_)[2];
        }
        pc_ = stack_.back();
        stack_.pop_back();
        // Each return takes an extra cycle on top of Step's one.
        ++cycles_;
    }

    void Step() override
    {
        const auto word = Word(pc_);
        if (!word) {
            Fail("runs into unprogrammed memory");
            return;
        }
        const uint16_t op = *word;
        const uint32_t here = pc_;
        here_ = here;
        pc_ += 2;
        ++cycles_;
        uint16_t second = 0;
        if (TwoWords(op)) {
            const auto next = Word(pc_);
            // The second word must start with 0xF; its low 12 bits are passed on as second.
            if (!next || (*next & 0xF000) != 0xF000) {
                Fail("a two-word instruction without its second word");
                return;
            }
            second = *next & 0x0FFF;
            pc_ += 2;
            ++cycles_;
        }
        jump_.reset();
        Execute(op, second, here);
        // A PCL write's jump is taken only when Execute raised no fault, at one more cycle.
        if (jump_ && fault_.empty()) {
            pc_ = *jump_;
            ++cycles_;
        }
    }

    void Execute(uint16_t op, uint16_t second, uint32_t here)
    {
        const unsigned high = op >> 12;
        if (high == 0xC) { // MOVFF
            // MOVFF uses 12-bit addresses without banking; the source is resolved and read before
            // the destination is resolved, so POSTINC0 to POSTINC1 moves each pointer once.
            const auto source = Target(static_cast<uint32_t>(op & 0xFFF));
            if (!source)
                return;
            const TBits value = Read(*source);
            if (const auto destination = Target(static_cast<uint32_t>(second)))
                Write(*destination, value);
            return;
        }
        if (high == 0xD) { // BRA, RCALL
            // An 11-bit signed word offset from the next instruction: 0xD7FF gives -1, a branch to
            // itself.
            const int n = (op & 0x400) ? static_cast<int>(op & 0x7FF) - 0x800 : static_cast<int>(op & 0x7FF);
            const auto target = static_cast<uint32_t>(static_cast<int64_t>(pc_) + 2 * n);
            if (op & 0x800)
                Call(target, false, true);
            else
                Goto(target);
            return;
        }
        if (high == 0xE) {
            Branches(op, second);
            return;
        }
        // A second word reached on its own runs as a NOP.
        if (high == 0xF) // the second word alone: NOP
            return;
        // 0x7 to 0xB: BTG, BSF, BCF, BTFSS and BTFSC.
        if (high >= 0x7) {
            BitOperation(op);
            return;
        }
        if (op < 0x0100) {
            Control(op, here);
            return;
        }
        if ((op & 0xFF00) == 0x0100) {
            // A bank above 15 faults, yet BSR is still set from the low nibble.
            if (op & 0xF0)
                Fail("MOVLB " + HexLiteral(op & 0xFF) + ", beyond the banks the core run models");
            Cell(bsr_) = KnownByte(op & 0x0F);
            return;
        }
        // 0x08xx to 0x0Fxx are the literal instructions.
        if ((op & 0xF800) == 0x0800) {
            Literal(op);
            return;
        }
        ByteOperation(op);
    }

    void Branches(uint16_t op, uint16_t second)
    {
        const unsigned kind = (op >> 8) & 0xF;
        // Each flag has a pair: even kinds branch on the flag set and odd kinds on it clear, so
        // kind 1, BNZ, branches when Z is clear.
        if (kind < 8) { // BZ, BNZ, BC, BNC, BOV, BNOV, BN, BNN
            static const uint8_t flags[] = {Zero, Carry, Overflow, Negative};
            const uint8_t flag = flags[kind / 2];
            const TBits status = Cell(status_);
            if (!(status.Known & flag)) {
                Fail("a branch on an unknown flag");
                return;
            }
            const bool set = (status.Value & flag) != 0;
            if (set == ((kind & 1) == 0)) {
                const int n = static_cast<int8_t>(op & 0xFF);
                Goto(static_cast<uint32_t>(static_cast<int64_t>(pc_) + 2 * n));
            }
            return;
        }
        // A 20-bit word address made into bytes: second 0x001 and low byte 0x23 give 0x123 * 2 =
        // 0x246; bit 8 of CALL selects FAST.
        const uint32_t far = ((static_cast<uint32_t>(second) << 8) | (op & 0xFF)) * 2;
        if ((op & 0xFE00) == 0xEC00) {
            Call(far, (op & 0x100) != 0, false);
            return;
        }
        if ((op & 0xFF00) == 0xEF00) {
            Goto(far, false);
            return;
        }
        if ((op & 0xFFC0) == 0xEE00) { // LFSR
            const int n = (op >> 4) & 3;
            if (n == 3) {
                Fail("LFSR of FSR3");
                return;
            }
            // The 12-bit value comes from the opcode's low nibble and the second word's low byte.
            SetPointer(n, (static_cast<uint32_t>(op & 0xF) << 8) | (second & 0xFF));
            return;
        }
        Fail("opcode " + HexLiteral(op) + " is not one the core run knows (the extended instruction set?)");
    }

    void Control(uint16_t op, uint32_t here)
    {
        switch (op) {
        case 0x0000: // NOP
        case 0x0004: // CLRWDT
            return;
        case 0x0012:
        case 0x0013:
            // RETURN is 0x12 and RETURN FAST is 0x13.
            Return(op & 1);
            return;
        case 0x0008: case 0x0009: case 0x000A: case 0x000B:
            Table(op);
            return;
        case 0x000C: case 0x000D: case 0x000E: case 0x000F:
            if (!request_.Io)
                break; // a table write needs the test's model of the flash
            Table(op);
            return;
        default:
            break;
        }
        Fail("opcode " + HexLiteral(op) + " at " + HexLiteral(here) + " is not one the core run models");
    }

    // TBLRD and TBLWT: *, *+, *-, +*. TBLPTR and TABLAT go through Read and
    // Write: a test's model of the self-write controller may hold them.
    void Table(uint16_t op)
    {
        // Modes 0-3 are *, *+, *- and +*; +* moves the pointer before the access and *+ and *-
        // after it, all within 22 bits.
        const bool write = (op & 4) != 0;
        const TBits low = Read(tblptr_);
        const TBits high = Read(tblptr_ + 1);
        const TBits upper = Read(tblptr_ + 2);
        if (!low.Whole() || !high.Whole() || (upper.Known & 0x3F) != 0x3F) {
            Fail(std::string("table ") + (write ? "write" : "read") + " at an unknown TBLPTR");
            return;
        }
        const unsigned mode = op & 3;
        uint32_t pointer = (static_cast<uint32_t>(upper.Value & 0x3F) << 16) | (high.Value << 8) | low.Value;
        if (mode == 3)
            pointer = (pointer + 1) & 0x3FFFFF;
        if (write) {
            const TBits latch = Read(tablat_);
            if (!latch.Whole()) {
                Fail("a table write of an unknown TABLAT");
                return;
            }
            // Table writes reach only the test's model; Control lets a TBLWT through only when one
            // is given.
            request_.Io->TableWrite(pointer, latch.Value);
        } else {
            // TABLAT goes through Write, so a test model that claims it sees the byte.
            Write(tablat_, TableByte(pointer));
        }
        if (mode == 1)
            pointer = (pointer + 1) & 0x3FFFFF;
        else if (mode == 2)
            pointer = (pointer - 1) & 0x3FFFFF;
        Write(tblptr_, KnownByte(pointer & 0xFF));
        Write(tblptr_ + 1, KnownByte((pointer >> 8) & 0xFF));
        Write(tblptr_ + 2, KnownByte((pointer >> 16) & 0x3F));
        // With Step's cycle, each table instruction takes two.
        ++cycles_;
    }

    // A program-memory byte: the test's model's, else the listing's code.
    TBits TableByte(uint32_t pointer)
    {
        // A test model answers every address; otherwise the listing's word gives the low byte at
        // even and the high byte at odd addresses.
        if (request_.Io)
            return KnownByte(request_.Io->TableRead(pointer));
        if (const auto word = Word(pointer & ~1u))
            return KnownByte(pointer & 1 ? *word >> 8 : *word & 0xFF);
        // Unlisted program memory reads erased; between the program end and the configuration
        // space the byte is unknown without a fault.
        if (pointer < PicDevice.ProgramSize)
            return KnownByte(0xFF); // erased
        if (pointer >= ConfigSpace)
            Fail("table read in the configuration space, which the core run does not model");
        return Unknown();
    }

    void Literal(uint16_t op)
    {
        const TBits k = KnownByte(op & 0xFF);
        TBits& w = Cell(wreg_);
        switch ((op >> 8) & 0xF) {
        // SUBLW gives k - W as k + ~W + 1, with all five flags.
        case 0x8: w = Add(k, Not(w), KnownByte(1)); return; // SUBLW
        case 0x9: w = OrBits(w, k); SetLogicFlags(w); return; // IORLW
        // k is whole, so the result is known just where W is.
        case 0xA: w = {static_cast<uint8_t>(w.Value ^ k.Value), w.Known}; SetLogicFlags(w); return; // XORLW
        case 0xB: w = AndBits(w, k); SetLogicFlags(w); return; // ANDLW
        // RETLW loads W first, then returns like RETURN.
        case 0xC: w = k; Return(false); return; // RETLW
        case 0xD: Multiply(w, k); return; // MULLW
        case 0xE: w = k; return; // MOVLW
        // Nibble 0xF, ADDLW, is the only case left for default.
        default: w = Add(w, k, KnownByte(0)); return; // ADDLW
        }
    }

    void Multiply(const TBits& a, const TBits& b)
    {
        // An 8 by 8 unsigned product into PRODH:PRODL without flags: 0x10 * 0x20 gives PRODL 0x00
        // and PRODH 0x02.
        const unsigned product = a.Value * b.Value;
        const bool known = a.Whole() && b.Whole();
        Cell(prod_) = known ? KnownByte(product & 0xFF) : Unknown();
        Cell(prod_ + 1) = known ? KnownByte(product >> 8) : Unknown();
    }

    void BitOperation(uint16_t op)
    {
        const auto address = Target(FileAddress(op));
        if (!address)
            return;
        // The bit number is in bits 9-11 of the opcode.
        const auto mask = static_cast<uint8_t>(1u << ((op >> 9) & 7));
        TBits value = Read(*address);
        switch (op >> 12) {
        case 0x7: // BTG
            if (!(value.Known & mask)) {
                // Toggling an unknown bit leaves it unknown.
                Write(*address, {static_cast<uint8_t>(value.Value), static_cast<uint8_t>(value.Known & ~mask)});
                return;
            }
            value.Value ^= mask;
            Write(*address, value);
            return;
        case 0x8: // BSF
        case 0x9: // BCF
            value.Value = static_cast<uint8_t>((op >> 12) == 0x8 ? value.Value | mask : value.Value & ~mask);
            value.Known |= mask;
            Write(*address, value);
            return;
        default: // BTFSS (A), BTFSC (B)
            if (!(value.Known & mask)) {
                Fail("tests bit " + std::to_string((op >> 9) & 7) + " of " + Name(*address) + ", which is not known");
                return;
            }
            // BTFSS (0xA) skips when the bit is set and BTFSC (0xB) when it is clear.
            if (((value.Value & mask) != 0) == ((op >> 12) == 0xA))
                Skip();
        }
    }

    void ByteOperation(uint16_t op)
    {
        const auto address = Target(FileAddress(op));
        if (!address)
            return;
        // 0110 xxxa: the compares, TSTFSZ, SETF, CLRF, NEGF, MOVWF.
        if ((op & 0xF000) == 0x6000) {
            CompareOrMove(op, *address);
            return;
        }
        // The d bit chooses the file as destination; otherwise W gets the result.
        const bool toFile = (op & 0x200) != 0;
        const TBits value = Read(*address);
        const TBits w = Cell(wreg_);
        const auto store = [&](const TBits& result) {
            if (toFile)
                Write(*address, result);
            else
                Cell(wreg_) = result;
        };
        TBits result;
        switch (op & 0xFC00) {
        // Opcodes below 0x0200 were handled earlier, so this case is only 0x02xx-0x03xx.
        case 0x0000: Multiply(w, value); return; // MULWF (0000 001a)
        // DECF adds 0xFF for all five flags: 0x01 gives 0x00 with C and Z set, and 0x00 gives 0xFF
        // with C clear.
        case 0x0400: result = Add(value, KnownByte(0xFF), KnownByte(0)); break; // DECF
        case 0x1000: result = OrBits(value, w); SetLogicFlags(result); break; // IORWF
        case 0x1400: result = AndBits(value, w); SetLogicFlags(result); break; // ANDWF
        // A bit of the result is known only where both operands are known.
        case 0x1800: result = {static_cast<uint8_t>(value.Value ^ w.Value), static_cast<uint8_t>(value.Known & w.Known)}; SetLogicFlags(result); break; // XORWF
        case 0x1C00: result = Not(value); SetLogicFlags(result); break; // COMF
        case 0x2000: result = Add(value, w, CarryBit()); break; // ADDWFC
        case 0x2400: result = Add(value, w, KnownByte(0)); break; // ADDWF
        case 0x2800: result = Add(value, KnownByte(0), KnownByte(1)); break; // INCF
        case 0x2C00: // DECFSZ
        case 0x3C00: // INCFSZ
        case 0x4800: // INFSNZ
        case 0x4C00: { // DCFSNZ
            const bool down = (op & 0xFC00) == 0x2C00 || (op & 0xFC00) == 0x4C00;
            // The result is known only when the byte is whole, and 0 decremented wraps to 0xFF;
            // these instructions change no flags.
            result = Both(value, value, down ? value.Value - 1u : value.Value + 1u);
            store(result);
            const bool onZero = (op & 0xFC00) == 0x2C00 || (op & 0xFC00) == 0x3C00;
            // The skip needs a whole result: DECFSZ and INCFSZ skip on zero, INFSNZ and DCFSNZ on
            // non-zero.
            SkipIf(result.Whole() ? std::optional<bool>((result.Value == 0) == onZero) : std::nullopt, "a counting skip");
            return;
        }
        case 0x3000: // RRCF
        case 0x3400: { // RLCF
            const TBits carry = CarryBit();
            const bool right = (op & 0xFC00) == 0x3000;
            // The carry fills the vacated bit, known when C is, and C takes the bit shifted out.
            const uint8_t carryKnown = carry.Known ? 0xFF : 0;
            if (right) {
                result = {static_cast<uint8_t>((value.Value >> 1) | (carry.Value ? 0x80 : 0)),
                          static_cast<uint8_t>((value.Known >> 1) | (carryKnown & 0x80))};
                SetFlags(Carry, value.Value & 1 ? Carry : 0, value.Known & 1 ? Carry : 0);
            } else {
                result = {static_cast<uint8_t>((value.Value << 1) | (carry.Value ? 1 : 0)),
                          static_cast<uint8_t>((value.Known << 1) | (carryKnown & 1))};
                SetFlags(Carry, value.Value & 0x80 ? Carry : 0, value.Known & 0x80 ? Carry : 0);
            }
            SetLogicFlags(result);
            break;
        }
        case 0x3800: // SWAPF
            // SWAPF exchanges nibbles, with their known masks, and changes no flags.
            result = {static_cast<uint8_t>((value.Value << 4) | (value.Value >> 4)),
                      static_cast<uint8_t>((value.Known << 4) | (value.Known >> 4))};
            break;
        case 0x4000: // RRNCF
            result = {static_cast<uint8_t>((value.Value >> 1) | (value.Value << 7)),
                      static_cast<uint8_t>((value.Known >> 1) | (value.Known << 7))};
            SetLogicFlags(result);
            break;
        case 0x4400: // RLNCF
            result = {static_cast<uint8_t>((value.Value << 1) | (value.Value >> 7)),
                      static_cast<uint8_t>((value.Known << 1) | (value.Known >> 7))};
            SetLogicFlags(result);
            break;
        case 0x5000: result = value; SetLogicFlags(result); break; // MOVF
        // SUBFWB is W + ~f + C, while SUBWFB and SUBWF are f + ~W plus C or 1.
        case 0x5400: result = Add(w, Not(value), CarryBit()); break; // SUBFWB
        case 0x5800: result = Add(value, Not(w), CarryBit()); break; // SUBWFB
        case 0x5C00: result = Add(value, Not(w), KnownByte(1)); break; // SUBWF
        default:
            Fail("opcode " + HexLiteral(op) + " is not one the core run knows");
            return;
        }
        store(result);
    }

    void CompareOrMove(uint16_t op, uint32_t address)
    {
        const TBits w = Cell(wreg_);
        switch (op & 0xFE00) {
        case 0x6000: // CPFSLT
        case 0x6200: // CPFSEQ
        case 0x6400: { // CPFSGT
            const TBits value = Read(address);
            // A compare needs both bytes whole; otherwise it faults.
            if (!value.Whole() || !w.Whole()) {
                SkipIf(std::nullopt, "a compare");
                return;
            }
            const unsigned kind = (op >> 9) & 3;
            // The comparison is unsigned: CPFSLT skips when f < W, CPFSEQ when equal, CPFSGT when
            // f > W.
            SkipIf(kind == 0 ? value.Value < w.Value : kind == 1 ? value.Value == w.Value : value.Value > w.Value, "");
            return;
        }
        case 0x6600: { // TSTFSZ
            const TBits value = Read(address);
            SkipIf(value.Whole() ? std::optional<bool>(value.Value == 0) : std::nullopt, "TSTFSZ");
            return;
        }
        case 0x6800: Write(address, KnownByte(0xFF)); return; // SETF
        // CLRF sets Z known 1 and leaves the other flags; SETF changes none.
        case 0x6A00: Write(address, KnownByte(0)); SetFlags(Zero, Zero, Zero); return; // CLRF
        // NEGF is 0 + ~f + 1, with all five flags.
        case 0x6C00: Write(address, Add(KnownByte(0), Not(Read(address)), KnownByte(1))); return; // NEGF
        // 0x6E and 0x6F, MOVWF, store W without touching the flags.
        default: Write(address, w); return; // MOVWF
        }
    }

    std::map<uint32_t, uint16_t> words_;
    // Registers behind ADSHR kept apart from cells_, keyed by the shared address.
    std::map<uint32_t, TBits> alternates_; // the registers behind ADSHR
    std::set<uint32_t> shared_;
    std::map<uint32_t, TIndirect> indirect_;
    std::set<uint32_t> stackRegisters_;
    std::vector<TPort> ports_;
    std::vector<uint32_t> stack_;
    // Set by CALL FAST: W, STATUS and BSR in that order.
    std::optional<std::array<TBits, 3>> shadow_;
    // The target of a PCL write, taken by Step after the instruction.
    std::optional<uint32_t> jump_;
    uint32_t wreg_ = 0, status_ = 0, bsr_ = 0, pcl_ = 0, pclath_ = 0, pclatu_ = 0;
    uint32_t tblptr_ = 0, tablat_ = 0, prod_ = 0, intcon_ = 0, wdtcon_ = 0, adcon0_ = 0;
    std::array<uint32_t, 3> fsr_{};
    uint8_t adshrMask_ = 0;
    uint8_t goMask_ = 0;
    uint32_t accessHigh_ = 0xF00;
    // The access-bank split used when the RAM map shows no other boundary below 0x100.
    uint32_t accessSplit_ = 0x80;
    std::vector<int> unplaced_;
    // Each channel's analog select, found once by the constructor.
    std::array<TSelect, AdcChannelCount> selects_{};
    uint32_t here_ = 0; // the instruction running
};

} // namespace

TCoreRun RunPic18Core(const TAssembly& assembly, const TCoreRunRequest& request)
{
    // Each call builds a fresh core from the listing and runs it from address 0.
    return TPic18(assembly, request).Run();
}
