/*
 * Loads a settings file into preamble lines and sections of key lines and raw lines, answers every
 * read from that copy in memory, and records each write and deletion as a TChange besides applying
 * it. IniFlushAndFree then takes a lock file, reads the file again, replays the recorded changes
 * onto it in their order, renders the result and writes it whole. current_ is state shared by the
 * lookups: IniFindSection and FindKeyLine set it, and IniFindKey, SetValue and RemoveKey work on
 * the section it names. Parse only appends, so Free must come before each parse.
 */
#include "model/InfFiles.h"

#include "model/Cp1252.h"
#include "model/RecordStream.h"
#include "model/Utils.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A settings file is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t maxFileSize = 16 * 1024 * 1024;

// Only 'a' to 'z' change, so bytes of UTF-8 sequences and accented letters are compared and
// written as they are.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Upper(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), AsciiUpper);
    return result;
}

// Sizes are compared first, so "Port" and "PORT" match while "Port " and "Port" do not; callers
// trim before comparing.
bool SameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

// Only blanks and tabs are cut. For "  a b\t", first is 2 and the last kept index is 4, giving "a
// b"; a line of blanks alone gives an empty view.
std::string_view Trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Each CR and each LF becomes one blank, so the length stays: "a\r\nb" gives "a  b".
std::string OneLine(std::string_view text)
{
    std::string result(text);
    std::replace_if(result.begin(), result.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return result;
}

[[noreturn]] void ThrowDamaged(const std::string& fileName)
{
    throw EInfFileError("The file \"" + fileName + "\" is damaged!");
}

// A missing file reads as empty, while anything else that keeps it from being read throws. On
// failure file_size returns the largest uintmax_t, which already exceeds the limit, so a failed
// size query throws either way.
std::string ReadFileBytes(const std::string& fileName)
{
    std::error_code ec;
    const fs::file_status status = fs::status(fileName, ec);
    if (status.type() == fs::file_type::not_found)
        return {};
    if (ec || status.type() != fs::file_type::regular || fs::file_size(fileName, ec) > maxFileSize || ec)
        ThrowDamaged(fileName);
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        ThrowDamaged(fileName);
    // Reaching the end sets eof and fail, which are expected here; only bad marks a read error.
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    if (in.bad())
        ThrowDamaged(fileName);
    return bytes;
}

// Two running programs rewrite the file in turn, never at once: an exclusive
// lock on a file beside it is held from reading the file again to renaming
// the new one over it. The lock file stays, so every program locks the same file.
class TRewriteLock {
public:
    // The lock file is created with owner-only access, and a symbolic link in its place is
    // refused. flock waits until no other program holds the lock, and a wait cut short by a signal
    // is started again.
    explicit TRewriteLock(const std::string& fileName)
        : fd_(::open((fileName + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600))
    {
        if (fd_ < 0)
            throw EInfFileError("The file \"" + fileName + "\" could not be written!");
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    // Closing the descriptor releases the lock, so it is held exactly as long as the object lives.
    ~TRewriteLock() { ::close(fd_); }
    // Copying is refused so the descriptor is closed only once.
    TRewriteLock(const TRewriteLock&) = delete;
    TRewriteLock& operator=(const TRewriteLock&) = delete;

private:
    int fd_;
};

} // namespace

void TInfFile::IniLoad(const std::string& fileName)
{
    Free();
    // A file that could not be read is never written over.
    Parse(ReadText(fileName));
    // The name is kept only after a successful read, and IniFlushAndFree writes nothing while the
    // name is empty.
    fileName_ = fileName;
}

// A leading UTF-8 byte order mark is dropped. The encoding is judged for the whole text at once,
// so one invalid byte anywhere makes the entire file read as Windows-1252.
std::string TInfFile::ReadText(const std::string& fileName)
{
    std::string text = ReadFileBytes(fileName);
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    if (!IsValidUtf8(text))
        text = Cp1252ToUtf8(text);
    return text;
}

// Blank lines are dropped, so they do not survive a rewrite. A header takes the text between '['
// and the first ']': "[ Main ]x" gives "Main", and anything after ']' is lost, while a header
// without ']' takes the rest of the line. A repeated header starts a second section, and lookups
// only ever find the first.
void TInfFile::Parse(std::string_view text)
{
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line with no LF consumes the rest of the text and ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        while (line.ends_with('\r'))
            line.remove_suffix(1);
        const std::string_view trimmed = Trim(line);
        if (trimmed.empty())
            continue;
        if (trimmed.front() == '[') {
            const size_t close = trimmed.find(']');
            sections_.push_back({std::string(Trim(trimmed.substr(1, close == std::string_view::npos ? close : close - 1))), {}});
            continue;
        }
        if (sections_.empty()) {
            preamble_.emplace_back(line);
            continue;
        }
        // The key is trimmed, but the value is everything after the first '=' as it stands: "Port
        // = 3 " gives key "Port" and value " 3 ". Preamble and raw lines keep their untrimmed
        // text.
        const size_t equals = line.find('=');
        if (trimmed.front() == ';' || equals == std::string_view::npos)
            sections_.back().Lines.push_back({{}, std::string(line), true});
        else
            sections_.back().Lines.push_back({std::string(Trim(line.substr(0, equals))), std::string(line.substr(equals + 1)), false});
    }
}

// A blank line is put before each header unless nothing has been written yet, and all lines end in
// LF. Sections A holding x=1 and B holding nothing give "[A]\nX=1\n\n[B]\n".
std::string TInfFile::Render() const
{
    std::string text;
    for (const std::string& line : preamble_)
        text += line + '\n';
    for (const TSection& section : sections_) {
        if (!text.empty())
            text += '\n';
        text += "[" + Upper(section.Name) + "]\n";
        for (const TLine& line : section.Lines)
            text += line.Raw ? line.Value + '\n' : Upper(line.Key) + "=" + line.Value + '\n';
    }
    return text;
}

// Replay calls SetValue and RemoveKey directly, not the public writers, so it records no new
// changes.
void TInfFile::IniFlushAndFree()
{
    if (!dirty_ || fileName_.empty()) {
        Free();
        return;
    }
    // Name and changes are taken out before Free, which would otherwise clear them.
    const std::string fileName = fileName_;
    const std::vector<TChange> changes = std::move(changes_);
    Free();
    const fs::path target = fileName;
    // Folder creation errors are ignored here; a folder that is still missing makes opening the
    // lock file or writing fail, and that throws.
    std::error_code ignored;
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), ignored);
    // What another running program wrote since this file was read stays:
    // only this object's own changes go onto the file as it is now.
    TRewriteLock lock(fileName);
    // If the file has become unreadable, this throws with the object already freed, and nothing is
    // written.
    Parse(ReadText(fileName));
    for (const TChange& change : changes) {
        if (!change.Key)
            RemoveSections(change.Section);
        else if (change.Value)
            SetValue(change.Section, *change.Key, *change.Value);
        else
            RemoveKey(change.Section, *change.Key);
    }
    const std::string text = Render();
    // The object is empty before the write, so it holds nothing afterwards whether or not the
    // write succeeds. The lock is released only when this function leaves, after the rename.
    Free();
    try {
        WriteFileAtomic(fileName, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    } catch (const PrjIOError&) {
        throw EInfFileError("The file \"" + fileName + "\" could not be written!");
    }
}

void TInfFile::Free()
{
    fileName_.clear();
    dirty_ = false;
    changes_.clear();
    preamble_.clear();
    sections_.clear();
    // With no current section, IniFindKey finds nothing until IniFindSection succeeds again.
    current_ = -1;
}

bool TInfFile::IniFindSection(std::string_view name)
{
    const std::string_view wanted = Trim(name);
    for (size_t i = 0; i < sections_.size(); ++i) {
        if (SameText(sections_[i].Name, wanted)) {
            current_ = static_cast<int>(i);
            return true;
        }
    }
    // A failed search also clears the previously current section.
    current_ = -1;
    return false;
}

bool TInfFile::IniFindKey(std::string_view key, std::string& value)
{
    if (current_ < 0)
        return false;
    const std::string_view wanted = Trim(key);
    for (const TLine& line : sections_[static_cast<size_t>(current_)].Lines) {
        if (!line.Raw && SameText(line.Key, wanted)) {
            // On a miss, value is left unchanged.
            value = line.Value;
            return true;
        }
    }
    return false;
}

// This sets current_ as a side effect; SetValue and RemoveKey depend on it. The returned pointer
// is valid only until that section's Lines change.
TInfFile::TLine* TInfFile::FindKeyLine(std::string_view section, std::string_view key)
{
    if (!IniFindSection(section))
        return nullptr;
    const std::string_view wanted = Trim(key);
    for (TLine& line : sections_[static_cast<size_t>(current_)].Lines)
        if (!line.Raw && SameText(line.Key, wanted))
            return &line;
    return nullptr;
}

std::string TInfFile::IniReadString(std::string_view section, std::string_view key, const std::string& def)
{
    const TLine* line = FindKeyLine(section, key);
    return line ? line->Value : def;
}

int TInfFile::IniReadInteger(std::string_view section, std::string_view key, int def)
{
    const TLine* line = FindKeyLine(section, key);
    return line ? StrToIntDef(line->Value, def) : def;
}

// The value is trimmed before comparing: " 0 " reads as false, and "00" or "no" read as true.
bool TInfFile::IniReadBool(std::string_view section, std::string_view key, bool def)
{
    const TLine* line = FindKeyLine(section, key);
    if (!line || Trim(line->Value).empty())
        return def;
    return Trim(line->Value) != "0";
}

bool TInfFile::IniKeyExists(std::string_view section, std::string_view key) { return FindKeyLine(section, key) != nullptr; }

void TInfFile::IniWriteString(std::string_view section, std::string_view key, std::string_view value)
{
    // The change is applied in memory as well, so later reads through this object see it before
    // any flush.
    dirty_ = true;
    changes_.push_back({std::string(section), std::string(key), std::string(value)});
    SetValue(section, key, value);
}

void TInfFile::SetValue(std::string_view section, std::string_view key, std::string_view value)
{
    if (TLine* line = FindKeyLine(section, key)) {
        line->Value = OneLine(value);
        return;
    }
    // current_ is -1 here only when FindKeyLine found no section. If the section was found but not
    // the key, current_ names it, and the key is appended to that first section of the name.
    if (current_ < 0) {
        sections_.push_back({OneLine(Trim(section)), {}});
        current_ = static_cast<int>(sections_.size() - 1);
    }
    sections_[static_cast<size_t>(current_)].Lines.push_back({OneLine(Trim(key)), OneLine(value), false});
}

void TInfFile::IniWriteInteger(std::string_view section, std::string_view key, int value)
{
    IniWriteString(section, key, std::to_string(value));
}

void TInfFile::IniWriteBool(std::string_view section, std::string_view key, bool value)
{
    // "1" and "0" read back through IniReadBool as true and false.
    IniWriteString(section, key, value ? "1" : "0");
}

bool TInfFile::IniDeleteKey(std::string_view section, std::string_view key)
{
    // The deletion is recorded even when the key is absent here, so a flush still removes the key
    // if another program has added it. dirty_ stays false in that case, though, so this deletion
    // alone causes no rewrite.
    changes_.push_back({std::string(section), std::string(key), std::nullopt});
    if (!RemoveKey(section, key))
        return false;
    dirty_ = true;
    return true;
}

bool TInfFile::RemoveKey(std::string_view section, std::string_view key)
{
    const TLine* found = FindKeyLine(section, key);
    if (!found)
        return false;
    // found points into this section's Lines, and its distance from data() is the index to erase.
    auto& lines = sections_[static_cast<size_t>(current_)].Lines;
    lines.erase(lines.begin() + (found - lines.data()));
    return true;
}
