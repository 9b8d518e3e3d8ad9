/*
 * Wraps the I2C/SPI device file. TDeviceFile keeps one loaded TInfFile and a readable flag: Open
 * sets the flag, and Commit, which flushes each write and reloads the file, can clear it. Once the
 * flag is false, reads give defaults and writes are dropped. ReadDeviceFunction and
 * ReadDeviceNames read the file named by DeviceIniPath afresh on each call. SplitCommands and
 * JoinCommands convert a function's stored text to editor lines and back.
 */
#include "model/DeviceFile.h"

#include "model/DFehler.h"
#include "model/Paths.h"
#include "model/RecordStream.h"

#include <cctype>
#include <filesystem>
#include <span>

namespace {

std::string Upper(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

bool IsSectionKey(std::string_view key)
{
    const std::string upper = Upper(key);
    return upper == "CC" || upper == "COMMENT";
}

// Carriage return and line feed are refused too, since either would split the stored line.
bool BreaksIniLine(std::string_view name) { return name.find_first_of("]=\r\n") != std::string_view::npos; }

} // namespace

std::string DeviceSuffix(int kind) { return kind == bkSPI ? "_SPI" : "_I2C"; }

std::string DeviceListSection(int kind) { return kind == bkSPI ? "SPIDevices" : "I2CDevices"; }

bool IsStorableFunctionName(std::string_view name)
{
    return !name.empty() && !IsSectionKey(name) && !BreaksIniLine(name);
}

bool IsStorableDeviceName(std::string_view name) { return !name.empty() && !BreaksIniLine(name); }

std::vector<std::string> SplitCommands(std::string_view stored)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < stored.size(); ++i) {
        const char c = stored[i];
        // A parenthesised group is copied whole, commas and all, up to its ")"; without one, the
        // rest of the text joins the current line. "START,WRITE(CC,BADR,WR),STOP" gives "START",
        // "WRITE(CC,BADR,WR)" and "STOP".
        if (c == '(') {
            const size_t close = stored.find(')', i);
            const size_t end = close == std::string_view::npos ? stored.size() : close + 1;
            line.append(stored.substr(i, end - i));
            i = end - 1;
        } else if (c == ',') {
            // Empty pieces, as from ",," or a leading ",", are dropped.
            if (!line.empty())
                lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

std::string JoinCommands(const std::vector<std::string>& lines)
{
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Empty lines are skipped: {"START", "", "STOP"} gives "START,STOP".
        if (lines[i].empty())
            continue;
        if (i > 0)
            joined += ',';
        joined += lines[i];
    }
    return joined;
}

bool TDeviceFile::Open(const std::string& path)
{
    // The path is kept even when loading fails, so Commit and the damaged file message can name
    // it.
    path_ = path;
    try {
        ini_.IniLoad(path);
        readable_ = true;
    } catch (const EInfFileError&) {
        readable_ = false;
        ShowError(DamagedDeviceFileMessage, mkError, path);
    }
    return readable_;
}

std::string TDeviceFile::Read(std::string_view section, std::string_view key)
{
    return readable_ ? ini_.IniReadString(section, key, "") : std::string();
}

int TDeviceFile::ReadInteger(std::string_view section, std::string_view key, int def)
{
    return readable_ ? ini_.IniReadInteger(section, key, def) : def;
}

void TDeviceFile::Write(std::string_view section, std::string_view key, std::string_view value)
{
    if (!readable_)
        return;
    ini_.IniWriteString(section, key, value);
    Commit();
}

void TDeviceFile::WriteInteger(std::string_view section, std::string_view key, int value)
{
    Write(section, key, std::to_string(value));
}

void TDeviceFile::DeleteKey(std::string_view section, std::string_view key)
{
    // Commit runs only when IniDeleteKey or IniEraseSection returns true.
    if (readable_ && ini_.IniDeleteKey(section, key))
        Commit();
}

void TDeviceFile::EraseSection(std::string_view section)
{
    if (readable_ && ini_.IniEraseSection(section))
        Commit();
}

void TDeviceFile::Commit()
{
    try {
        // Reloading after the flush makes ini_ show what the file now holds; if either step
        // throws, the object turns unreadable and stops writing.
        ini_.IniFlushAndFree();
        ini_.IniLoad(path_);
    } catch (const EInfFileError&) {
        readable_ = false;
        ShowError(5, mkError, path_);
    }
}

std::vector<std::string> TDeviceFile::Devices(int kind)
{
    std::vector<std::string> devices;
    const std::string list = DeviceListSection(kind);
    const std::string suffix = DeviceSuffix(kind);
    // Count is read as text first. A missing Count gives no devices and no message, while a
    // present one whose integer, -1 by default, lies outside 0..DeviceListLimit gives the damaged
    // file message.
    const std::string countText = Read(list, "Count");
    if (countText.empty())
        return devices;
    const int count = ReadInteger(list, "Count", -1);
    if (count < 0 || count > DeviceListLimit) {
        ShowError(DamagedDeviceFileMessage, mkError, path_, list + " Count=" + countText);
        return devices;
    }
    for (int i = 0; i < count; ++i) {
        const std::string entry = Read(list, "Device" + std::to_string(i));
        // The tail is compared upper-cased, so "Device0=24c02_i2c" yields "24c02". An entry no
        // longer than the suffix, or a missing one read as "", is skipped.
        if (entry.size() > suffix.size() && Upper(entry.substr(entry.size() - suffix.size())) == suffix)
            devices.push_back(entry.substr(0, entry.size() - suffix.size()));
    }
    return devices;
}

std::vector<std::string> TDeviceFile::Functions(const std::string& device, int kind)
{
    std::vector<std::string> functions;
    if (!readable_ || device.empty())
        return functions;
    for (const std::string& key : ini_.IniReadSectionKeys(device + DeviceSuffix(kind)))
        if (!IsSectionKey(key))
            functions.push_back(key);
    return functions;
}

void TDeviceFile::WriteDevices(int kind, const std::vector<std::string>& names)
{
    if (!readable_)
        return;
    const std::string list = DeviceListSection(kind);
    int n = 0;
    // Entries are numbered from 0 in the order given; "Device<n>" keys past the new count stay in
    // the file, but Devices reads only up to Count.
    for (const std::string& name : names)
        ini_.IniWriteString(list, "Device" + std::to_string(n++), name + DeviceSuffix(kind));
    ini_.IniWriteInteger(list, "Count", n);
    Commit();
}

TDeviceFunction ReadDeviceFunction(const std::string& device, int kind, const std::string& function)
{
    TDeviceFunction result;
    if (DeviceIniPath.empty() || device.empty() || function.empty())
        return result;
    // A separate TInfFile is loaded, so the result reflects the file on disk rather than any
    // TDeviceFile in memory; a load failure returns the empty result with both flags false.
    TInfFile file;
    try {
        file.IniLoad(DeviceIniPath);
    } catch (const EInfFileError&) {
        return result;
    }
    const std::string section = device + DeviceSuffix(kind);
    result.Script = Upper(file.IniReadString(section, function, ""));
    result.ControlCode = file.IniReadString(section, "CC", "");
    // The flags are read apart from the script, so a caller can tell a missing device, a missing
    // function and an empty script apart.
    result.DeviceFound = file.IniFindSection(section);
    result.FunctionFound = file.IniKeyExists(section, function);
    return result;
}

std::vector<std::string> ReadDeviceNames(int kind)
{
    TDeviceFile file;
    // When the file cannot be read, Open shows the damaged file message itself.
    if (DeviceIniPath.empty() || !file.Open(DeviceIniPath))
        return {};
    return file.Devices(kind);
}

// Each list's Count matches its Device<n> entries and each entry names a section below, so Devices
// and Functions find them all.
const char* const StarterDeviceFile =
    "[I2CDevices]\n"
    "Count=3\n"
    "Device0=24C02_I2C\n"
    "Device1=24C256_I2C\n"
    "Device2=PCF8574_I2C\n"
    "\n"
    "[SPIDevices]\n"
    "Count=2\n"
    "Device0=25LC256_SPI\n"
    "Device1=74HC595_SPI\n"
    "\n"
    "[24C02_I2C]\n"
    "CC=1010\n"
    "COMMENT=Serial EEPROM 256 x 8, one address byte (ADR)\n"
    "READ=START,WRITE(CC,BADR,WR),WRITE(ADR1),STOP,START,WRITE(CC,BADR,RD),READNAK(DOUT1),ERR,STOP\n"
    "READ4=START,WRITE(CC,BADR,WR),WRITE(ADR1),STOP,START,WRITE(CC,BADR,RD),READACK(DOUT1),"
    "READACK(DOUT2),READACK(DOUT3),READNAK(DOUT4),ERR,STOP\n"
    "WRITE=START,WRITE(CC,BADR,WR),WRITE(ADR1),WRITE(DIN1),ERR,STOP\n"
    "\n"
    "[24C256_I2C]\n"
    "CC=1010\n"
    "COMMENT=Serial EEPROM 32768 x 8, two address bytes (ADR 16-bit)\n"
    "READ=START,WRITE(CC,BADR,WR),WRITE(ADR2),WRITE(ADR1),STOP,START,WRITE(CC,BADR,RD),READNAK(DOUT1),ERR,STOP\n"
    "WRITE=START,WRITE(CC,BADR,WR),WRITE(ADR2),WRITE(ADR1),WRITE(DIN1),ERR,STOP\n"
    "\n"
    "[PCF8574_I2C]\n"
    "CC=0100\n"
    "COMMENT=8-bit port expander\n"
    "READ=START,WRITE(CC,BADR,RD),READNAK(DOUT1),ERR,STOP\n"
    "WRITE=START,WRITE(CC,BADR,WR),WRITE(DIN1),ERR,STOP\n"
    "\n"
    "[25LC256_SPI]\n"
    "CC=\n"
    "COMMENT=Serial EEPROM 32768 x 8, mode 0 or 3\n"
    "READ=WRITE(3),WRITE(ADR2),WRITE(ADR1),READ(DOUT1)\n"
    "WRITE=WRITE(6),START,WRITE(2),WRITE(ADR2),WRITE(ADR1),WRITE(DIN1)\n"
    "\n"
    "[74HC595_SPI]\n"
    "CC=\n"
    "COMMENT=8-bit shift register with output latch; chip select to RCLK\n"
    "OUT8=WRITE(DIN1)\n"
    "OUT16=WRITE(DIN2),WRITE(DIN1)\n";

bool EnsureDeviceFile(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // An empty path gives false; an existing file gives true and is left as it is.
    if (path.empty() || fs::exists(path, ec))
        return !path.empty();
    const std::string text = StarterDeviceFile;
    try {
        if (const fs::path folder = fs::path(path).parent_path(); !folder.empty())
            fs::create_directories(folder, ec);
        WriteFileAtomic(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    } catch (const PrjIOError&) {
        return false;
    }
    return fs::exists(path, ec);
}
