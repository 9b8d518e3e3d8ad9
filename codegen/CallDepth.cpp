/*
 * Reads an assembler listing into instructions, labels and a symbol table, walks the control flow
 * from entry addresses to find the deepest chain of nested calls, and compares that depth with the
 * core's hardware stack. TListing parses the text once; a TChainWalk caches each entry's result,
 * so the several entries ProgramCallChain walks share work. The main code starts at address 0,
 * plus the reset word on the baseline core. Where an interrupt can come in, the deeper of the
 * interrupt vectors' chains is added on top. CallChainFitsStack reports an overflow as message
 * 595, naming the plan blocks whose prefixes appear in the chain.
 */
#include "codegen/CallDepth.h"

#include "codegen/Interrupt.h"
#include "model/DFehler.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace {

constexpr int CallChainMessage = 595;
// Vector addresses are in listing units: PIC18 listings count bytes, so its vectors sit at byte
// 0x08 and 0x18.
constexpr uint32_t MidRangeVector = 0x04;
constexpr uint32_t Pic18HighVector = 0x08;
constexpr uint32_t Pic18LowVector = 0x18;

struct TInstruction {
    uint32_t Address = 0;
    std::string Mnemonic; // upper case
    std::string Operand;  // first operand, as written
};

// How a walk goes on after an instruction: Next and Call continue at the next word, Jump only at
// its target, Branch at both, Skip at both of the next two words, End nowhere.
enum class TFlow { Next, Jump, Branch, Skip, Call, End };

const std::set<std::string> skips = {"BTFSS", "BTFSC", "DECFSZ", "INCFSZ", "DCFSNZ",
                                     "INFSNZ", "TSTFSZ", "CPFSEQ", "CPFSGT", "CPFSLT"};
const std::set<std::string> branches = {"BC", "BNC", "BZ", "BNZ", "BN", "BNN", "BOV", "BNOV"};
const std::set<std::string> returns = {"RETURN", "RETLW", "RETFIE"};

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

TFlow FlowOf(const TInstruction& instruction)
{
    const std::string& m = instruction.Mnemonic;
    if (m == "CALL" || m == "RCALL")
        return TFlow::Call;
    if (m == "GOTO" || m == "BRA")
        return TFlow::Jump;
    if (branches.count(m))
        return TFlow::Branch;
    if (skips.count(m))
        return TFlow::Skip;
    if (returns.count(m) || m == "RESET")
        return TFlow::End;
    // A computed jump: tables of RETLW, whose targets the listing cannot tell.
    if (Upper(instruction.Operand) == "PCL" && m != "MOVF" && !m.starts_with("BT"))
        return TFlow::End;
    return TFlow::Next;
}

class TListing {
public:
    explicit TListing(const std::string& text)
    {
        // "0005   2009           00007 START   CALL SUB"; PIC18 may show two words.
        static const std::regex line(R"(^([0-9A-Fa-f]{4,6}) +([0-9A-Fa-f]{4})(?: [0-9A-Fa-f]{4})* +\d{5} (.*)$)");
        // An address and a label with no code word: the label of the instruction that follows at
        // that address.
        static const std::regex labelOnly(R"(^([0-9A-Fa-f]{4,6}) +\d{5} ([A-Za-z_][A-Za-z0-9_]*):?\s*(;.*)?$)");
        static const std::regex symbol(R"(^([A-Za-z_][A-Za-z0-9_]*) +([0-9A-Fa-f]{8})$)");
        std::istringstream in(text);
        bool symbols = false;
        for (std::string row; std::getline(in, row);) {
            if (!row.empty() && row.back() == '\r')
                row.pop_back();
            std::smatch m;
            // Every row from the symbol table's heading on is read only as a symbol, e.g. "START
            // 00000005" gives START = 5.
            if (row.starts_with("SYMBOL TABLE"))
                symbols = true;
            if (symbols) {
                if (std::regex_match(row, m, symbol))
                    symbols_.emplace(m[1].str(), std::stoul(m[2].str(), nullptr, 16));
                continue;
            }
            if (std::regex_match(row, m, labelOnly)) {
                labels_.emplace(std::stoul(m[1].str(), nullptr, 16), m[2].str());
                continue;
            }
            if (!std::regex_match(row, m, line))
                continue;
            AddInstruction(static_cast<uint32_t>(std::stoul(m[1].str(), nullptr, 16)), m[3].str());
        }
        // In address order, so the next instruction is the next word (a
        // source may place code with ORG in any order).
        std::sort(instructions_.begin(), instructions_.end(),
                  [](const TInstruction& a, const TInstruction& b) { return a.Address < b.Address; });
        for (size_t k = 0; k < instructions_.size(); ++k)
            byAddress_[instructions_[k].Address] = k;
    }

    // The instruction index at an address, if one is there.
    std::optional<size_t> At(uint32_t address) const
    {
        const auto it = byAddress_.find(address);
        return it == byAddress_.end() ? std::nullopt : std::optional<size_t>(it->second);
    }
    const TInstruction& operator[](size_t k) const { return instructions_[k]; }
    size_t Size() const { return instructions_.size(); }

    // The address a jump's operand names: a label or "$" plus or minus words.
    std::optional<uint32_t> Target(const TInstruction& instruction) const
    {
        std::string operand = instruction.Operand;
        // The operand is looked up as written first, then upper-cased.
        if (const auto it = symbols_.find(operand); it != symbols_.end())
            return it->second;
        if (const auto it = symbols_.find(Upper(operand)); it != symbols_.end())
            return it->second;
        static const std::regex relative(R"(^\$\s*([+-])\s*(\d+)$)");
        std::smatch m;
        if (std::regex_match(operand, m, relative)) {
            // On PIC18 one word is two listing units: at 0x100, "$ - 2" gives 0x0FC there and
            // 0x0FE on other cores.
            const uint32_t step = std::stoul(m[2].str()) * (Core16Bit ? 2 : 1);
            return m[1].str() == "+" ? instruction.Address + step : instruction.Address - step;
        }
        return std::nullopt;
    }

    std::string LabelAt(uint32_t address) const
    {
        const auto it = labels_.find(address);
        if (it != labels_.end())
            return it->second;
        // A target without a label is shown as hex, e.g. 0x1A3.
        std::ostringstream hex;
        hex << "0x" << std::hex << std::uppercase << address;
        return hex.str();
    }

private:
    void AddInstruction(uint32_t address, const std::string& source)
    {
        std::istringstream words(source.substr(0, source.find(';')));
        std::string first;
        words >> first;
        // A source line that does not start with a blank begins with a label, whose trailing colon
        // is dropped.
        const bool labelled = !source.empty() && !std::isspace(static_cast<unsigned char>(source[0]));
        std::string mnemonic = first;
        if (labelled) {
            if (first.ends_with(':'))
                first.pop_back();
            labels_.emplace(address, first);
            words >> mnemonic;
        }
        std::string operand;
        std::getline(words, operand);
        // Only the first operand is kept, trimmed: "STATUS, Z" gives "STATUS".
        operand = operand.substr(0, operand.find(','));
        const auto begin = operand.find_first_not_of(" \t");
        operand = begin == std::string::npos ? "" : operand.substr(begin, operand.find_last_not_of(" \t") - begin + 1);
        // A second row at an address already seen, or a row with only a label, adds no
        // instruction.
        if (mnemonic.empty() || !addresses_.insert(address).second)
            return; // data words of a table continue the line above
        instructions_.push_back({address, Upper(mnemonic), operand});
    }

    std::vector<TInstruction> instructions_;
    std::map<uint32_t, size_t> byAddress_;
    std::set<uint32_t> addresses_;
    // emplace keeps the first label found at an address.
    std::map<uint32_t, std::string> labels_;
    std::map<std::string, uint32_t> symbols_;
};

class TChainWalk {
public:
    explicit TChainWalk(const TListing& listing) : listing_(listing) {}

    TCallChain From(uint32_t entry)
    {
        // A finished entry returns its cached chain at once.
        if (const auto known = done_.find(entry); known != done_.end())
            return known->second;
        // open_ holds the entries still being walked, so recursion back into one ends with zero
        // levels instead of looping.
        if (!open_.insert(entry).second)
            return {}; // a routine that calls itself: counted once
        TCallChain deepest;
        // seen stops each instruction from being walked twice within one entry; work is a stack of
        // instruction indices.
        std::set<size_t> seen;
        std::vector<size_t> work;
        if (const auto start = listing_.At(entry))
            work.push_back(*start);
        while (!work.empty()) {
            // The last word runs on into word 0 (the baseline reset vector does).
            const size_t k = work.back() % std::max<size_t>(listing_.Size(), 1);
            work.pop_back();
            if (listing_.Size() == 0 || !seen.insert(k).second)
                continue;
            const TInstruction& instruction = listing_[k];
            const TFlow flow = FlowOf(instruction);
            const auto target = listing_.Target(instruction);
            switch (flow) {
            case TFlow::Call:
                if (target) {
                    TCallChain inner = From(*target);
                    // Only a strictly deeper callee replaces the chain: a callee chain of 2 levels
                    // makes 3, with the callee's label put in front of its own labels.
                    if (inner.Levels + 1 > deepest.Levels) {
                        deepest.Levels = inner.Levels + 1;
                        deepest.Labels = {listing_.LabelAt(*target)};
                        deepest.Labels.insert(deepest.Labels.end(), inner.Labels.begin(), inner.Labels.end());
                    }
                }
                // The callee returns here, so the walk goes on at the next word.
                work.push_back(k + 1);
                break;
            case TFlow::Jump:
                if (target)
                    PushAddress(work, *target);
                break;
            case TFlow::Branch:
                if (target)
                    PushAddress(work, *target);
                work.push_back(k + 1);
                break;
            case TFlow::Skip:
                work.push_back(k + 1);
                // Either of the two next words may run, so both are walked.
                work.push_back(k + 2);
                break;
            case TFlow::Next:
                work.push_back(k + 1);
                break;
            case TFlow::End:
                break;
            }
        }
        open_.erase(entry);
        // The result is cached only once the entry's walk is complete.
        done_[entry] = deepest;
        return deepest;
    }

private:
    void PushAddress(std::vector<size_t>& work, uint32_t address) const
    {
        if (const auto k = listing_.At(address))
            work.push_back(*k);
    }

    const TListing& listing_;
    std::map<uint32_t, TCallChain> done_;
    std::set<uint32_t> open_;
};

std::string JoinChain(const std::vector<std::string>& labels)
{
    std::string text;
    for (const std::string& label : labels)
        text += (text.empty() ? "" : " -> ") + label;
    return text;
}

// The plan's blocks whose names start the chain's labels (external objects
// and the blocks' own routines carry them).
std::string BlocksOfChain(const std::vector<std::string>& labels)
{
    std::string blocks;
    for (size_t i = 0; i < ObjList.size(); ++i) {
        const std::string& name = ObjList.at(i)->Name;
        if (name.empty())
            continue;
        const bool named = std::any_of(labels.begin(), labels.end(), [&name](const std::string& label) {
            // A block counts when some label starts with its name and an underscore, compared
            // without regard to case.
            return Upper(label).starts_with(Upper(name) + "_");
        });
        // A name already in the list is not added again.
        if (named && blocks.find(name) == std::string::npos)
            blocks += (blocks.empty() ? "" : ", ") + name;
    }
    return blocks;
}

} // namespace

TCallChain DeepestCallChain(const std::string& listing, uint32_t entry)
{
    const TListing parsed(listing);
    return TChainWalk(parsed).From(entry);
}

int HardwareStackLevels()
{
    switch (PicDevice.CoreFamily) {
    case cfBaseline:
        return 2;
    case cfMidRange:
        return 8;
    case cfEnhanced:
        return 16;
    // Every core family not listed gets 31 levels.
    default:
        return 31;
    }
}

TCallChain ProgramCallChain(const std::string& listing)
{
    const TListing parsed(listing);
    TChainWalk walk(parsed);
    // The baseline core starts at its last word and runs on into word 0.
    TCallChain chain = walk.From(0);
    // The reset word is walked only when the listing holds an instruction at ProgramSize - 1, and
    // it counts only when its chain is deeper.
    if (Core12Bit && PicDevice.ProgramSize > 0 && parsed.At(PicDevice.ProgramSize - 1)) {
        const TCallChain fromReset = walk.From(PicDevice.ProgramSize - 1);
        if (fromReset.Levels > chain.Levels)
            chain = fromReset;
    }
    // No interrupt level is added on the baseline core, on a device without interrupts, or when no
    // interrupt routine is needed.
    if (Core12Bit || !PicDevice.HasInterrupts || !InterruptRoutineNeeded())
        return chain;
    TCallChain routine = walk.From(Core16Bit ? Pic18HighVector : MidRangeVector);
    if (Core16Bit) {
        const TCallChain low = walk.From(Pic18LowVector);
        if (low.Levels > routine.Levels)
            routine = low;
    }
    // The interrupt's return address takes one level of its own: main 5 and routine 2 give 8
    // levels.
    chain.Levels += 1 + routine.Levels;
    chain.Labels.push_back("(interrupt)");
    chain.Labels.insert(chain.Labels.end(), routine.Labels.begin(), routine.Labels.end());
    return chain;
}

bool CallChainFitsStack(const std::string& listingPath)
{
    std::ifstream in(listingPath, std::ios::binary);
    // A listing that cannot be opened counts as fitting, so the build is not failed for it.
    if (!in)
        return true;
    std::ostringstream text;
    text << in.rdbuf();
    const TCallChain chain = ProgramCallChain(text.str());
    const int stack = HardwareStackLevels();
    if (chain.Levels <= stack)
        return true;
    ShowError(CallChainMessage, mkError, BlocksOfChain(chain.Labels),
              JoinChain(chain.Labels) + " (" + std::to_string(chain.Levels) + " / " + std::to_string(stack) + "):");
    return false;
}
