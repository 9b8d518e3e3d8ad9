/*
 * Converts milliseconds to loop counts and back through the instruction clock FOSC / 4. It derives
 * the Modbus RTU gap from a baud index and picks a UART generator setting. CalcBaudRate tries each
 * generator mode through BaudSetting, which rounds SPBRG half to even and clamps it to the
 * register width. BaudSetting then computes the resulting rate and its error.
 */
#include "model/Timing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "model/ProjectHeaders.h"
#include "model/Utils.h"

namespace {

constexpr std::array<int64_t, BaudIndexCount> BaudRates = {2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr int64_t SlowestRtuBaud = 300;
constexpr int64_t SlowestUartBaud = 1200;
constexpr int64_t BitsPerCharacter = 10;
constexpr double RtuGapCharacters = 3.5;
constexpr int64_t MinimumRtuGapMs = 2;

double InstructionClock() { return ProjectSettings.OscFrequency / 4.0; }

// Any index outside 0..6, such as -1, gives otherwise.
int64_t BaudRate(int index, int64_t otherwise)
{
    return index >= 0 && index < BaudIndexCount ? BaudRates[static_cast<size_t>(index)] : otherwise;
}

// Nearest integer, halves to the even neighbour.
int64_t RoundHalfEven(double value)
{
    const double floor = std::floor(value);
    const double fraction = value - floor;
    auto result = static_cast<int64_t>(floor);
    // Worked: 2.5 gives 2, 3.5 gives 4, and -2.5 (floor -3, odd) gives -2.
    if (fraction > 0.5 || (fraction == 0.5 && result % 2 != 0))
        ++result;
    return result;
}

TBaudSetting BaudSetting(int64_t baud, int divisor, bool brgh, bool brg16)
{
    const double fosc = ProjectSettings.OscFrequency;
    TBaudSetting setting;
    setting.Brgh = brgh;
    setting.Brg16 = brg16;
    const int64_t top = brg16 ? 65535 : 255;
    // Worked: at 4 MHz, 9600 baud and divisor 16, 4000000 / 9600 / 16 - 1 = 25.04 rounds to 25.
    // The actual rate is 4000000 / 416 = 9615, an error of 0.156 %. A rate too high for the clock
    // clamps SPBRG to 0.
    setting.Spbrg = static_cast<int>(std::clamp<int64_t>(RoundHalfEven(fosc / baud / divisor - 1), 0, top));
    setting.ActualBaud = RoundHalfEven(fosc / ((setting.Spbrg + 1) * divisor));
    setting.ErrorPercent = static_cast<double>(setting.ActualBaud - baud) / baud * 100;
    return setting;
}

} // namespace

int64_t MsToLoops(double ms, int64_t cyclesPerLoop)
{
    if (cyclesPerLoop <= 0)
        return 0;
    // Worked: at 4 MHz, 10 ms of 250-cycle loops is 10 * 1000000 / 1000 / 250 = 40.
    return RoundHalfAway(ms * InstructionClock() / 1000 / static_cast<double>(cyclesPerLoop));
}

int64_t LoopsToMs(int64_t loops, int64_t cyclesPerLoop)
{
    // The guard keeps the division by the instruction clock from dividing by zero.
    if (ProjectSettings.OscFrequency == 0)
        return 0;
    // 64 bits: long delays at slow loops overflow a 32-bit product.
    const double cycles = static_cast<double>(loops) * static_cast<double>(cyclesPerLoop);
    return RoundHalfAway(cycles / InstructionClock() * 1000);
}

std::string InstructionClockText() { return std::to_string(RoundHalfAway(InstructionClock())); }

int64_t RtuGapMs(int baudIndex)
{
    const int64_t charactersPerSecond = BaudRate(baudIndex, SlowestRtuBaud) / BitsPerCharacter;
    // Worked: 9600 baud is 960 characters per second, and 3500 / 960 = 3.65 gives 4 ms. At 115200
    // baud the gap rounds to 0 and the floor of 2 ms applies. An unknown index uses 300 baud,
    // which gives 117 ms.
    return std::max(RoundHalfAway(RtuGapCharacters * 1000 / charactersPerSecond), MinimumRtuGapMs);
}

int64_t RtuGapLoops(int baudIndex) { return MsToLoops(static_cast<double>(RtuGapMs(baudIndex)), TimerTickCycles); }

int64_t UartBaudRate(int baudIndex) { return BaudRate(baudIndex, SlowestUartBaud); }

TBaudSetting CalcBaudRate(int baudIndex, bool brg16)
{
    const int64_t baud = UartBaudRate(baudIndex);
    const TBaudSetting low = BaudSetting(baud, 64, false, false);
    const TBaudSetting high = BaudSetting(baud, 16, true, false);
    // With >=, a tie goes to the high-speed setting.
    const TBaudSetting best = std::abs(low.ErrorPercent) >= std::abs(high.ErrorPercent) ? high : low;
    if (!brg16)
        return best;
    const TBaudSetting wide = BaudSetting(baud, 4, true, true);
    // With a strict <, a tie keeps the 8-bit setting.
    return std::abs(wide.ErrorPercent) < std::abs(best.ErrorPercent) ? wide : best;
}
