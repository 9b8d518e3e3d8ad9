// Every baud rate at every clock the processor settings offer (the presets,
// the internal-oscillator frequencies, a watch crystal) on one device of
// each UART kind: the older USART (16F628A), the EUSART of the mid-range
// (16F887), enhanced (16F1825) and PIC18 (18F26K22) cores. A rate is built
// and then within 2.5 % in gpsim, or refused by Check with message 630 and
// no source; it is refused exactly when no setting of the data sheet's
// generators comes within 2.5 %. gpsim measures the character time from the
// cycles between TXREG writes of a frame in flight, and its usart module at
// the wanted rate must read the frame. The table's lines name the setting
// as gpsim holds it after start-up.

#include "PlanCompile.h"
#include "SourceProject.h"

#include "model/DFehler.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/ProcessorChoices.h"
#include "model/ProjectHeaders.h"
#include "model/Timing.h"
#include "support/FileText.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <set>
#include <sstream>

namespace {

constexpr int Shards = 8;
constexpr int BaudErrorMessage = 630;
// Long enough that a few cycles of interrupt latency on one write weigh
// little against the characters between the timed writes.
const std::vector<uint8_t> frame = {0x55, 0xA3, 0x0F, 0xF0, 0x81, 0x7E, 0x00, 0xFF,
                                    0x33, 0xCC, 0x5A, 0xA5, 0x01, 0x80, 0x3C, 0xC3};
// From the fourth TXREG write of a burst on, each write waits for the
// character before it to leave: their spacing is one character of ten bits,
// a whole number of cycles. A write the timer tick holds up in the interrupt
// routine comes some cycles late, the next one as much early: the median
// spacing is the character time.
constexpr size_t FirstTimedWrite = 3;

// The processor dialog's presets and a watch crystal typed in.
const uint32_t typedClocks[] = {32768,    1000000,  2000000,  4000000,  8000000,  12000000, 16000000,
                                20000000, 24000000, 32000000, 40000000, 48000000, 64000000};

struct TDeviceRow {
    const char* Name;
    bool Eusart;
    const char* TxPin; // gpsim's
};

const TDeviceRow devices[] = {
    {"PIC16F628A", false, "portb2"},
    {"PIC16F887", true, "portc6"},
    {"PIC16F1825", true, "portc4"},
    {"PIC18F26K22", true, "portc6"},
};

struct TCase {
    const TDeviceRow* Device;
    uint32_t Fosc;
    int BaudIndex;
};

std::vector<TCase> Cases()
{
    std::vector<TCase> cases;
    for (const TDeviceRow& device : devices) {
        std::set<uint32_t> clocks(std::begin(typedClocks), std::end(typedClocks));
        {
            TSourceProject project(device.Name);
            EXPECT_TRUE(project.Loaded()) << device.Name;
            for (const std::string& item : ReadDeviceChoices().InternalOscItems)
                if (const auto hz = InternalOscFrequency(item))
                    clocks.insert(static_cast<uint32_t>(*hz));
        }
        for (uint32_t fosc : clocks)
            for (int baud = 0; baud < BaudIndexCount; ++baud)
                cases.push_back({&device, fosc, baud});
    }
    return cases;
}

const std::vector<TCase>& AllCases()
{
    static const std::vector<TCase> cases = Cases();
    return cases;
}

// The smallest error any register value of the data sheet's generators
// gives: 8 bits at FOSC/64 or FOSC/16, on the EUSART also 16 bits at
// FOSC/16 or FOSC/4. Found by trying them all, apart from the build's own
// calculation.
double BestReachableErrorPercent(uint32_t fosc, int64_t baud, bool eusart)
{
    double best = 1e9;
    const auto tryAll = [&](int divisor, int top) {
        for (int n = 0; n <= top; ++n) {
            const double rate = static_cast<double>(fosc) / (divisor * (n + 1.0));
            best = std::min(best, std::abs(rate - baud) / baud * 100);
        }
    };
    tryAll(64, 255);
    tryAll(16, 255);
    if (eusart) {
        tryAll(16, 65535);
        tryAll(4, 65535);
    }
    return best;
}

// The register's address in gpsim's notation; 0 when the device lacks it.
int RegisterAddress(const std::string& name)
{
    int address = 0;
    int banks = 0;
    return FindRegister(name, address, banks) ? address : 0;
}

std::string HexAddress(int address)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", address);
    return text;
}

// The cycles of the writes to the register at address in a gpsim log
// ("0x00000000000012AB p16f887 ..." before the instruction's "Wrote: ... (0x0019)").
std::vector<uint64_t> WriteCycles(const std::string& log, int address)
{
    std::vector<uint64_t> cycles;
    const std::regex instruction(R"(^0x([0-9A-Fa-f]{16}) )");
    const std::regex wrote(R"(Wrote: 0x[0-9A-Fa-f]+ to \w+\(0x([0-9A-Fa-f]+)\))");
    uint64_t cycle = 0;
    std::istringstream in(log);
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (std::regex_search(line, m, instruction))
            cycle = std::stoull(m[1].str(), nullptr, 16);
        else if (std::regex_search(line, m, wrote) && std::stoi(m[1].str(), nullptr, 16) == address)
            cycles.push_back(cycle);
    }
    return cycles;
}

// The longest run of writes each less than one and a half characters after
// the one before: the frame in flight, without the pauses between frames.
std::vector<uint64_t> LongestBurst(const std::vector<uint64_t>& writes, double characterCycles)
{
    std::vector<uint64_t> best, current;
    for (uint64_t w : writes) {
        if (!current.empty() && static_cast<double>(w - current.back()) > 1.5 * characterCycles)
            current.clear();
        current.push_back(w);
        if (current.size() > best.size())
            best = current;
    }
    return best;
}

double MedianSpacing(const std::vector<uint64_t>& burst)
{
    std::vector<uint64_t> spacing;
    for (size_t i = FirstTimedWrite + 1; i < burst.size(); ++i)
        spacing.push_back(burst[i] - burst[i - 1]);
    std::nth_element(spacing.begin(), spacing.begin() + static_cast<long>(spacing.size() / 2), spacing.end());
    return static_cast<double>(spacing[spacing.size() / 2]);
}

struct TOutcome {
    bool Refused = false;
    std::string Fault; // empty: as it should be
    std::string Row;   // the line of the sweep's table
};

std::string Percent(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%+.2f %%", value);
    return text;
}

TOutcome RunCase(const TCase& c)
{
    TOutcome out;
    const TDeviceRow& device = *c.Device;
    const int64_t baud = UartBaudRate(c.BaudIndex);
    TSourceProject project(device.Name);
    ProjectSettings.OscFrequency = c.Fosc;
    AddUartSendingPlan(frame, static_cast<uint8_t>(c.BaudIndex));
    TTempDir dir;
    TidyProject();
    const std::string source = CompilePlanSource(dir.File("uart.asm"));
    const double reachable = BestReachableErrorPercent(c.Fosc, baud, device.Eusart);
    std::ostringstream row;
    row << device.Name << " " << c.Fosc << " Hz " << baud << " Baud: ";
    const bool refusedRate = project.Shown(BaudErrorMessage);
    if (source.empty()) {
        out.Refused = true;
        out.Row = row.str() + "refused (best reachable " + Percent(reachable) + ")";
        if (reachable > MaxBaudErrorPercent && !refusedRate)
            out.Fault = "refused without message 630";
        else if (reachable <= MaxBaudErrorPercent && refusedRate)
            out.Fault = "refused, but a setting makes " + Percent(reachable);
        else if (!refusedRate) // another of the block's settings, such as its time-out
            out.Row = row.str() + "refused by another check (" + project.Sink.Messages.front().Text + ")";
        return out;
    }
    // Hints (a time-out the tick makes only roughly) leave the build going.
    for (const auto& m : project.Sink.Messages)
        if (m.Kind == mkError)
            out.Fault += m.Heading + ": " + m.Text + "; ";
    if (reachable > MaxBaudErrorPercent)
        out.Fault += "built, but no setting comes nearer than " + Percent(reachable) + "; ";
    TPicSim sim;
    const TAssembly assembly = sim.Assemble(source);
    if (!assembly.Ok)
        return {false, out.Fault + "assembly: " + assembly.Errors, row.str()};

    const double nominalBitCycles = c.Fosc / 4.0 / static_cast<double>(baud);
    const std::string p = GpsimProcessor(device.Name);
    const uint64_t stop = 60000 + static_cast<uint64_t>(30 * frame.size() * nominalBitCycles);
    std::ostringstream script;
    script << p << ".frequency = " << c.Fosc << "\n"
           << p << ".BreakOnInvalidRegisterRead = false\n" << p << ".BreakOnInvalidRegisterWrite = false\n"
           << "module library libgpsim_modules\nmodule load usart U1\n"
           << "U1.rxbaud = " << baud << "\nU1.txbaud = " << baud << "\nU1.console = true\nU1.hex = true\n"
           << "node n_tx\nattach n_tx U1.RXPIN " << device.TxPin << "\n"
           << "log on " << dir.File("writes.log") << "\nlog w " << HexAddress(RegisterAddress("TXREG")) << "\n"
           << "break c " << stop << "\nrun\nlog off\necho RESULTS\n";
    const std::string registers[] = {"SPBRG", "SPBRGH", "TXSTA", device.Name == std::string("PIC16F887") ? "BAUDCTL" : "BAUDCON"};
    for (const std::string& reg : registers)
        script << "reg(" << HexAddress(RegisterAddress(reg)) << ")\n";
    const std::string log = RunGpsim(assembly.CodFile, script.str());
    const std::vector<uint32_t> values = GpsimValues(log);
    if (values.size() < 4)
        return {false, out.Fault + "no register values", row.str()};
    // SPBRG, SPBRGH, TXSTA, BAUDCON (the older USART has neither of the last).
    const bool brg16 = device.Eusart && (values[3] & 0x08);
    row << (brg16 ? "BRG16" : (values[2] & 0x04) ? "BRGH=1" : "BRGH=0") << " n="
        << ((brg16 ? values[1] << 8 : 0) + values[0]);

    const std::vector<uint64_t> writes = WriteCycles(FileText(dir.File("writes.log")), RegisterAddress("TXREG"));
    const std::vector<uint64_t> run = LongestBurst(writes, 10 * nominalBitCycles);
    if (run.size() < FirstTimedWrite + 4)
        return {false, out.Fault + "no burst of TXREG writes (" + std::to_string(writes.size()) + " writes)", row.str()};
    const double bitCycles = MedianSpacing(run) / 10;
    const std::vector<uint8_t> received = UsartConsoleBytes(log);
    // A glitch while the UART takes over the pin may come before it.
    if (std::search(received.begin(), received.end(), frame.begin(), frame.end()) == received.end()) {
        std::ostringstream bytes;
        for (uint8_t b : received)
            bytes << " " << std::hex << int(b);
        out.Fault += "the usart module read" + bytes.str() + "; ";
    }
    const double error = (nominalBitCycles / bitCycles - 1) * 100;
    if (std::abs(error) > MaxBaudErrorPercent)
        out.Fault += "measured " + Percent(error) + "; ";
    out.Row = row.str() + " measured " + Percent(error);
    return out;
}

class UartClockSweep : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(UartClockSweep, EveryRateAtEveryClockIsMadeWithinTolerancesOrRefused)
{
    const std::vector<TCase>& cases = AllCases();
    ASSERT_GT(cases.size(), 300u);
    for (size_t i = static_cast<size_t>(GetParam()); i < cases.size(); i += Shards) {
        const TOutcome outcome = RunCase(cases[i]);
        std::printf("%s\n", outcome.Row.c_str());
        EXPECT_EQ(outcome.Fault, "") << outcome.Row;
    }
}

INSTANTIATE_TEST_SUITE_P(Shard, UartClockSweep, ::testing::Range(0, Shards));
