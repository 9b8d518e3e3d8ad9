#include "support/Pic18ListingRun.h"

#include "support/ListingLines.h"

#include "model/PicDevice.h"
#include "support/PicSim.h"

#include <optional>
#include <sstream>

namespace {

constexpr uint32_t Wreg = 0xFE8;
constexpr uint32_t Status = 0xFD8;
constexpr uint32_t Bsr = 0xFE0;
constexpr uint32_t Pcl = 0xFF9;
constexpr uint32_t Pclath = 0xFFA;
constexpr uint32_t Pclatu = 0xFFB;
constexpr uint8_t Carry = 1;
constexpr uint8_t Zero = 4;
constexpr uint8_t Negative = 16;

class TRunner {
public:
    TRunner(const TAssembly& assembly, const TPic18RunRequest& request) : request_(request)
    {
        for (const auto& [address, line] : ReadListingLines(assembly.Listing))
            for (size_t k = 0; k < line.Words.size(); ++k)
                words_[address + 2 * static_cast<uint32_t>(k)] = line.Words[k];
        run_.Ram = request.Ram;
        run_.Ram.try_emplace(Status, 0);
        run_.Ram.try_emplace(Wreg, 0);
    }

    TPic18Run Run()
    {
        pc_ = request_.Start;
        for (int step = 0; step < request_.MaxSteps && run_.Fault.empty(); ++step) {
            if (pc_ == request_.Stop && stack_.empty()) {
                run_.Reached = true;
                return run_;
            }
            Step();
        }
        if (run_.Fault.empty())
            Fail("no stop within the step limit");
        return run_;
    }

private:
    void Fail(const std::string& why)
    {
        std::ostringstream text;
        text << "0x" << std::hex << pc_ << ": " << why;
        run_.Fault = text.str();
    }

    std::optional<uint16_t> Word(uint32_t address) const
    {
        const auto it = words_.find(address);
        return it == words_.end() ? std::nullopt : std::optional<uint16_t>(it->second);
    }

    static bool TwoWords(uint16_t op)
    {
        return (op & 0xF000) == 0xC000 || (op & 0xFE00) == 0xEC00 || (op & 0xFF00) == 0xEF00 || (op & 0xFFC0) == 0xEE00;
    }

    uint32_t FileAddress(uint16_t op)
    {
        const uint32_t f = op & 0xFF;
        if (op & 0x100)
            return (static_cast<uint32_t>(Read(Bsr)) << 8) | f;
        return f < request_.AccessSplit ? f : 0xF00 | f;
    }

    // A byte that neither the request nor the run set is a fault: the code
    // depends on something earlier code left there.
    uint8_t Read(uint32_t address)
    {
        const auto it = run_.Ram.find(address);
        if (it != run_.Ram.end())
            return it->second;
        std::ostringstream text;
        text << "reads 0x" << std::hex << address << ", which nothing set";
        Fail(text.str());
        return 0;
    }

    void Write(uint32_t address, uint8_t value)
    {
        run_.Ram[address] = value;
        if (address == Pcl)
            jump_ = (static_cast<uint32_t>(Read(Pclatu) & 0x1F) << 16) | (static_cast<uint32_t>(Read(Pclath)) << 8) |
                    value;
    }

    uint8_t W() { return Read(Wreg); }

    void Flags(unsigned result, bool carry)
    {
        uint8_t status = Read(Status) & ~(Zero | Negative | (carry ? Carry : 0));
        if ((result & 0xFF) == 0)
            status |= Zero;
        if (result & 0x80)
            status |= Negative;
        if (carry && result > 0xFF)
            status |= Carry;
        Write(Status, status);
    }

    void Skip(uint32_t next)
    {
        const auto op = Word(next);
        pc_ = next + (op && TwoWords(*op) ? 4 : 2);
    }

    void Call(uint32_t next, uint32_t target)
    {
        if (request_.OutputRoutines.contains(target)) {
            run_.Outputs.push_back(W());
            pc_ = next;
            return;
        }
        stack_.push_back(next);
        pc_ = target;
    }

    void Return()
    {
        if (stack_.empty()) {
            Fail("returns past the start");
            return;
        }
        pc_ = stack_.back();
        stack_.pop_back();
    }

    void Step()
    {
        const auto word = Word(pc_);
        if (!word) {
            Fail("runs off the code");
            return;
        }
        const uint16_t op = *word;
        const uint32_t next = pc_ + 2;
        const uint16_t second = Word(next).value_or(0) & 0xFFF;
        jump_.reset();
        pc_ = TwoWords(op) ? next + 2 : next;
        if ((op & 0xF000) == 0xC000) {
            Write(second, Read(op & 0xFFF)); // MOVFF
        } else if ((op & 0xFF00) == 0xEF00) {
            pc_ = ((static_cast<uint32_t>(second) << 8) | (op & 0xFF)) * 2; // GOTO
        } else if ((op & 0xFE00) == 0xEC00) {
            Call(pc_, ((static_cast<uint32_t>(second) << 8) | (op & 0xFF)) * 2);
        } else if ((op & 0xF000) == 0xD000) { // BRA, RCALL
            const int n = (op & 0x400) ? static_cast<int>(op & 0x7FF) - 0x800 : static_cast<int>(op & 0x7FF);
            const uint32_t target = static_cast<uint32_t>(static_cast<int64_t>(next) + 2 * n);
            if (op & 0x800)
                Call(next, target);
            else
                pc_ = target;
        } else if (op == 0x0012 || op == 0x0013) {
            Return();
        } else if ((op & 0xFF00) == 0x0C00) {
            Write(Wreg, op & 0xFF); // RETLW
            Return();
        } else if (op == 0x0000 || (op & 0xF000) == 0xF000) {
            // NOP
        } else if ((op & 0xFFC0) == 0x0100) {
            Write(Bsr, op & 0x3F); // MOVLB
        } else if ((op & 0xFF00) == 0x0E00) {
            Write(Wreg, op & 0xFF); // MOVLW
        } else if ((op & 0xFF00) == 0x0B00) {
            const unsigned result = W() & op & 0xFF; // ANDLW
            Write(Wreg, static_cast<uint8_t>(result));
            Flags(result, false);
        } else if ((op & 0xE000) == 0x8000 || (op & 0xE000) == 0xA000) {
            BitOperation(op, next);
        } else {
            ByteOperation(op, next);
        }
        if (jump_)
            pc_ = *jump_;
    }

    // BSF, BCF, BTFSS, BTFSC.
    void BitOperation(uint16_t op, uint32_t next)
    {
        const uint32_t f = FileAddress(op);
        const auto mask = static_cast<uint8_t>(1u << ((op >> 9) & 7));
        switch (op & 0xF000) {
        case 0x8000: Write(f, Read(f) | mask); break;
        case 0x9000: Write(f, Read(f) & ~mask); break;
        case 0xA000:
            if (Read(f) & mask)
                Skip(next);
            break;
        default:
            if (!(Read(f) & mask))
                Skip(next);
            break;
        }
    }

    void ByteOperation(uint16_t op, uint32_t next)
    {
        const uint32_t f = FileAddress(op);
        const bool toFile = (op & 0x200) != 0;
        const auto store = [&](unsigned value) { Write(toFile ? f : Wreg, static_cast<uint8_t>(value)); };
        const unsigned carryIn = Read(Status) & Carry;
        switch (op & 0xFE00) {
        case 0x6E00: Write(f, W()); return;  // MOVWF
        case 0x6A00: Write(f, 0); Flags(0, false); return; // CLRF
        default: break;
        }
        unsigned result = 0;
        switch (op & 0xFC00) {
        case 0x5000: result = Read(f); Flags(result, false); break; // MOVF
        case 0x2400: result = W() + Read(f); Flags(result, true); break; // ADDWF
        case 0x2000: result = W() + Read(f) + carryIn; Flags(result, true); break; // ADDWFC
        case 0x2800: result = Read(f) + 1u; Flags(result, true); break; // INCF
        case 0x3400: result = (Read(f) << 1) | carryIn; Flags(result, true); break; // RLCF
        case 0x3C00: // INCFSZ
            result = (Read(f) + 1u) & 0xFF;
            store(result);
            if (result == 0)
                Skip(next);
            return;
        default: {
            std::ostringstream text;
            text << "opcode 0x" << std::hex << op << " is not one the run knows";
            Fail(text.str());
            return;
        }
        }
        store(result);
    }

    TPic18RunRequest request_;
    std::map<uint32_t, uint16_t> words_;
    TPic18Run run_;
    std::vector<uint32_t> stack_;
    uint32_t pc_ = 0;
    std::optional<uint32_t> jump_;
};

} // namespace

TPic18Run RunPic18Listing(const TAssembly& assembly, const TPic18RunRequest& request)
{
    return TRunner(assembly, request).Run();
}

uint32_t Pic18AccessSplit()
{
    for (uint32_t a = 0; a < 0x100; ++a)
        if (RamMap[a].BankMask != Pic18AccessBank)
            return a;
    return 0x100;
}

TPic18Run RunLcdTextOutput(const TAssembly& assembly, const std::string& module, const std::string& textLabel)
{
    const TListingIndex listing(assembly);
    const auto start = listing.Find("MOVLW", "LOW " + textLabel);
    const auto stop = start ? listing.AfterCall(module + "_WRITESTR", *start) : std::nullopt;
    if (!stop) {
        TPic18Run none;
        none.Fault = "no text output of " + textLabel;
        return none;
    }
    TPic18RunRequest request;
    request.Start = *start;
    request.Stop = *stop;
    request.AccessSplit = Pic18AccessSplit();
    request.OutputRoutines = {listing.Symbol(module + "_WRITE_DDRAM")};
    return RunPic18Listing(assembly, request);
}
