#pragma once
// What the mono-flop and the clock generator share: one bit output and a
// time that is a fixed number of milliseconds or, in variable mode, the value
// of a named variable in timer ticks. The element's own RAM counter gets the
// ticks of each main-loop pass at the start of its main code, and is then
// compared with that time.

#include "model/OAnschluss.h"

#include <cstdint>
#include <string>

class TOTickTimed : public TOBauteil, public TNameListener {
public:
    // Mode: fixed time or the time variable.
    static constexpr uint8_t TimeFixed = 0;
    static constexpr uint8_t TimeVariable = 1;

    void NameChanged(const std::string& oldName, const std::string& newName) override;
    bool FollowedNames(std::vector<std::string>& names) const override;
    void CollectRequirements(uint16_t& tempBytes) override;
    void AllocateVars() override;

    // Bytes of the own tick counter: 1 only in variable mode with an 8-bit
    // time variable.
    int CounterBytes() const;

    uint8_t Mode = TimeFixed;
    TOAnschluss* Output;

protected:
    TOTickTimed(int x, int y);

    // The fixed time's ticks, at most what the counter reaches; a longer one
    // is reported once with message tooLong.
    int64_t LimitedTicks(int64_t ticks, int tooLong) const;
    // First in the main code: the own counter gets the ticks of the pass.
    void GenCountPassTime();
    // W := byte k of the time: of the fixed ticks or of the variable.
    void GenLoadTime(int64_t fixedTicks, uint8_t k);

    // Finds the time variable for the simulation (message missing when it
    // is not there); nothing in fixed mode.
    void SimFindTimeVariable(int missing);
    // The time in ms: fixedMs, or the variable's ticks as ms. False in
    // variable mode without the variable.
    bool SimTimeMs(int64_t fixedMs, int64_t& ms) const;
    // The simulated counter one step on, without overflow.
    static int32_t SimAdvanced(int32_t counter);

    // The time variable's name, and whether it has a "_1" byte; each type
    // shows them under its own names.
    std::string TimeName;
    uint8_t TimeWide = 0;
    uint32_t* timeVariable_ = nullptr;
};
