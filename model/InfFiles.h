#pragma once
// The settings file engine: an INI-style text file held in memory while it is
// read and changed, and rewritten whole when something was written.
// Sections and keys compare case-insensitively and are written upper-cased;
// comments, lines without "=" and lines before the first section survive a
// rewrite as they were. Lines may end in CR LF or LF; the file is read as
// UTF-8, or as Windows-1252 when it is not valid UTF-8, and written as UTF-8.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The settings file could not be read ("The file "<name>" is damaged!") or written.
class EInfFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TInfFile {
public:
    // Reads the whole file; a missing file gives an empty one. Throws
    // EInfFileError when the file exists but cannot be read; that file is
    // then never written over by this object.
    void IniLoad(const std::string& fileName);
    // When something was written: rewrites the file (through a temporary file
    // renamed over it, creating its folder). Another running program may have
    // rewritten the file since it was loaded: under a lock the file is read
    // again and only this object's writes and deletions are applied to it, so
    // no program loses another's keys. Then forgets everything. Throws
    // EInfFileError when the file cannot be read again or written.
    void IniFlushAndFree();

    // Makes the section current; result: found.
    bool IniFindSection(std::string_view name);
    // Searches the current section; result: found.
    bool IniFindKey(std::string_view key, std::string& value);

    // The value, or def when the section or key is missing.
    std::string IniReadString(std::string_view section, std::string_view key, const std::string& def);
    // The value as integer; def when missing or not a valid number.
    int IniReadInteger(std::string_view section, std::string_view key, int def);
    // False for "0", true for any other value; def when missing or empty.
    bool IniReadBool(std::string_view section, std::string_view key, bool def);
    bool IniKeyExists(std::string_view section, std::string_view key);
    // The keys of the first section of that name, each once, in file order.
    std::vector<std::string> IniReadSectionKeys(std::string_view section);

    // Sets the value; a missing section is appended at the end of the file,
    // a missing key at the end of its section. Line breaks in the value
    // become blanks so the file keeps its line structure.
    void IniWriteString(std::string_view section, std::string_view key, std::string_view value);
    void IniWriteInteger(std::string_view section, std::string_view key, int value);
    void IniWriteBool(std::string_view section, std::string_view key, bool value);
    // Removes the key; result: it was there.
    bool IniDeleteKey(std::string_view section, std::string_view key);
    // Removes every section of that name with all its lines; result: one was there.
    bool IniEraseSection(std::string_view section);

private:
    // One line inside a section: a key with its value, or a line kept as read.
    struct TLine {
        std::string Key;
        std::string Value; // the whole line when Raw
        bool Raw = false;
    };
    struct TSection {
        std::string Name; // without brackets
        std::vector<TLine> Lines;
    };

    // A write (Value set), a deletion of a key, or of a whole section (no
    // Key), replayed onto the file when it is rewritten.
    struct TChange {
        std::string Section;
        std::optional<std::string> Key;
        std::optional<std::string> Value;
    };

    static std::string ReadText(const std::string& fileName);
    void Parse(std::string_view text);
    void SetValue(std::string_view section, std::string_view key, std::string_view value);
    bool RemoveKey(std::string_view section, std::string_view key);
    bool RemoveSections(std::string_view section);
    std::string Render() const;
    TLine* FindKeyLine(std::string_view section, std::string_view key);
    void Free();

    std::string fileName_;
    bool dirty_ = false;
    std::vector<std::string> preamble_; // lines before the first section
    std::vector<TSection> sections_;
    int current_ = -1; // index into sections_, -1 for none
    std::vector<TChange> changes_;
};
