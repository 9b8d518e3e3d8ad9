/*
 * Walks an assembled program along every path from the reset address and checks each GOTO, CALL
 * and branch it meets against the address its source operand names. On each path it tracks the
 * page bits the code has set and the literal last loaded into W. TWalker reads the listing once
 * into a map of opcode words, then Walk drives a worklist for each routine: Decode turns an opcode
 * into a TStep for the walker's core, and Check compares the decoded target with the meant one and
 * records faults in Report. Each CALL recurses into Walk, whose results are memoised by entry
 * address and page bits, so a routine called often with the same page is walked once.
 */
#include "ListingJumps.h"
#include "support/ListingLines.h"

#include "support/PicSim.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

namespace {

// Marks page bits or W as not known; being -1 it also has the PartlyKnown bit set, so code
// compares with it first and treats both cases as undetermined.
constexpr int Unknown = -1;
// Baseline page bits of which only some are known (the others were left by
// a computed jump): this flag, the known bits' mask from bit 4, the value.
constexpr int PartlyKnown = 0x100;

using TLine = TListingLine;

// What one instruction does to the flow and to the page bits.
struct TStep {
    // Next and Skip continue in line, Skip also one instruction further; Goto follows Target only;
    // Branch follows Target and, unless its mnemonic is BRA, the next instruction too; Call walks
    // the callee first; Return and Computed end the path.
    enum Kind { Next, Skip, Goto, Call, Branch, Return, Computed } Kind = Next;
    // Also -1 when Paged cannot tell the page, which Check then reports as page bits undetermined.
    int64_t Target = -1; // Goto/Call/Branch: where the chip goes
    // Program words taken; 2 only for the PIC18 two-word forms, which move the address on by 4
    // bytes.
    int Words = 1;
    // On the 14-bit cores these are PCLATH shifted right by 3; on the baseline core PA1:PA0 or the
    // PartlyKnown form.
    int Page = 0;        // page bits after it (Unknown)
    // Known only right after a MOVLW, since every other step leaves it Unknown, so a MOVWF to the
    // page register sets the page only when it directly follows the literal load.
    int W = Unknown;     // W after it, when a literal
};

class TWalker {
public:
    TWalker(const TAssembly& assembly, TJumpCore core, uint32_t programWords)
        : assembly_(assembly), core_(core), programWords_(programWords), lines_(ReadListingLines(assembly.Listing))
    {
        // Each word of a line gets its own address one Unit apart, so a PIC18 line with two words
        // fills its address and address+2.
        for (const auto& [address, line] : lines_)
            for (size_t k = 0; k < line.Words.size(); ++k)
                words_[address + static_cast<uint32_t>(k) * Unit()] = line.Words[k];
    }

    // Follows a routine entered at entry with the page bits page; result: the
    // page bits it can return with.
    std::set<int> Walk(uint32_t entry, int page)
    {
        // Keyed on the incoming page bits as well, since the same routine entered with other bits
        // can land its jumps elsewhere.
        const auto key = std::make_pair(entry, page);
        if (const auto it = summaries_.find(key); it != summaries_.end())
            return it->second;
        // Seeding before the walk lets a recursive CALL stop at the lookup above instead of
        // recursing without end; the exits found replace this value at the end.
        summaries_[key] = {page}; // a routine calling itself is taken to keep the page
        std::set<int> exits;
        // States already handled in this routine: address, page bits and W; the set stops loops
        // and lets the worklist run empty.
        std::set<std::tuple<uint32_t, int, int>> seen;
        std::vector<std::tuple<uint32_t, int, int>> work{{entry, page, Unknown}};
        while (!work.empty()) {
            const auto state = work.back();
            work.pop_back();
            if (!seen.insert(state).second)
                continue;
            const auto [address, bits, w] = state;
            const auto found = words_.find(address);
            if (found == words_.end()) {
                // A fall-through, skip or jump target with no opcode word in the listing ends that
                // path here.
                Fault(address, "runs off the code");
                continue;
            }
            const TStep step = Decode(address, bits, w);
            // Address after this instruction in listing units, e.g. a PIC18 two-word GOTO at 0x100
            // gives 0x104.
            const uint32_t next = address + static_cast<uint32_t>(step.Words) * Unit();
            switch (step.Kind) {
            case TStep::Next:
                work.emplace_back(next, step.Page, step.W);
                break;
            case TStep::Skip:
                work.emplace_back(next, step.Page, Unknown);
                // The skipping path passes over the following instruction by its own size, so a
                // skipped PIC18 two-word instruction is passed as a whole.
                work.emplace_back(next + static_cast<uint32_t>(WordsAt(next)) * Unit(), step.Page, Unknown);
                break;
            case TStep::Goto:
            case TStep::Branch:
                // A Check with no label ends the path; otherwise the walk goes on at the meant
                // address even after a wrong landing.
                if (const auto target = Check(address, bits, step.Target))
                    work.emplace_back(*target, bits, Unknown);
                // Conditional branches may also fall through; BRA, decoded as Branch on PIC18 and
                // on the enhanced core, never does.
                if (step.Kind == TStep::Branch && lines_.at(address).Mnemonic != "BRA")
                    work.emplace_back(next, bits, Unknown);
                break;
            case TStep::Call:
                // The caller goes on once for each set of page bits the callee can return with; a
                // callee with no returning path yields none and ends the caller's path.
                if (const auto target = Check(address, bits, step.Target))
                    for (int after : Walk(*target, bits))
                        work.emplace_back(next, after, Unknown);
                break;
            case TStep::Return:
            case TStep::Computed: // a table: its RETLW lines keep the page bits
                // The routine's result gathers the page bits of every path that ends.
                exits.insert(bits);
                break;
            }
        }
        // An empty set means no path of the routine returns.
        summaries_[key] = exits;
        return exits;
    }

    // Checked and Faults gather over the top-level walk and every nested callee walk.
    TJumpReport Report;

private:
    // Listing addresses count bytes on PIC18 and words elsewhere, so one program word spans 2 or 1
    // address units.
    uint32_t Unit() const { return core_ == TJumpCore::Pic18 ? 2 : 1; }

    int WordsAt(uint32_t address) const
    {
        const auto it = words_.find(address);
        // Only PIC18 has two-word instructions; an address with no opcode counts as one word.
        if (it == words_.end() || core_ != TJumpCore::Pic18)
            return 1;
        const uint16_t w = it->second;
        // First-word patterns of the PIC18 instructions that carry a second word: MOVFF, LFSR,
        // GOTO and CALL.
        const bool two = (w & 0xF000) == 0xC000 || (w & 0xFFC0) == 0xEE00 || (w & 0xFF00) == 0xEF00 ||
                         (w & 0xFE00) == 0xEC00;
        return two ? 2 : 1;
    }

    void Fault(uint32_t address, const std::string& what)
    {
        std::ostringstream text;
        text << "0x" << std::hex << address << " ";
        if (const auto it = lines_.find(address); it != lines_.end())
            text << it->second.Mnemonic << " " << it->second.Operand << ": ";
        text << what;
        Report.Faults.push_back(text.str());
    }

    // The address the source line means: a label or "$", "$+n", "$-n".
    std::optional<int64_t> Meant(uint32_t address) const
    {
        const std::string& operand = lines_.at(address).Operand;
        // The offset is read with stoll, which takes a leading sign, so "$-2" at 0x10 means 0x0E;
        // it counts listing units, bytes on PIC18.
        if (operand.starts_with("$")) {
            const int64_t offset = operand.size() > 1 ? std::stoll(operand.substr(1)) : 0;
            return address + offset;
        }
        // Any other operand is looked up whole as a symbol; a word such as "LOW" or a missing
        // label gives nullopt.
        const auto it = assembly_.Symbols.find(operand);
        return it == assembly_.Symbols.end() ? std::nullopt : std::optional<int64_t>(it->second);
    }

    // Compares where the chip goes with what the source means; result: where
    // to go on (the meant address, so that one fault does not hide others).
    std::optional<uint32_t> Check(uint32_t address, int bits, int64_t target)
    {
        // Counts every jump checked, including those that then fault.
        ++Report.Checked;
        const std::optional<int64_t> meant = Meant(address);
        if (!meant) {
            Fault(address, "names no label");
            return std::nullopt;
        }
        // Only a target Paged could not compute is undetermined; with memory that fits the
        // opcode's own address field, unknown bits still give a target.
        if ((bits == Unknown || (bits & PartlyKnown)) && target < 0) {
            Fault(address, "page bits undetermined");
            return static_cast<uint32_t>(*meant);
        }
        // Example on a 1536-word baseline part: PA1:PA0 = 3 and low bits 0x00A give 0x60A while
        // far2 is 0x40A, so the landing is reported.
        if (target != *meant) {
            std::ostringstream text;
            text << "lands on 0x" << std::hex << target << " instead of 0x" << *meant;
            Fault(address, text.str());
        }
        return static_cast<uint32_t>(*meant);
    }

    // The page bits' reach: the next power of two at or above the memory
    // (three pages of 512 words take both PA0 and PA1).
    uint32_t AddressMask() const { return std::bit_ceil(programWords_) - 1; }

    int64_t Paged(int bits, uint32_t low, int lowBits) const
    {
        // Unknown or partial bits still give a target when all memory fits in lowBits, e.g. 512
        // words with 9 bits; otherwise -1.
        if (bits == Unknown || (bits & PartlyKnown))
            return programWords_ > (1u << lowBits) ? -1 : low;
        // Page bits go above the opcode's address field, cut to the power-of-two reach: bits 1,
        // low 0x00A and 9 bits give 0x20A on 2048 words.
        return ((static_cast<int64_t>(bits) << lowBits) | low) & AddressMask();
    }

    TStep Decode(uint32_t address, int bits, int w) const
    {
        const uint16_t op = words_.at(address);
        switch (core_) {
        case TJumpCore::Baseline: return DecodeBaseline(op, bits, w);
        case TJumpCore::Pic18: return DecodePic18(address, op, bits);
        // The enhanced core shares the mid-range decoder, which tells the two apart by core_.
        default: return DecodeMidRange(address, op, bits, w);
        }
    }

    // Baseline page bits after BSF/BCF of PA0 (bit 0) or PA1: once the bits
    // the device's pages need are all known, the page is.
    int WithPageBit(int bits, int bit, bool set) const
    {
        // Which of PA0 and PA1 the memory uses: 0x7FF >> 9 = 3 for 1536 or 2048 words, 1 for 1024,
        // 0 for 512.
        const int needed = static_cast<int>(std::clamp<uint32_t>(AddressMask() >> 9, 0, 3));
        // Fully known bits count as both known; the PartlyKnown form keeps its known mask in bits
        // 4 and 5.
        int known = bits == Unknown ? 0 : (bits & PartlyKnown) ? (bits >> 4) & 3 : 3;
        int value = bits == Unknown ? 0 : bits & 3;
        known |= 1 << bit;
        value = set ? value | 1 << bit : value & ~(1 << bit);
        // Example with 2048 words from Unknown: BSF PA0 gives known 1 and value 1, so 0x111; a
        // later BSF PA1 completes both and gives plain 3.
        return (known & needed) == needed ? value : PartlyKnown | known << 4 | value;
    }

    TStep DecodeBaseline(uint16_t op, int bits, int w) const
    {
        TStep step{TStep::Next, -1, 1, bits, Unknown};
        // Register field and bit number; register 3 is STATUS, whose bits 5 and 6 are PA0 and PA1.
        const int f = op & 0x1F;
        const int b = (op >> 5) & 7;
        const bool paBit = f == 3 && (b == 5 || b == 6);
        // GOTO carries 9 address bits and CALL only 8, bit 8 of a call target being 0; the current
        // page bits go above them.
        if ((op & 0xE00) == 0xA00)
            return {TStep::Goto, Paged(bits, op & 0x1FF, 9), 1, bits};
        if ((op & 0xF00) == 0x900)
            return {TStep::Call, Paged(bits, op & 0xFF, 9), 1, bits};
        // RETLW is the baseline core's only return.
        if ((op & 0xF00) == 0x800)
            return {TStep::Return, -1, 1, bits};
        // Skip covers BTFSC, BTFSS, DECFSZ and INCFSZ; further on, MOVWF STATUS takes PA1:PA0 from
        // bits 5-6 of a known W, a MOVWF or ADDWF to PCL ends in a computed jump, and other writes
        // of STATUS make the page unknown, while BCF/BSF of its other bits keep it.
        if ((op & 0xE00) == 0x600 || (op & 0xFC0) == 0x2C0 || (op & 0xFC0) == 0x3C0)
            step.Kind = TStep::Skip;
        else if ((op & 0xE00) == 0x400 && paBit)
            step.Page = WithPageBit(bits, b - 5, (op & 0x100) != 0);
        else if ((op & 0xF00) == 0xC00)
            step.W = op & 0xFF;
        else if ((op & 0xFE0) == 0x060 && f == 3)
            step.Page = 0;
        else if ((op & 0xFE0) == 0x020 && f == 3)
            step.Page = w == Unknown ? Unknown : (w >> 5) & 3;
        else if (f == 2 && ((op & 0xFE0) == 0x020 || (op & 0xFE0) == 0x1E0))
            step.Kind = TStep::Computed;
        else if (f == 3 && (op & 0xC20) == 0x020 && (op & 0xF00) < 0x400)
            step.Page = Unknown; // another write of STATUS
        return step;
    }

    TStep DecodeMidRange(uint32_t address, uint16_t op, int bits, int w) const
    {
        const bool enhanced = core_ == TJumpCore::Enhanced;
        const int mask = enhanced ? 0x7F : 0x1F; // PCLATH bits the page takes
        TStep step{TStep::Next, -1, 1, bits, Unknown};
        // Register 0x0A is PCLATH and 0x02 PCL; page bits are PCLATH >> 3, so BCF/BSF of PCLATH
        // bit b changes page bit b-3, and bits below 3 leave the page alone.
        const int f = op & 0x7F;
        const int b = (op >> 7) & 7;
        // Both jump forms carry 11 address bits, completed by the page bits.
        if ((op & 0x3800) == 0x2800)
            return {TStep::Goto, Paged(bits, op & 0x7FF, 11), 1, bits};
        if ((op & 0x3800) == 0x2000)
            return {TStep::Call, Paged(bits, op & 0x7FF, 11), 1, bits};
        // RETURN, RETFIE, RETLW; the enhanced core's RESET ends a path as well.
        if (op == 0x0008 || op == 0x0009 || (op & 0x3C00) == 0x3400 || (enhanced && op == 0x0001))
            return {TStep::Return, -1, 1, bits};
        // Enhanced BRA: a 9-bit signed word offset from the next instruction, e.g. 0x33FF gives n
        // = -1, a jump to itself.
        if (enhanced && (op & 0x3E00) == 0x3200) {
            const int n = (op & 0x100) ? (op & 0x1FF) - 0x200 : (op & 0x1FF);
            return {TStep::Branch, static_cast<int64_t>(address) + 1 + n, 1, bits};
        }
        // MOVLP sets the page directly; BRW is computed while CALLW falls through; BCF/BSF of
        // PCLATH change only a known page; the enhanced MOVLW test is narrower because MOVLP and
        // BRA sit right above 0x30xx.
        if (enhanced && (op & 0x3F80) == 0x3180)
            step.Page = (op & 0x7F) >> 3;
        else if (enhanced && (op == 0x000A || op == 0x000B))
            step.Kind = op == 0x000B ? TStep::Computed : TStep::Next;
        else if ((op & 0x3800) == 0x1800 || (op & 0x3F00) == 0x0B00 || (op & 0x3F00) == 0x0F00)
            step.Kind = TStep::Skip;
        else if ((op & 0x3800) == 0x1000 && f == 0x0A && b >= 3 && bits != Unknown)
            step.Page = (op & 0x400) ? bits | (1 << (b - 3)) : bits & ~(1 << (b - 3));
        else if ((enhanced ? (op & 0x3F00) == 0x3000 : (op & 0x3C00) == 0x3000))
            step.W = op & 0xFF;
        else if ((op & 0x3F80) == 0x0180 && f == 0x0A)
            step.Page = 0;
        else if ((op & 0x3F80) == 0x0080 && f == 0x0A)
            step.Page = w == Unknown ? Unknown : (w & mask) >> 3;
        else if (f == 0x02 && ((op & 0x3F80) == 0x0080 || (op & 0x3F80) == 0x0780))
            step.Kind = TStep::Computed;
        else if (f == 0x0A && (op & 0x3000) == 0 && (op & 0x80))
            step.Page = Unknown; // another write of PCLATH
        return step;
    }

    TStep DecodePic18(uint32_t address, uint16_t op, int bits) const
    {
        // Page bits pass through unchanged: every PIC18 jump decoded here carries its full target.
        TStep step{TStep::Next, -1, WordsAt(address), bits, Unknown};
        // Low 12 bits of the following word, the upper part of a two-word jump's target; 0 when
        // the listing has no word there.
        const auto second = [this, address] {
            const auto it = words_.find(address + 2);
            return it == words_.end() ? 0 : (it->second & 0xFFF);
        };
        // Sign-extends a width-bit word offset from the next instruction: 0xFF at 0x100 in an
        // 8-bit branch gives 0x100 + 2 - 2 = 0x100.
        const auto relative = [address](int n, int width) {
            const int value = n & ((1 << width) - 1);
            const int signedValue = value >= (1 << (width - 1)) ? value - (1 << width) : value;
            return static_cast<int64_t>(address) + 2 + 2 * signedValue;
        };
        // GOTO and CALL join 8 + 12 word-address bits and double them into the listing's byte
        // address.
        if ((op & 0xFF00) == 0xEF00)
            return {TStep::Goto, ((static_cast<int64_t>(second()) << 8) | (op & 0xFF)) * 2, 2, bits};
        if ((op & 0xFE00) == 0xEC00)
            return {TStep::Call, ((static_cast<int64_t>(second()) << 8) | (op & 0xFF)) * 2, 2, bits};
        if ((op & 0xF800) == 0xD000)
            return {TStep::Branch, relative(op, 11), 1, bits};
        // RCALL is followed like CALL, by walking the callee.
        if ((op & 0xF800) == 0xD800)
            return {TStep::Call, relative(op, 11), 1, bits};
        if ((op & 0xF800) == 0xE000)
            return {TStep::Branch, relative(op, 8), 1, bits};
        // RETURN, RETFIE (either form) and RETLW.
        if ((op & 0xFFFE) == 0x0012 || (op & 0xFFFE) == 0x0010 || (op & 0xFF00) == 0x0C00)
            return {TStep::Return, -1, 1, bits};
        // BTFSC/BTFSS, the compare-and-skip forms, TSTFSZ and the four increment or decrement
        // skips; then MOVWF or ADDWF to PCL ends in a computed jump.
        if ((op & 0xE000) == 0xA000 || (op & 0xF800) == 0x6000 || (op & 0xFE00) == 0x6600 ||
            (op & 0xFC00) == 0x2C00 || (op & 0xFC00) == 0x4C00 || (op & 0xFC00) == 0x3C00 || (op & 0xFC00) == 0x4800)
            step.Kind = TStep::Skip;
        else if (op == 0x6EF9 || op == 0x26F9)
            step.Kind = TStep::Computed;
        return step;
    }

    // Borrowed: the assembly must outlive the walker, as it does inside CheckListingJumps.
    const TAssembly& assembly_;
    TJumpCore core_;
    uint32_t programWords_;
    std::map<uint32_t, TLine> lines_;
    std::map<uint32_t, uint16_t> words_;
    // Page bits each (entry, incoming page) can return with.
    std::map<std::pair<uint32_t, int>, std::set<int>> summaries_;
};

} // namespace

TJumpReport CheckListingJumps(const TAssembly& assembly, TJumpCore core, uint32_t programWords)
{
    TWalker walker(assembly, core, programWords);
    // The walk starts at the reset address with page bits 0, so code the reset path never reaches
    // goes unchecked.
    walker.Walk(0, 0);
    return walker.Report;
}
