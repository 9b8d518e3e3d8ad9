#pragma once
// Whether the timer tick can make a fixed time a block was given: the tick is
// 250 instruction cycles, so at slow or odd clocks a time in whole
// milliseconds is made a whole number of ticks long, which may be far off.

#include <cstdint>
#include <string>

// The most a time made by whole ticks may be off the time set, in percent,
// before the build says so.
constexpr double TickTimeTolerancePercent = 1.0;

// Milliseconds that ticks of the timer tick take, unrounded.
double TicksToMs(int64_t ticks);
// A time in ms as the messages show it: up to two decimals, no trailing zeros.
std::string MsText(double ms);

// Checks a fixed time of ms milliseconds that a block turns into ticks, at
// most maxTicks of them; units is how many of those times make the time the
// user set (a clock generator's period is two half periods). A time of 0
// ticks is refused (message 640, an error: no source is written); one the
// ticks make more than the tolerance off gets a hint (641) with the time set
// and the time the PIC makes. False when refused.
bool CheckTickTime(const std::string& block, int64_t ms, int units = 1, int64_t maxTicks = INT64_MAX);
// How many times were refused so far: a build whose checks refused one
// writes no source.
uint32_t TickTimesRefused();
