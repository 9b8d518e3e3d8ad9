#pragma once
// Emitter tests: a device of the generated PIC.DAT as the project's device,
// variables placed in its RAM map, and passes of generated text.

#include <cstdint>
#include <functional>
#include <string>

class TEmitterDevice {
public:
    // Loads the device (e.g. "PIC16F887") and sets the optimize option;
    // both are restored at the end.
    TEmitterDevice(const std::string& deviceName, bool optimize);
    ~TEmitterDevice();
    TEmitterDevice(const TEmitterDevice&) = delete;
    TEmitterDevice& operator=(const TEmitterDevice&) = delete;

    bool Loaded() const { return loaded_; }
    // Names the bytes name, name_1, ... at address, address + 1, ...
    void PlaceVariable(const std::string& name, uint32_t address, int bytes = 1);
    // "name EQU address" lines of every placed byte.
    const std::string& EquLines() const { return equs_; }

private:
    bool loaded_ = false;
    bool savedOptimize_;
    std::string savedPicDat_;
    std::string savedDevice_;
    std::string equs_;
};

// Starts a pass of generated text: empty text, counter 0, bank and page undetermined.
void StartEmitterPass();
// Runs passes of body, as the compile driver does, until no label moves
// (at most 11); the text of the last pass is left in AsmFile.
int GenerateUntilSettled(const std::function<void()>& body);
