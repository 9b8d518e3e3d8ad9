#pragma once
// What the core runs of every core share: the request, the known bits of data
// memory, the fault that ends a run, the registers of the test's Io, and the
// loop from the start to the run's end with what a run hands back.

#include "support/KnownBits.h"
#include "support/PicCoreRun.h"

#include <map>
#include <optional>
#include <string>

class TCoreRunBase {
public:
    explicit TCoreRunBase(const TCoreRunRequest& request) : request_(request) {}
    virtual ~TCoreRunBase() = default;

    // From the request's start, else the reset vector, until a fault, the
    // cycle limit, the Io's end or the stop.
    TCoreRun Run(uint32_t resetVector);

protected:
    virtual void Step() = 0;
    // Whether a stop at the stop address counts where the run is now.
    virtual bool StopCounts() const { return true; }
    // The pins of every port as the run ends (HandBackPins).
    virtual void HandBackPorts() = 0;

    void HandBackPins(const std::string& port, const TBits& pins);
    // The level the request gives the input pin port + bit ("portb3"), into
    // pins at mask; nothing where the request gives none.
    void ReadInputLevel(const std::string& port, int bit, uint8_t mask, TBits& pins) const;
    void Fail(const std::string& why);
    TBits& Cell(uint32_t address) { return cells_[address]; }

    // A register the test's Io holds: its byte; none where it holds none there.
    std::optional<TBits> IoRead(uint32_t address);
    // A write to a register the test's Io holds; false where it holds none there.
    bool IoWrite(uint32_t address, const TBits& value);

    TCoreRunRequest request_;
    std::map<uint32_t, TBits> cells_;
    TCoreRun run_;
    std::string fault_;
    uint32_t pc_ = 0;
    uint64_t cycles_ = 0;
};
