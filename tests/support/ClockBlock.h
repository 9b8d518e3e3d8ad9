#pragma once
// A clock generator of fixed half period on one bit output, as plan tests
// place it beside the blocks they run.

#include <cstdint>
#include <string>

class TOTimer;

// On the current page; output is the signal name of its bit output ("RD.0", "CLOCK.0").
TOTimer* AddFixedClock(uint16_t halfPeriodMs, const std::string& output);
