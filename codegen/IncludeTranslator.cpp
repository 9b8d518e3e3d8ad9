/*
 * Translates an assembler include file line by line into the emitter's output. ScanLine splits
 * each line into upper-cased tokens and its comment. TLineTranslator then rebuilds the statement,
 * renaming identifiers through IncRenameList and prefixing label names with IncLabelPrefix.
 * Instructions go through EmitInstruction or GenCall/GenGoto, which keeps the program counter,
 * skip guard and page tracking in step, and labels, calls and writes to bank registers drop the
 * tracked bank. TranslateIncludeFile reads the file under a size cap and passes the text on, and
 * translation stops at END, at a line holding control characters, or at the end of the text.
 */
#include "codegen/IncludeTranslator.h"

#include "codegen/GEN.h"
#include "codegen/GENInternal.h"
#include "codegen/IncludeKeywords.h"
#include "codegen/RoutineExits.h"
#include "model/Cp1252.h"
#include "model/DFehler.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <vector>

// Put in front of every label defined by the included text and of label targets of CALL, GOTO and
// branches, so a definition and the jumps to it carry the same name.
std::string IncLabelPrefix;

namespace {

// Identifiers are cut to this many characters both in tokens and in rename entries, so two names
// that agree in their first 64 characters count as one.
constexpr size_t SymbolLimit = 64;

struct TToken {
    TIncClass Class = icOther;
    std::string Text; // upper case; a quoted string as it stands
    // Set only for number tokens; Text then holds the same value in decimal.
    uint64_t Value = 0;
    uint32_t Words = 0;
    // Whether blanks came right before the token. Operands uses it to put one separating space
    // back.
    bool SpaceBefore = false;
};

// One input line split into its tokens and its comment.
struct TSourceLine {
    std::string Raw;     // the line as it stands (cut to the line limit)
    std::string Comment; // from ";" on, as it stands
    std::vector<TToken> Tokens;
    // A name in column 1 is taken as a label; an indented one as a directive or macro.
    bool Indented = false; // the first token does not start in column 1
};

bool IsWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Reads a number of the given base from pos on; wraps silently beyond 64 bits.
TToken NumberToken(const std::string& line, size_t& pos, unsigned base)
{
    uint64_t value = 0;
    while (pos < line.size()) {
        const char c = line[pos];
        unsigned digit = 0;
        if (base == 16 && IsHexDigit(c))
            digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10;
        else if (base != 16 && c >= '0' && c <= static_cast<char>('0' + base - 1))
            digit = c - '0';
        else
            break;
        value = value * base + digit;
        ++pos;
    }
    return {icNumber, std::to_string(value), value, 0, false};
}

TToken ClassOfChar(char c)
{
    static constexpr std::string_view chars = "+-*/,()#";
    static constexpr TIncClass classes[] = {icPlus, icMinus, icTimes, icSlash, icComma, icOpen, icClose, icHash};
    const size_t k = chars.find(c);
    return {k == std::string_view::npos ? icOther : classes[k], std::string(1, c), 0, 0, false};
}

// Expects pos on a non-blank character. "$" or "%" not followed by a digit of their base falls
// through to a single icOther token. "GOTO $-1" thus yields "$", which Jump recognises by its
// text.
TToken NextToken(const std::string& line, size_t& pos)
{
    const char c = line[pos];
    if (std::isdigit(static_cast<unsigned char>(c)))
        return NumberToken(line, pos, 10);
    if (c == '$' && pos + 1 < line.size() && IsHexDigit(line[pos + 1]))
        return NumberToken(line, ++pos, 16);
    if (c == '%' && pos + 1 < line.size() && (line[pos + 1] == '0' || line[pos + 1] == '1'))
        return NumberToken(line, ++pos, 2);
    if (IsWordStart(c)) {
        const size_t start = pos;
        while (pos < line.size() && IsWordChar(line[pos]))
            ++pos;
        TToken token;
        // Only the first 64 characters are kept, but pos has already passed the whole word, so the
        // rest is dropped rather than read as a new token.
        token.Text = Upper(line.substr(start, std::min(pos - start, SymbolLimit)));
        const TIncKeyword keyword = FindIncKeyword(token.Text);
        token.Class = keyword.Class;
        token.Words = keyword.Words;
        return token;
    }
    // A quoted string runs to the matching quote, or to the end of the line when unclosed, and
    // keeps its case. A ";" inside it stays part of the string because comments are looked for
    // only at token starts.
    if (c == '"' || c == '\'') {
        const size_t end = line.find(c, pos + 1);
        const size_t stop = end == std::string::npos ? line.size() : end + 1;
        TToken token{icOther, line.substr(pos, stop - pos), 0, 0, false};
        pos = stop;
        return token;
    }
    ++pos;
    return ClassOfChar(c);
}

TSourceLine ScanLine(const std::string& raw)
{
    TSourceLine line;
    line.Raw = raw;
    size_t pos = 0;
    while (pos < raw.size()) {
        const size_t start = pos;
        while (pos < raw.size() && (raw[pos] == ' ' || raw[pos] == '\t'))
            ++pos;
        if (pos >= raw.size())
            break;
        if (raw[pos] == ';') {
            line.Comment = raw.substr(pos);
            break;
        }
        if (line.Tokens.empty())
            line.Indented = pos > 0;
        TToken token = NextToken(raw, pos);
        // raw[start] is a blank exactly when blanks were skipped before this token; otherwise it
        // is the token's own first character.
        token.SpaceBefore = pos > start && (raw[start] == ' ' || raw[start] == '\t');
        line.Tokens.push_back(std::move(token));
    }
    return line;
}

// The first entry with this name wins; a name without an entry comes back unchanged.
std::string Renamed(const std::string& name)
{
    for (const TIncRename& rename : IncRenameList)
        if (rename.OldName == name)
            return rename.NewName;
    return name;
}

// One line's statement being rebuilt.
class TLineTranslator {
public:
    // Keeps references to the line and file name; both must outlive the translator, which
    // TranslateIncludeText creates and uses within one expression.
    TLineTranslator(const TSourceLine& line, const std::string& fileName) : line_(line), fileName_(fileName) {}

    // False at "END".
    bool Translate();

private:
    // Null past the last token, so handlers can test optional operands without checking the count.
    const TToken* At(size_t k) const { return k < line_.Tokens.size() ? &line_.Tokens[k] : nullptr; }
    std::string Operands(size_t from) const;
    void Emit(const std::string& text, int32_t words, bool skip = false) const;
    void CopyRaw() const;
    void WriteCommentOnly() const;
    bool Statement(size_t k);
    bool LabelOrDirective(size_t k);
    void Define(size_t k);
    void FileInstruction(size_t k);
    void Jump(size_t k);
    void Data(size_t k);
    void Banksel(size_t k);

    const TSourceLine& line_;
    const std::string& fileName_;
};

// The tokens from k on: numbers in decimal, identifiers renamed.
std::string TLineTranslator::Operands(size_t from) const
{
    std::string text;
    for (size_t k = from; k < line_.Tokens.size(); ++k) {
        const TToken& token = line_.Tokens[k];
        if (token.SpaceBefore && k > from && !text.empty() && text.back() != ' ')
            text += ' ';
        switch (token.Class) {
        case icIdent: text += Renamed(token.Text); break;
        case icHigh: text += " HIGH "; break;
        case icLow: text += " LOW "; break;
        default: text += token.Text; break;
        }
    }
    return text;
}

// An instruction or data line: indent, text, comment, cut to the output limit.
void TLineTranslator::Emit(const std::string& text, int32_t words, bool skip) const
{
    const size_t indents = 2 * AsmIndent.size();
    const size_t room = indents < IncludeOutputLimit ? IncludeOutputLimit - indents : 0;
    const std::string cutText = text.substr(0, room);
    const std::string comment = line_.Comment.substr(0, room - cutText.size());
    EmitInstruction(cutText, comment, words, skip);
}

// Writes the line unchanged (no renaming, no prefix) and counts no program words.
void TLineTranslator::CopyRaw() const { GenLine(line_.Raw.substr(0, IncludeOutputLimit)); }

void TLineTranslator::WriteCommentOnly() const
{
    if (!line_.Comment.empty())
        GenLine(line_.Comment.substr(0, IncludeOutputLimit));
}

// A line without tokens writes only its comment, and a blank line writes nothing. False comes back
// only once END is reached.
bool TLineTranslator::Translate()
{
    if (line_.Tokens.empty()) {
        WriteCommentOnly();
        return true;
    }
    return Statement(0);
}

// k is past 0 when a label came first on the line.
bool TLineTranslator::Statement(size_t k)
{
    const TToken& first = line_.Tokens[k];
    switch (first.Class) {
    case icIdent: return LabelOrDirective(k);
    case icHash: Define(k); break;
    case icLiteral:
        Emit(first.Text + " " + Operands(k + 1), static_cast<int32_t>(first.Words));
        // MOVLB sets the bank register directly, and CALLW runs code elsewhere, so the tracked
        // bank is dropped after either.
        if (first.Text == "MOVLB")
            GenForgetBank();
        break;
    case icFile: FileInstruction(k); break;
    case icMovff: Emit("MOVFF " + Operands(k + 1), 2); break;
    case icJump: Jump(k); break;
    case icPlain: {
        const std::string operands = Operands(k + 1);
        Emit(operands.empty() ? first.Text : first.Text + " " + operands, static_cast<int32_t>(first.Words));
        if (first.Text == "CALLW")
            GenForgetBank();
        break;
    }
    case icDt:
    case icData:
    case icDe: Data(k); break;
    case icBanksel: Banksel(k); break;
    case icPagesel:
        // The file selects a page of its own: the tracked page is unknown.
        CopyRaw();
        // With all three at -1, the next page selection writes its bits again instead of trusting
        // the old state.
        CurPage = CurPA0 = CurPA1 = -1;
        break;
    // END stops the file, and lines after it are never read.
    case icEnd: return false;
    // Lines opening with anything else (a number, an operator, DA, EQU, W or F) are copied
    // unchanged and count no words.
    default: CopyRaw(); break;
    }
    return true;
}

// A name in column 1 or before ":" is a label; a name before EQU a constant;
// any other leading name is a directive or macro the translator leaves alone.
bool TLineTranslator::LabelOrDirective(size_t k)
{
    const std::string name = Renamed(line_.Tokens[k].Text);
    const TToken* next = At(k + 1);
    if (next != nullptr && next->Class == icEqu) {
        const std::string comment = line_.Comment.empty() ? "" : AsmIndent + line_.Comment;
        GenLine((name + AsmIndent + "EQU " + Operands(k + 2) + comment).substr(0, IncludeOutputLimit));
        return true;
    }
    const bool colon = next != nullptr && next->Text == ":";
    if (!colon && (k > 0 || line_.Indented)) {
        if (k == 0)
            CopyRaw();
        else
            GenLine((AsmIndent + Operands(k) + line_.Comment).substr(0, IncludeOutputLimit));
        return true;
    }
    GenLabel(IncLabelPrefix + name);
    // Code can reach a label from any jump, and the bank on arrival is not tracked, so the bank is
    // forgotten.
    GenForgetBank();
    const size_t rest = k + (colon ? 2 : 1);
    if (rest < line_.Tokens.size())
        return Statement(rest);
    WriteCommentOnly();
    return true;
}

// "#DEFINE NAME value" writes nothing and records NAME → value (renamed and rebuilt) for later
// renaming. Any other "#" line is copied unchanged, and a define with no value is dropped.
void TLineTranslator::Define(size_t k)
{
    const TToken* word = At(k + 1);
    const TToken* name = At(k + 2);
    if (word == nullptr || word->Class != icDefine || name == nullptr || name->Class != icIdent) {
        CopyRaw();
        return;
    }
    const std::string value = Operands(k + 3);
    if (!value.empty())
        IncAddSymbol(name->Text, value);
}

// The access-bank suffix fits only where the operands leave its place free:
// an instruction written without its destination would take it for one.
bool SuffixFits(const std::string& mnemonic, const std::string& operands)
{
    if (AccessSuffixText.empty())
        return false;
    const size_t commas = static_cast<size_t>(std::count(operands.begin(), operands.end(), ','));
    return commas == (HasNoDestination(mnemonic) ? 0u : 1u);
}

void TLineTranslator::FileInstruction(size_t k)
{
    const std::string& mnemonic = line_.Tokens[k].Text;
    const std::string operands = Operands(k + 1);
    const bool skip = IsIncSkip(mnemonic);
    const TToken* reg = At(k + 1);
    // The guard opens before the bank selection, so that selection counts as part of the skip
    // chain. Anything written later before the skip goes in front of both.
    if (skip)
        NoteSkipStart();
    // A register given as a number, as in "CLRF 32", gets no bank selection. The suffix state is
    // cleared so a suffix left from the previous instruction is not appended.
    if (reg != nullptr && reg->Class == icIdent) {
        GenBankSelect(operands);
    } else {
        AccessSuffixText.clear();
        AccessSuffix = 0;
    }
    const std::string suffix = SuffixFits(mnemonic, operands) ? AccessSuffixText : "";
    Emit(mnemonic + " " + operands + suffix, static_cast<int32_t>(line_.Tokens[k].Words), skip);
    // Writing these registers switches the bank behind the emitter's back.
    const std::string name = operands.substr(0, operands.find(','));
    if (name == "STATUS" || name == "BSR" || (Core12Bit && name == "FSR"))
        GenForgetBank();
}

// There are three cases. CALL or GOTO to a lone label goes through GenCall or GenGoto, which
// select the page and count the words (the table gives them 0). A target starting with "$" goes
// through GenGoto as text. Any other target is written unchanged after a page selection for its
// number, or for the current address when it is no number.
void TLineTranslator::Jump(size_t k)
{
    const TToken& jump = line_.Tokens[k];
    const TToken* target = At(k + 1);
    const bool callOrGoto = jump.Text == "CALL" || jump.Text == "GOTO";
    const bool label = target != nullptr && target->Class == icIdent;
    if (callOrGoto && label && At(k + 2) == nullptr) {
        WriteCommentOnly();
        const std::string name = IncLabelPrefix + Renamed(target->Text);
        if (jump.Text == "CALL")
            GenCall(name);
        else
            GenGoto(name);
        GenForgetBank();
        return;
    }
    if (callOrGoto && target != nullptr && target->Text == "$") {
        WriteCommentOnly();
        GenGoto(Operands(k + 1).substr(0, IncludeOutputLimit / 2));
        return;
    }
    if (callOrGoto) {
        const int32_t address = target != nullptr && target->Class == icNumber
            ? static_cast<int32_t>(target->Value & 0x1FFFFF) : ProgramCounter;
        GenPageSelect(address);
        // Read before Emit, because writing the jump closes the guard.
        const bool guarded = SkipGuardActive();
        const int32_t own = ProgramCounter;
        Emit(jump.Text + " " + Operands(k + 1), Core16Bit ? 2 : 1);
        // An address the emitter knows no label of: where it leads, any page
        // can follow.
        NoteJumpPage("");
        if (jump.Text == "CALL") {
            GenForgetBank();
            // The page bits were set for the call's target, so the current page is selected again
            // for the code after it.
            GenPageSelect(ProgramCounter);
        } else if (!guarded) {
            // Under a skip the GOTO may be passed over, and code runs on with the bits the
            // selection left, so the tracked page stays as it is.
            GenUpdatePage(own);
        }
        return;
    }
    // Branches reach labels of this file, which carry the prefix.
    std::string operands = Operands(k + 1);
    // BANKISEL's operand is a data name rather than a code label, so it keeps its name without the
    // prefix.
    if (label && jump.Text != "BANKISEL")
        operands = IncLabelPrefix + operands;
    Emit(jump.Text + " " + operands, static_cast<int32_t>(jump.Words));
    if (jump.Text == "RCALL")
        GenForgetBank();
}

// DT and DATA take one word per value, DT one per character of a string;
// DE fills EEPROM and takes none.
void TLineTranslator::Data(size_t k)
{
    const TToken& directive = line_.Tokens[k];
    const std::string text = directive.Text + " " + Operands(k + 1);
    if (directive.Class == icDe) {
        // DE is written as a plain line, so the program counter does not move.
        GenLine(AsmIndent + text.substr(0, IncludeOutputLimit - AsmIndent.size()));
        return;
    }
    int32_t words = 0;
    bool valueOpen = false;
    for (size_t j = k + 1; j < line_.Tokens.size(); ++j) {
        const TToken& token = line_.Tokens[j];
        const bool string = token.Text.size() >= 2 && token.Text.front() == '"';
        if (token.Class == icComma) {
            valueOpen = false;
        } else if (string && directive.Class == icDt) {
            words += static_cast<int32_t>(token.Text.size()) - (token.Text.back() == '"' ? 2 : 1);
            valueOpen = true;
        } else if (!valueOpen) {
            ++words;
            valueOpen = true;
        }
    }
    Emit(text, words);
}

// BANKSEL writes nothing itself; the bank is forgotten either way, and a parameter is reported as
// an error.
void TLineTranslator::Banksel(size_t k)
{
    GenForgetBank();
    if (const TToken* parameter = At(k + 1))
        ShowError(BankselParameterMessage, mkError, CurrentObjName + fileName_, Renamed(parameter->Text));
}

// Carriage returns are gone and line feeds split the lines before this check, so any other control
// character except tab and form feed marks the file as binary. Bytes of 0x80 and above pass and
// are converted from CP1252 later.
bool IsBinary(std::string_view line)
{
    for (const char c : line)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\f')
            return true;
    return false;
}

} // namespace

// Both names are cut to 64 characters and compared exactly. The first entry for a name wins, and
// later ones are ignored without notice.
void IncAddSymbol(const std::string& oldName, const std::string& newName)
{
    const std::string name = oldName.substr(0, SymbolLimit);
    for (const TIncRename& rename : IncRenameList)
        if (rename.OldName == name)
            return;
    IncRenameList.push_back({name, newName.substr(0, SymbolLimit)});
}

// Lines are cut to IncludeLineLimit bytes before the CP1252 conversion. The first binary line
// stops the whole file, and its 1-based number is reported. A final line feed adds no empty line,
// because the loop ends when start reaches the end.
void TranslateIncludeText(std::string_view text, const std::string& fileName)
{
    size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view raw = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        raw = raw.substr(0, IncludeLineLimit);
        if (IsBinary(raw)) {
            ShowError(IncludeSyntaxMessage, mkError, CurrentObjName + fileName,
                      "line " + std::to_string(lineNumber) + ": binary data");
            return;
        }
        const TSourceLine line = ScanLine(Cp1252ToUtf8(raw));
        if (!TLineTranslator(line, fileName).Translate())
            return;
    }
}

// False only when the file is not a regular file or cannot be opened or read. An oversized file is
// reported and still returns true.
bool TranslateIncludeFile(const std::string& fileName)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(fileName, error))
        return false;
    std::ifstream file(fileName, std::ios::binary);
    if (!file)
        return false;
    // The size is checked on the bytes read as well: the file may grow meanwhile.
    const uintmax_t size = std::filesystem::file_size(fileName, error);
    // One byte more than the limit is requested, or limit + 1 when the size is unknown, so a file
    // over the limit fills the buffer past it. A shorter read sets only eof and fail, not bad, and
    // gcount gives the real length.
    std::string text(error ? IncludeFileLimit + 1 : std::min<uintmax_t>(size, IncludeFileLimit) + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (file.bad())
        return false;
    text.resize(static_cast<size_t>(file.gcount()));
    if (text.size() > IncludeFileLimit) {
        ShowError(IncludeSyntaxMessage, mkError, CurrentObjName + fileName,
                  "larger than " + std::to_string(IncludeFileLimit >> 20) + " MB");
        return true;
    }
    TranslateIncludeText(text, fileName);
    return true;
}
