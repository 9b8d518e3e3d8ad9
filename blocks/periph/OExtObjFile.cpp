/*
 * Parses an external-object file into TExtObjContent, one line at a time. ParseExtObjText splits
 * the text into lines and feeds each one to TReader, which tracks the current marked section and
 * whether the next line names a routine. Declarations in the variables section go through
 * ParseDeclaration, which builds on Trim, Argument and Decimal. The lines are read into a local
 * content that is moved out only when every line passes, so a bad line leaves the caller's content
 * as it was. IsStorableExtVar holds the bounds the project loader also checks.
 */
#include "blocks/periph/OExtObjFile.h"

#include "model/Cp1252.h"
#include "model/RecordStream.h"

#include <cctype>
#include <limits>
#include <optional>

namespace {

enum class TSection { None, Info, Subroutine, Main, Variables };

constexpr size_t MaxNameLength = 64;

// Only spaces and tabs are trimmed; an all-blank line gives an empty view.
std::string_view Trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// A whole decimal number (an optional "-") within limit in magnitude.
std::optional<int32_t> Decimal(std::string_view text, int64_t limit)
{
    text = Trim(text);
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    // Ten digits fit in the 64-bit sum without overflow, so the limit test sees the true value;
    // "-", "" and "12a" give nothing, and " -12 " gives -12.
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > limit)
        return std::nullopt;
    return static_cast<int32_t>(negative ? -value : value);
}

// The text after keyword up to the next ";" (or the end); nothing without the keyword.
std::optional<std::string_view> Argument(std::string_view declaration, std::string_view keyword)
{
    // The keyword is matched anywhere in the text, not as a whole word.
    const size_t at = declaration.find(keyword);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = declaration.substr(at + keyword.size());
    // ": INT8 ABSOLUTE BUF+2;" with "ABSOLUTE" gives " BUF+2"; without a ";" the rest of the line
    // is taken.
    return rest.substr(0, rest.find(';'));
}

// One declaration: "; NAME : TYPE [PUBLIC] [ABSOLUTE a];" and "; NAME : CONST n;".
bool ParseDeclaration(std::string_view line, TExtVar& var)
{
    const size_t colon = line.find(':');
    // Only lines holding ":" reach this point; fewer than three characters before the colon leave
    // no room for a name.
    if (colon < 3)
        return false;
    // The name runs from after the leading "; " to the character before the colon: in "; COUNT :
    // INT8;" the colon is at 8, so substr(2, 5) gives "COUNT".
    const std::string_view name = Trim(line.substr(2, colon - 3));
    if (name.empty() || name.size() > MaxNameLength)
        return false;
    var = TExtVar{};
    var.Name = Cp1252ToUtf8(name);
    const std::string_view rest = line.substr(colon);
    // A CONST declaration ends here, and any size, PUBLIC or ABSOLUTE words in it are ignored.
    if (const auto value = Argument(rest, "CONST")) {
        const auto number = Decimal(*value, std::numeric_limits<int32_t>::max());
        if (!number)
            return false;
        var.Kind = evConstant;
        var.SizeOrValue = *number;
        return true;
    }
    static constexpr std::string_view sizeNames[] = {"BOOLEAN", "INT8", "INT16", "INT24", "INT32"};
    // When several size words appear, the last in this order wins; with none the size stays -1.
    // Codes 1..4 equal byte counts, so INT16 is 2.
    for (int32_t size = 0; size < 5; ++size)
        if (Contains(rest, sizeNames[size]))
            var.SizeOrValue = size;
    if (const auto count = Argument(rest, "ARRAY")) {
        // An ARRAY byte count replaces any size word; 0 or more than 65535 fails.
        const auto bytes = Decimal(*count, ExtObjMaxAddress);
        if (!bytes || *bytes < 1)
            return false;
        var.SizeOrValue = *bytes;
    }
    var.Public = Contains(rest, "PUBLIC") ? 1 : 0;
    if (const auto where = Argument(rest, "ABSOLUTE")) {
        var.Kind = evAbsolute;
        const std::string_view target = Trim(*where);
        const size_t plus = target.find('+');
        // The whole target is tried as a decimal first, so "32" is an address while "BUF+2" goes
        // to the base form; "0x20" fails both.
        if (const auto address = Decimal(target, ExtObjMaxAddress)) {
            if (*address < 0)
                return false;
            var.Address = *address;
        } else {
            var.Address = -1; // looked up from the base at build time
            const std::string_view base = Trim(target.substr(0, plus));
            if (base.empty() || base.size() > MaxNameLength || !(std::isalpha(static_cast<unsigned char>(base[0])) || base[0] == '_'))
                return false;
            var.Base = Cp1252ToUtf8(base);
            if (plus != std::string_view::npos) {
                // A negative offset passes Decimal but is then refused by IsStorableExtVar.
                const auto offset = Decimal(target.substr(plus + 1), ExtObjMaxAddress);
                if (!offset)
                    return false;
                var.Offset = *offset;
            }
        }
    }
    return IsStorableExtVar(var);
}

class TReader {
public:
    explicit TReader(TExtObjContent& content) : content_(content) {}

    bool Line(std::string_view line);

private:
    bool Add(std::vector<std::string>& list, std::string_view line)
    {
        // The cap matches the bound ReadList applies when a project is loaded.
        if (list.size() >= ExtObjMaxLines)
            return false;
        list.push_back(Cp1252ToUtf8(line));
        return true;
    }
    bool NameLine(std::string_view line);

    TExtObjContent& content_;
    TSection section_ = TSection::None;
    bool nameLineNext_ = false;
};

bool TReader::NameLine(std::string_view line)
{
    // Cut like every stored line, so the project keeps the call as read.
    const std::string call = ("\tCALL " + std::string(Trim(line))).substr(0, ExtObjLineLimit);
    // INIT routines get a call in Init and "_INTERRUPT" routines a call in Interrupt; in both
    // cases, as for plain routines, the name line itself goes into Subroutines.
    if (line.starts_with("INIT")) {
        if (!Add(content_.Init, call))
            return false;
    } else if (Contains(line, "_INTERRUPT")) {
        if (!Add(content_.Interrupt, call))
            return false;
    } else if (Contains(line, "__MAIN")) {
        // A "__MAIN" name line is not stored; the lines after it become main-loop code.
        section_ = TSection::Main;
        return true;
    }
    return Add(content_.Subroutines, line);
}

bool TReader::Line(std::string_view line)
{
    // The line after ";#SUB" is taken as the routine name even if it holds a marker.
    if (nameLineNext_) {
        nameLineNext_ = false;
        return NameLine(line);
    }
    // Markers match anywhere in a line and are not stored.
    if (Contains(line, ";#INFO_BEGIN")) {
        section_ = TSection::Info;
        return true;
    }
    if (Contains(line, ";#INFO_END")) {
        section_ = TSection::None;
        return true;
    }
    if (Contains(line, ";#SUB")) {
        section_ = TSection::Subroutine;
        nameLineNext_ = true;
        return true;
    }
    if (Contains(line, ";#VARS")) {
        section_ = TSection::Variables;
        return true;
    }
    switch (section_) {
    case TSection::Info: return Add(content_.Info, line);
    case TSection::Subroutine: return Add(content_.Subroutines, line);
    case TSection::Main: return Add(content_.Main, line);
    case TSection::Variables: {
        // Lines without ":", such as blank or comment lines, are skipped here.
        if (!Contains(line, ":"))
            return true;
        TExtVar var;
        // A damaged declaration or a variable beyond ExtObjMaxVars stops the whole parse.
        if (!ParseDeclaration(line, var) || content_.Vars.size() >= ExtObjMaxVars)
            return false;
        content_.Vars.push_back(std::move(var));
        return true;
    }
    // Lines before the first marker or after ";#INFO_END" are dropped.
    case TSection::None: return true;
    }
    return true;
}

} // namespace

bool IsExtInputName(const std::string& name) { return name.starts_with("INP_"); }
bool IsExtOutputName(const std::string& name) { return name.starts_with("OUTP_"); }

bool IsExtPinVar(const TExtVar& var)
{
    return var.Kind != evConstant && (IsExtInputName(var.Name) || IsExtOutputName(var.Name)) && var.SizeOrValue >= 0
           && var.SizeOrValue <= 4;
}

bool IsStorableExtVar(const TExtVar& var)
{
    if (var.Kind < evConstant || var.Kind > evAbsolute)
        return false;
    // A constant may hold any value.
    if (var.Kind == evConstant)
        return true;
    // A pin needs a bit or byte size.
    if ((IsExtInputName(var.Name) || IsExtOutputName(var.Name)) && !IsExtPinVar(var))
        return false;
    const auto within = [](int32_t value, int32_t low) { return value >= low && value <= ExtObjMaxAddress; };
    // The size may be -1 (undeclared) and the address -1 (taken from the base), while the offset
    // must be 0 or more; all three are capped at 65535.
    return within(var.SizeOrValue, ExtSizeUnknown) && within(var.Address, -1) && within(var.Offset, 0);
}

bool ParseExtObjText(std::string_view text, TExtObjContent& content, std::string& fault)
{
    if (text.size() > ExtObjFileLimit) {
        fault = "file too large";
        return false;
    }
    TExtObjContent read;
    TReader reader(read);
    for (size_t number = 1; !text.empty(); ++number) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without "\n" is still read, and a trailing "\n" adds no empty line.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::string where = "line " + std::to_string(number);
        // The NUL test covers the whole line, before it is cut to ExtObjLineLimit characters.
        if (line.find('\0') != std::string_view::npos) {
            fault = where + ": binary data";
            return false;
        }
        line = line.substr(0, ExtObjLineLimit);
        if (!reader.Line(line)) {
            fault = where + ": " + Cp1252ToUtf8(line);
            return false;
        }
    }
    content = std::move(read);
    return true;
}

bool ReadExtObjFile(const std::string& path, TExtObjContent& content, std::string& fault)
{
    std::vector<uint8_t> bytes;
    try {
        bytes = ReadWholeFile(path, ExtObjFileLimit);
    } catch (const PrjIOError&) {
        // A read failure is reported as the path alone.
        fault = path;
        return false;
    }
    return ParseExtObjText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), content,
                           fault);
}
