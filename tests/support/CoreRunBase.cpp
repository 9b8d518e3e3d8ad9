/*
 * Runs the loop that all core runs share. Run calls the core's Step until a fault, the cycle
 * limit, the Io reporting finished, or the counted stop, then copies pc, cycles, RAM and ports
 * into the returned TCoreRun. Fail keeps only the first fault, prefixed by the pc where it
 * happened. IoRead and IoWrite send the addresses the test's Io handles to that Io, and leave
 * other addresses to the core.
 */
#include "support/CoreRunBase.h"

TCoreRun TCoreRunBase::Run(uint32_t resetVector)
{
    // A fault set before Run returns at once without a single step.
    if (!fault_.empty()) {
        run_.Fault = fault_;
        return run_;
    }
    pc_ = request_.Start.value_or(resetVector);
    int passes = 0;
    while (fault_.empty() && cycles_ < request_.MaxCycles && !(request_.Io && request_.Io->Finished())) {
        // An arrival counts only where StopCounts agrees, and the run stops at the StopPasses-th
        // counted arrival; a StopPasses of 0 or 1 stops at the first.
        if (request_.StopAddress && pc_ == *request_.StopAddress && StopCounts() && ++passes >= request_.StopPasses) {
            run_.ReachedStop = true;
            break;
        }
        Step();
    }
    // The Io's fault is taken only if the core itself has none, so the core's fault wins.
    if (fault_.empty() && request_.Io)
        fault_ = request_.Io->Fault();
    run_.Fault = fault_;
    run_.Pc = pc_;
    run_.Cycles = cycles_;
    run_.Ram = WholeBytes(cells_);
    HandBackPorts();
    return run_;
}

void TCoreRunBase::HandBackPins(const std::string& port, const TBits& pins)
{
    // Bits that are not known are reported as 0 in Ports, and which bits are known is handed back
    // separately.
    run_.Ports[port] = pins.Value & pins.Known;
    run_.KnownPortBits[port] = pins.Known;
}

void TCoreRunBase::Fail(const std::string& why)
{
    if (fault_.empty())
        fault_ = HexLiteral(pc_) + ": " + why;
}

std::optional<TBits> TCoreRunBase::IoRead(uint32_t address)
{
    if (!request_.Io || !request_.Io->Handles(address))
        return std::nullopt;
    return KnownByte(request_.Io->Read(address));
}

bool TCoreRunBase::IoWrite(uint32_t address, const TBits& value)
{
    if (!request_.Io || !request_.Io->Handles(address))
        return false;
    // A write with any unknown bit is a fault instead of reaching the Io. The call still returns
    // true, because the address belongs to the Io.
    if (!value.Whole())
        Fail("writes unknown bits to a register the test models");
    else
        request_.Io->Write(address, value.Value);
    return true;
}

void TCoreRunBase::ReadInputLevel(const std::string& port, int bit, uint8_t mask, TBits& pins) const
{
    // Each request entry that names the pin ORs in its level, so duplicate entries all apply.
    for (const TPinLevel& level : request_.Pins)
        if (level.Pin == port + std::to_string(bit)) {
            pins.Value |= level.High ? mask : 0;
            pins.Known |= mask;
        }
}
