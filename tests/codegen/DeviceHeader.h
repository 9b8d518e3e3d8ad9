#pragma once
// The gputils header of the loaded device as the test's own judge: its
// register addresses and the bit names of each register section, comments
// left out.

#include <map>
#include <string>

struct TDeviceHeader {
    std::map<std::string, long> Registers;                       // name -> address
    std::map<std::string, std::map<std::string, int>> Bits;      // register -> bit name -> bit

    bool HasRegister(const std::string& name) const { return Registers.count(name) > 0; }
    // The bit's number in the register; -1 when the header does not name it.
    int BitOf(const std::string& reg, const std::string& bit) const;
    // The bits of reg whose names start with prefix followed by a digit.
    unsigned BitsNamed(const std::string& reg, const std::string& prefix) const;
};

// The header of the device PicDevice holds.
TDeviceHeader LoadedDeviceHeader();
