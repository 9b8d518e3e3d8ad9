/*
 * Reads the device facts table line by line. Each line, after any '#' comment is cut off, holds a
 * comma-separated device list followed by key=value fields. Every field is applied to the entry of
 * each listed device, keyed by its upper-cased name. ApplyField checks each value against the
 * format its key expects, and the first bad field stops the whole read with a "path:line" message.
 * Entries already in the map are updated in place, so a device named on several lines collects the
 * fields of all of them.
 */
#include "DeviceFacts.h"

#include <fstream>

#include "TextUtil.h"

namespace {

// Text that ParseNumber rejects yields -1, so the positive-value checks below fail on it.
int ToInt(const std::string& text)
{
    uint32_t value = 0;
    return ParseNumber(text, value) ? static_cast<int>(value) : -1;
}

// Returns false for an unknown key or a malformed value; anything set in f before the failing
// check stays set. Example: "adc=14/10" sets HasAdc, 14 channels and 10 bits.
bool ApplyField(const std::string& key, const std::string& value, TDeviceFacts& f)
{
    if (key == "adc") {
        const auto parts = Split(value, '/');
        if (parts.size() != 2)
            return false;
        f.HasAdc = true;
        f.AdcChannels = ToInt(parts[0]);
        f.AdcBits = ToInt(parts[1]);
    } else if (key == "adcbits") {
        f.AdcBits = ToInt(value);
        return f.AdcBits > 0;
    } else if (key == "anpins") {
        f.AnalogPins = Split(value, ',');
    } else if (key == "uart") {
        f.HasUart = true;
        // Units are separated by ';', and each unit must have exactly three ':' parts: Tx, Rx and
        // the interrupt register text.
        for (const auto& unit : Split(value, ';')) {
            const auto p = Split(unit, ':');
            if (p.size() != 3)
                return false;
            f.Uarts.push_back({p[0], p[1], p[2]});
        }
    } else if (key == "i2c") {
        const auto p = Split(value, ':');
        if (p.size() != 2)
            return false;
        f.Sda = p[0];
        f.Scl = p[1];
    } else if (key == "ccp") {
        f.HasCcp = true;
        for (const auto& unit : Split(value, ';')) {
            const auto p = Split(unit, ':');
            if (p.size() != 2)
                return false;
            f.Ccps.push_back({p[0], p[1]});
        }
    } else if (key == "nopins") {
        f.AbsentPins = Split(value, ',');
        // Each absent pin must be 'R', a port letter A..J and a bit 0..7, as in "RE3".
        for (const std::string& pin : f.AbsentPins)
            if (pin.size() != 3 || pin[0] != 'R' || pin[1] < 'A' || pin[1] > 'J' || pin[2] < '0' || pin[2] > '7')
                return false;
    } else if (key == "cmreset") {
        // Only "0" and "7" are accepted, and only "0" sets the flag.
        f.ComparatorsResetOn = value == "0";
        return value == "0" || value == "7";
    } else if (key == "cmp") {
        f.Comparators = ToInt(value);
    } else if (key == "flash") {
        // "none" gives both sizes 0, which differs from the -1 of a device whose line has no flash
        // field.
        if (value == "none") {
            f.EraseBlock = f.WriteBlock = 0;
            return true;
        }
        const auto p = Split(value, '/');
        if (p.size() != 2)
            return false;
        f.EraseBlock = ToInt(p[0]);
        f.WriteBlock = ToInt(p[1]);
        return f.EraseBlock > 0 && f.WriteBlock > 0;
    } else if (key == "ram") {
        f.RamBytes = ToInt(value);
        return f.RamBytes > 0;
    } else if (key == "iosc") {
        // Underscores stand for spaces here, because the whole line is split on spaces.
        for (std::string item : Split(value, ',')) {
            for (char& c : item)
                if (c == '_')
                    c = ' ';
            f.InternalOsc.push_back(item);
        }
    } else {
        return false;
    }
    return true;
}

} // namespace

bool ReadDeviceFacts(const std::string& path, std::map<std::string, TDeviceFacts>& facts, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string text = Trim(line.substr(0, line.find('#')));
        if (text.empty())
            continue;
        std::vector<std::string> words;
        for (const auto& w : Split(text, ' '))
            if (!Trim(w).empty())
                words.push_back(Trim(w));
        // text is non-empty, so words[0] exists; it is the device list, and every device on it
        // receives each later field.
        for (const auto& name : Split(words[0], ',')) {
            // operator[] creates a default entry on first mention, so later lines for the same
            // device add to it.
            TDeviceFacts& f = facts[Upper(name)];
            for (size_t i = 1; i < words.size(); ++i) {
                const size_t eq = words[i].find('=');
                if (eq == std::string::npos || !ApplyField(words[i].substr(0, eq), words[i].substr(eq + 1), f)) {
                    error = path + ":" + std::to_string(number) + ": bad field " + words[i];
                    return false;
                }
            }
        }
    }
    return true;
}
