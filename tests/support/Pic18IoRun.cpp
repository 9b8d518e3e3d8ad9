/*
 * Runs an assembled PIC18 listing one instruction at a time against a TCoreIo that the test
 * supplies, and stops when the Io reports it is finished, when a fault is recorded or when the
 * step limit is reached. TRunner loads the listing's words keyed by byte address. Step fetches an
 * instruction, moves the program counter past all of it, and offers the opcode to Control,
 * Literal, Special, the bit operations, FileNoDestination and File, in that order. Data reads and
 * writes go through Raw and SetRaw, which let the Io claim an address before falling back to the 4
 * KB ram_ array. A PCL write only records a pending jump, which Step applies once the instruction
 * is complete.
 */
#include "support/Pic18IoRun.h"

#include "support/ListingLines.h"

#include "model/PicDevice.h"
#include "support/PicSim.h"

#include <array>
#include <map>
#include <sstream>
#include <vector>

namespace {

// Addresses of the table, PC latch, product, W, BSR and STATUS registers in the 12-bit data space.
constexpr uint32_t Tablat = 0xFF5, Tblptrl = 0xFF6, Tblptrh = 0xFF7, Tblptru = 0xFF8;
constexpr uint32_t Pcl = 0xFF9, Pclath = 0xFFA, Pclatu = 0xFFB;
constexpr uint32_t Prodl = 0xFF3, Prodh = 0xFF4;
constexpr uint32_t Wreg = 0xFE8, Bsr = 0xFE0, Status = 0xFD8;
// INDFn, POSTINCn, POSTDECn, PREINCn, PLUSWn, FSRnH, FSRnL from here down, per n.
constexpr uint32_t Indf[3] = {0xFEF, 0xFE7, 0xFDF};
// STATUS bit masks, used by SetFlags and to pick the flag a conditional branch tests.
constexpr uint8_t C = 1, DC = 2, Z = 4, OV = 8, N = 16;
// A call beyond this depth faults rather than wrapping the stack.
constexpr size_t StackDepth = 31;

class TRunner {
public:
    // Program words are keyed by byte address, so word k of a listing line at address A lands at A
    // + 2k.
    TRunner(const TAssembly& assembly, const TPic18IoRequest& request) : request_(request)
    {
        for (const auto& [address, line] : ReadListingLines(assembly.Listing))
            for (size_t k = 0; k < line.Words.size(); ++k)
                words_[address + 2 * static_cast<uint32_t>(k)] = line.Words[k];
        // General-purpose RAM holds what a chip left there: a pattern here,
        // so code that relies on it does not pass by luck of zeros.
        for (uint32_t a = 0; a < ram_.size(); ++a)
            ram_[a] = static_cast<uint8_t>((a * 37 + 0x5A) & 0xFF);
        // Only addresses RamMap flags as Special, or in the access bank's upper half from 0xF00 |
        // AccessSplit, start at zero; the RamMapSize bound keeps the lookup inside the map.
        for (uint32_t a = 0; a < ram_.size() && a < RamMapSize; ++a)
            if (RamMap[a].Special || a >= (0xF00 | request.AccessSplit))
                ram_[a] = 0;
    }

    TPic18IoRun Run()
    {
        TCoreIo& io = *request_.Io;
        // Finished is checked before each step, so a run already finished at the start takes no
        // step.
        for (; run_.Steps < request_.MaxSteps && run_.Fault.empty(); ++run_.Steps) {
            if (io.Finished()) {
                run_.Finished = true;
                break;
            }
            Step();
        }
        // A fault the runner recorded wins over the Io's; the step-limit message is used only when
        // neither reported one.
        if (run_.Fault.empty())
            run_.Fault = io.Fault();
        if (run_.Fault.empty() && !run_.Finished)
            run_.Fault = "no end within the step limit";
        return run_;
    }

private:
    void Fail(const std::string& why)
    {
        // Only the first fault is kept, so later failures that follow from it do not hide the
        // cause.
        if (!run_.Fault.empty())
            return;
        std::ostringstream text;
        text << "0x" << std::hex << instruction_ << ": " << why;
        run_.Fault = text.str();
    }

    uint16_t Fetch(uint32_t address)
    {
        const auto it = words_.find(address);
        if (it == words_.end()) {
            // Returning 0 lets callers carry on; Step checks the fault right after fetching the
            // opcode.
            Fail("runs into program memory the listing does not fill");
            return 0;
        }
        return it->second;
    }

    static bool TwoWords(uint16_t op)
    {
        // MOVFF, CALL, GOTO and LFSR take a second word; Step and Skip use this to move past both
        // words.
        return (op & 0xF000) == 0xC000 || (op & 0xFE00) == 0xEC00 || (op & 0xFF00) == 0xEF00 ||
               (op & 0xFFC0) == 0xEE00;
    }

    // ---- data memory ----

    uint8_t Raw(uint32_t address)
    {
        // The Io claims its registers before any special handling here, PCL included.
        if (request_.Io->Handles(address))
            return request_.Io->Read(address);
        // Reading PCL latches the upper bytes of pc_, which already points past the current
        // instruction; pc_ = 0x012346 sets PCLATH 0x23 and PCLATU 0x01 and returns 0x46.
        if (address == Pcl) {
            ram_[Pclath] = static_cast<uint8_t>((pc_ >> 8) & 0xFF);
            ram_[Pclatu] = static_cast<uint8_t>((pc_ >> 16) & 0x1F);
            return static_cast<uint8_t>(pc_);
        }
        return static_cast<uint8_t>(ram_[address]);
    }

    void SetRaw(uint32_t address, uint8_t value)
    {
        if (request_.Io->Handles(address)) {
            request_.Io->Write(address, value);
            return;
        }
        ram_[address] = value;
        // A PCL write targets PCLATU:PCLATH:value, e.g. PCLATH 0x12 and value 0x34 give 0x1234;
        // jump_ holds it until Step finishes the instruction, so the normal pc_ advance cannot
        // override it.
        if (address == Pcl)
            jump_ = (static_cast<uint32_t>(Raw(Pclatu) & 0x1F) << 16) | (static_cast<uint32_t>(Raw(Pclath)) << 8) |
                    value;
    }

    // FSRnH sits five below INDFn and FSRnL six below, and only FSRnH's low nibble counts, giving
    // a 12-bit pointer.
    uint32_t Fsr(int n) { return (static_cast<uint32_t>(Raw(Indf[n] - 5) & 0x0F) << 8) | Raw(Indf[n] - 6); }

    void SetFsr(int n, uint32_t value)
    {
        // Masks to 12 bits, so decrementing FSR 0x000 wraps to 0xFFF.
        ram_[Indf[n] - 5] = static_cast<uint8_t>((value >> 8) & 0x0F);
        ram_[Indf[n] - 6] = static_cast<uint8_t>(value & 0xFF);
    }

    // The address an operand reaches, with the indirect registers' side
    // effects done once.
    uint32_t Resolve(uint32_t address)
    {
        for (int n = 0; n < 3; ++n) {
            // k is how far the address sits below INDFn: 0 INDF, 1 POSTINC, 2 POSTDEC, 3 PREINC, 4
            // PLUSW; the three blocks of five do not overlap.
            const int k = static_cast<int>(Indf[n]) - static_cast<int>(address);
            if (k < 0 || k > 4)
                continue;
            const uint32_t fsr = Fsr(n);
            switch (k) {
            case 0: return fsr; // INDF
            case 1: SetFsr(n, fsr + 1); return fsr; // POSTINC
            case 2: SetFsr(n, fsr - 1); return fsr; // POSTDEC
            case 3: SetFsr(n, fsr + 1); return (fsr + 1) & 0xFFF; // PREINC
            // W counts as signed, so FSR 0x100 with W = 0xFF reaches 0x0FF.
            default: return (fsr + static_cast<uint32_t>(static_cast<int8_t>(Raw(Wreg)))) & 0xFFF; // PLUSW
            }
        }
        // Callers resolve an operand once and reuse the address, so a read-modify-write through
        // POSTINC moves the pointer once, not twice.
        return address;
    }

    uint32_t FileAddress(uint16_t op)
    {
        const uint32_t f = op & 0xFF;
        // With the a bit set, BSR's low nibble sits above the 8-bit field, e.g. BSR 2 and f 0x10
        // give 0x210.
        if (op & 0x100)
            return Resolve((static_cast<uint32_t>(Raw(Bsr) & 0x0F) << 8) | f);
        // Otherwise the access bank is used: f below AccessSplit is low RAM and the rest maps from
        // 0xF00 up, e.g. split 0x60 and f 0x80 give 0xF80.
        return Resolve(f < request_.AccessSplit ? f : 0xF00 | f);
    }

    uint8_t W() { return Raw(Wreg); }
    void SetW(unsigned value) { SetRaw(Wreg, static_cast<uint8_t>(value)); }

    // ---- flags ----

    void SetFlags(uint8_t mask, uint8_t values)
    {
        const uint8_t status = Raw(Status);
        ram_[Status] = static_cast<uint8_t>((status & ~mask) | (values & mask));
    }

    void ZeroNegative(unsigned result)
    {
        SetFlags(Z | N, static_cast<uint8_t>(((result & 0xFF) == 0 ? Z : 0) | (result & 0x80 ? N : 0)));
    }

    // a + b + carry with every arithmetic flag; a subtraction is a + ~b + 1.
    uint8_t Add(unsigned a, unsigned b, unsigned carry)
    {
        a &= 0xFF;
        b &= 0xFF;
        // SUBWF with f = 5 and W = 3 adds 5 + 0xFC + 1 = 0x102, giving 2 with C and DC set,
        // meaning no borrow.
        const unsigned result = a + b + carry;
        uint8_t flags = 0;
        if (result > 0xFF)
            flags |= C;
        if ((a & 0xF) + (b & 0xF) + carry > 0xF)
            flags |= DC;
        // OV is set when both operands share a sign and the result's sign differs.
        if (~(a ^ b) & (a ^ result) & 0x80)
            flags |= OV;
        SetFlags(C | DC | OV, flags);
        ZeroNegative(result);
        return static_cast<uint8_t>(result);
    }

    unsigned Carry() { return Raw(Status) & C; }

    // ---- control ----

    void Skip()
    {
        // pc_ already points past the current instruction, so this reads the instruction to skip
        // and steps over both words if it has two.
        const uint16_t next = Fetch(pc_);
        pc_ += TwoWords(next) ? 4 : 2;
    }

    void Call(uint32_t target)
    {
        if (stack_.size() >= StackDepth) {
            Fail("the return stack overflows");
            return;
        }
        // The pushed address is the one after the call, since Step advanced pc_ first.
        stack_.push_back(pc_);
        pc_ = target;
    }

    void Return()
    {
        if (stack_.empty()) {
            Fail("returns with an empty stack");
            return;
        }
        pc_ = stack_.back();
        stack_.pop_back();
    }

    void Branch(uint16_t op, int bits)
    {
        // Sign-extends the low bits into a word offset from the next instruction; with 8 bits a
        // field of 0xFF gives -1, so the target is pc_ - 2, the branch itself.
        const int span = 1 << bits;
        int n = op & (span - 1);
        if (n >= span / 2)
            n -= span;
        pc_ = static_cast<uint32_t>(static_cast<int64_t>(pc_) + 2 * n);
    }

    uint32_t TablePointer()
    {
        // TBLPTRU adds 6 bits, giving a 22-bit program address.
        return (static_cast<uint32_t>(Raw(Tblptru) & 0x3F) << 16) | (static_cast<uint32_t>(Raw(Tblptrh)) << 8) |
               Raw(Tblptrl);
    }

    void SetTablePointer(uint32_t value)
    {
        SetRaw(Tblptrl, static_cast<uint8_t>(value));
        SetRaw(Tblptrh, static_cast<uint8_t>(value >> 8));
        SetRaw(Tblptru, static_cast<uint8_t>((value >> 16) & 0x3F));
    }

    // TBLRD and TBLWT: *, *+, *-, +*.
    void Table(uint16_t op)
    {
        uint32_t pointer = TablePointer();
        const int mode = op & 3;
        // +* increments before the access, while *+ and *- change the pointer after it; opcode bit
        // 2 chooses TBLWT over TBLRD.
        if (mode == 3)
            ++pointer;
        if (op & 4)
            request_.Io->TableWrite(pointer, Raw(Tablat));
        else
            SetRaw(Tablat, request_.Io->TableRead(pointer));
        if (mode == 1)
            ++pointer;
        if (mode == 2)
            --pointer;
        // The pointer is written back in every mode and masked to 22 bits, so 0x3FFFFF incremented
        // becomes 0.
        SetTablePointer(pointer);
    }

    bool Control(uint16_t op, uint32_t second)
    {
        if ((op & 0xF800) == 0xD000) {
            Branch(op, 11); // BRA
        } else if ((op & 0xF800) == 0xD800) {
            // RCALL uses Branch to find the target, then restores pc_ so Call pushes the address
            // after the RCALL.
            const uint32_t from = pc_;
            Branch(op, 11); // RCALL
            const uint32_t target = pc_;
            pc_ = from;
            Call(target);
        } else if ((op & 0xF800) == 0xE000) {
            const uint8_t status = Raw(Status);
            static const uint8_t flag[4] = {Z, C, OV, N};
            // Bits 9-10 pick the flag and bit 8 inverts the test: BZ branches when Z is set, BNZ
            // when it is clear.
            const bool set = (status & flag[(op >> 9) & 3]) != 0;
            if (set != ((op & 0x100) != 0))
                Branch(op, 8); // BZ BNZ BC BNC BOV BNOV BN BNN
        } else if ((op & 0xFE00) == 0xEC00) {
            // The 20-bit target is a word address, doubled to a byte address; op 0xEC10 with
            // second word 0xF001 calls 0x220. Bit 8 of the opcode is not consulted.
            Call(((second & 0xFFF) << 8 | (op & 0xFF)) * 2);
        } else if ((op & 0xFF00) == 0xEF00) {
            pc_ = ((second & 0xFFF) << 8 | (op & 0xFF)) * 2;
        } else if ((op & 0xFFC0) == 0xEE00) {
            // The FSR number is in bits 4-5; the op's low nibble becomes the pointer's high nibble
            // and the second word's low byte its low byte.
            SetFsr((op >> 4) & 3, ((op & 0xF) << 8) | (second & 0xFF)); // LFSR
        } else if ((op & 0xF000) == 0xC000) {
            // Both operands are full 12-bit addresses that ignore BSR and the access bank; the
            // source is resolved and read before the destination, so indirect side effects happen
            // in that order.
            const uint8_t value = Raw(Resolve(op & 0xFFF)); // MOVFF
            SetRaw(Resolve(second & 0xFFF), value);
        } else {
            return false;
        }
        return true;
    }

    bool Literal(uint16_t op)
    {
        const unsigned k = op & 0xFF;
        switch (op & 0xFF00) {
        case 0x0F00: SetW(Add(W(), k, 0)); return true; // ADDLW
        case 0x0B00: SetW(W() & k); ZeroNegative(W()); return true; // ANDLW
        case 0x0900: SetW(W() | k); ZeroNegative(W()); return true; // IORLW
        case 0x0A00: SetW(W() ^ k); ZeroNegative(W()); return true; // XORLW
        // SUBLW computes k - W, e.g. k 0x10 and W 0x01 give 0x0F with C set.
        case 0x0800: SetW(Add(k, ~W(), 1)); return true; // SUBLW
        case 0x0E00: SetW(k); return true; // MOVLW
        case 0x0C00: SetW(k); Return(); return true; // RETLW
        case 0x0D00: { // MULLW
            // The 16-bit product goes to PRODH:PRODL and STATUS is left alone; 0xFF * 0xFF gives
            // PRODH 0xFE and PRODL 0x01.
            const unsigned product = W() * k;
            ram_[Prodl] = static_cast<uint8_t>(product & 0xFF);
            ram_[Prodh] = static_cast<uint8_t>(product >> 8);
            return true;
        }
        default: break;
        }
        if ((op & 0xFFF0) == 0x0100) {
            ram_[Bsr] = static_cast<uint8_t>(op & 0x0F); // MOVLB
            return true;
        }
        return false;
    }

    bool Special(uint16_t op)
    {
        switch (op) {
        case 0x0000: case 0x0004: return true; // NOP, CLRWDT
        // Both RETURN forms pop the return address the same way.
        case 0x0012: case 0x0013: Return(); return true;
        case 0x00FF: Fail("resets before the test's end"); return true;
        default: break;
        }
        if ((op & 0xFFF8) == 0x0008) {
            Table(op);
            return true;
        }
        // Reached only when control lands directly on a second word, since Step normally steps
        // past it.
        if ((op & 0xF000) == 0xF000)
            return true; // the second word of a two-word instruction, run as NOP
        return false;
    }

    void Bit(uint16_t op)
    {
        const uint32_t f = FileAddress(op);
        // Bits 9-11 give the bit number; Step admits only top nibbles 7 to B, and 0xB000 falls to
        // BTFSC.
        const auto mask = static_cast<uint8_t>(1u << ((op >> 9) & 7));
        switch (op & 0xF000) {
        case 0x8000: SetRaw(f, Raw(f) | mask); break; // BSF
        case 0x9000: SetRaw(f, Raw(f) & ~mask); break; // BCF
        case 0x7000: SetRaw(f, Raw(f) ^ mask); break; // BTG
        case 0xA000: if (Raw(f) & mask) Skip(); break; // BTFSS
        default: if (!(Raw(f) & mask)) Skip(); break; // BTFSC
        }
    }

    // The instructions without a destination bit (op >> 9).
    bool FileNoDestination(uint16_t op)
    {
        const uint32_t kind = op >> 9;
        // Kinds 0x30-0x37 are opcodes 0x6000-0x6FFF; kind 0x01 is MULWF at 0x0200-0x03FF.
        if (kind < 0x30 || kind > 0x37) {
            if (kind != 0x01)
                return false;
            const unsigned product = W() * Raw(FileAddress(op)); // MULWF
            ram_[Prodl] = static_cast<uint8_t>(product & 0xFF);
            ram_[Prodh] = static_cast<uint8_t>(product >> 8);
            return true;
        }
        const uint32_t f = FileAddress(op);
        switch (kind) {
        // The compares are unsigned and leave STATUS alone.
        case 0x30: if (Raw(f) < W()) Skip(); break; // CPFSLT
        case 0x31: if (Raw(f) == W()) Skip(); break; // CPFSEQ
        case 0x32: if (Raw(f) > W()) Skip(); break; // CPFSGT
        case 0x33: if (Raw(f) == 0) Skip(); break; // TSTFSZ
        case 0x34: SetRaw(f, 0xFF); break; // SETF
        // CLRF touches only Z; SETF and MOVWF change no flags.
        case 0x35: SetRaw(f, 0); SetFlags(Z, Z); break; // CLRF
        case 0x36: SetRaw(f, Add(0, ~Raw(f), 1)); break; // NEGF
        default: SetRaw(f, W()); break; // MOVWF
        }
        return true;
    }

    bool File(uint16_t op)
    {
        // Bit 9 is the destination, so the kind is op >> 10; kinds 0x02 and 0x03 are literal
        // opcodes, claimed earlier, and fall to default.
        const uint32_t kind = op >> 10;
        if (kind < 0x01 || kind > 0x17)
            return false;
        const uint32_t f = FileAddress(op);
        const unsigned v = Raw(f);
        unsigned result = 0;
        bool skip = false;
        switch (kind) {
        case 0x01: result = Add(v, 0xFF, 0); break; // DECF
        case 0x04: result = v | W(); ZeroNegative(result); break; // IORWF
        case 0x05: result = v & W(); ZeroNegative(result); break; // ANDWF
        case 0x06: result = v ^ W(); ZeroNegative(result); break; // XORWF
        case 0x07: result = ~v & 0xFF; ZeroNegative(result); break; // COMF
        case 0x08: result = Add(v, W(), Carry()); break; // ADDWFC
        case 0x09: result = Add(v, W(), 0); break; // ADDWF
        case 0x0A: result = Add(v, 1, 0); break; // INCF
        // The skip forms change no flags; DECFSZ skips on a zero result, DCFSNZ on a nonzero one.
        case 0x0B: result = (v - 1) & 0xFF; skip = result == 0; break; // DECFSZ
        case 0x0C: result = (v >> 1) | (Carry() << 7); SetFlags(C, v & 1); ZeroNegative(result); break; // RRCF
        case 0x0D: result = ((v << 1) | Carry()) & 0xFF; SetFlags(C, (v >> 7) & 1); ZeroNegative(result); break; // RLCF
        case 0x0E: result = ((v << 4) | (v >> 4)) & 0xFF; break; // SWAPF
        case 0x0F: result = (v + 1) & 0xFF; skip = result == 0; break; // INCFSZ
        case 0x10: result = ((v >> 1) | (v << 7)) & 0xFF; ZeroNegative(result); break; // RRNCF
        case 0x11: result = ((v << 1) | (v >> 7)) & 0xFF; ZeroNegative(result); break; // RLNCF
        case 0x12: result = (v + 1) & 0xFF; skip = result != 0; break; // INFSNZ
        case 0x13: result = (v - 1) & 0xFF; skip = result != 0; break; // DCFSNZ
        case 0x14: result = v; ZeroNegative(result); break; // MOVF
        // SUBFWB is W - f - borrow and SUBWFB is f - W - borrow, where borrow means C is clear.
        case 0x15: result = Add(W(), ~v, Carry()); break; // SUBFWB
        case 0x16: result = Add(v, ~W(), Carry()); break; // SUBWFB
        case 0x17: result = Add(v, ~W(), 1); break; // SUBWF
        default: return false;
        }
        // The result goes to f when bit 9 is set and to W otherwise, and it is stored before any
        // skip.
        if (op & 0x200)
            SetRaw(f, static_cast<uint8_t>(result));
        else
            SetW(result);
        if (skip)
            Skip();
        return true;
    }

    void Step()
    {
        // Kept for Fail's message, since pc_ moves before the instruction runs.
        instruction_ = pc_;
        const uint16_t op = Fetch(pc_);
        if (!run_.Fault.empty())
            return;
        const uint32_t second = TwoWords(op) ? Fetch(pc_ + 2) : 0;
        // pc_ is advanced first so branches, calls, skips and PCL reads all work from the next
        // instruction's address.
        pc_ += TwoWords(op) ? 4 : 2;
        jump_ = -1;
        const uint32_t top = op & 0xF000;
        // The first decoder that claims the opcode stops the chain; the comma expression makes the
        // bit-operation call count as claimed.
        const bool known = Control(op, second) || Literal(op) || Special(op) ||
                           ((top == 0x7000 || top == 0x8000 || top == 0x9000 || top == 0xA000 || top == 0xB000) &&
                            (Bit(op), true)) ||
                           FileNoDestination(op) || File(op);
        if (!known) {
            std::ostringstream text;
            text << "opcode 0x" << std::hex << op << " is not one the run models";
            Fail(text.str());
        }
        // A PCL write overrides the pc_ advance and any other change the instruction made.
        if (jump_ >= 0)
            pc_ = static_cast<uint32_t>(jump_);
    }

    TPic18IoRequest request_;
    // Program memory by byte address; fetching an address absent here faults.
    std::map<uint32_t, uint16_t> words_;
    // The whole 12-bit data space, indexed by the addresses FileAddress and Resolve produce.
    std::array<uint8_t, 0x1000> ram_{};
    // Return addresses, innermost last, never more than StackDepth.
    std::vector<uint32_t> stack_;
    uint32_t pc_ = 0;
    uint32_t instruction_ = 0;
    // -1 means no PCL write this step; otherwise the byte address Step jumps to.
    int64_t jump_ = -1;
    TPic18IoRun run_;
};

} // namespace

TPic18IoRun RunPic18WithIo(const TAssembly& assembly, const TPic18IoRequest& request)
{
    // TRunner goes through the Io on every data access, so without one the run ends here with a
    // fault.
    if (!request.Io) {
        TPic18IoRun run;
        run.Fault = "no registers of the test";
        return run;
    }
    return TRunner(assembly, request).Run();
}
