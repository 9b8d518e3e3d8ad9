// Every device of PIC.DAT against its gputils header, judged from the
// generated source: after start-up every analog-select register the header
// names holds its pins digital (ANS/ANSEL bits clear, PCFG bits set),
// registers that share an address behind WDTCON,ADSHR included; every A/D
// read makes its own channel's pin analog, selects the channel in the
// header's CHS numbering and runs the converter at a conversion clock the
// data sheet allows at the project's clock, judged from the source and, on
// the 12/14-bit cores, on the core run at GO as well. The devices are
// shared out to shards, one ctest test each.

#include "DeviceHeader.h"
#include "DeviceSweep.h"
#include "SourceProject.h"

#include "codegen/GEN.h"
#include "model/DeviceConfig.h"
#include "support/PicCoreRun.h"
#include "support/PicSim.h"
#include "model/PicDevice.h"
#include "model/ProjectHeaders.h"

#include <gtest/gtest.h>

#include <bit>
#include <algorithm>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

namespace {

constexpr int Shards = 4;

// A literal as the source writes it: 12, H'0C', B'00001100'.
std::optional<unsigned> Literal(const std::string& text)
{
    std::smatch m;
    if (std::regex_match(text, m, std::regex(R"(B'([01]+)')")))
        return static_cast<unsigned>(std::stoul(m[1].str(), nullptr, 2));
    if (std::regex_match(text, m, std::regex(R"(H'([0-9A-Fa-f]+)')")))
        return static_cast<unsigned>(std::stoul(m[1].str(), nullptr, 16));
    if (std::regex_match(text, std::regex(R"(\d+)")))
        return static_cast<unsigned>(std::stoul(text));
    return std::nullopt;
}

// The byte values the straight-line code of lines leaves in the registers
// it writes by name, keyed by the name the write reaches: where two names
// share an address, the one WDTCON,ADSHR selects at that moment.
class TRegisterWrites {
public:
    explicit TRegisterWrites(const TDeviceHeader& h) : header_(h) {}

    void Run(const std::vector<std::string>& lines)
    {
        const std::regex instr(R"(^\t(\w+)\s*([^;]*?)\s*(;.*)?$)");
        std::smatch m;
        for (const std::string& line : lines) {
            if (!std::regex_match(line, m, instr))
                continue;
            const std::string op = m[1].str();
            std::vector<std::string> args;
            std::stringstream in(m[2].str());
            for (std::string a; std::getline(in, a, ',');)
                args.push_back(a);
            Step(op, args);
        }
    }

    std::optional<unsigned> Value(const std::string& reg) const
    {
        const auto it = values_.find(reg);
        return it == values_.end() ? std::nullopt : std::optional<unsigned>(it->second);
    }

private:
    // The register a write to name reaches.
    std::string Target(const std::string& name) const
    {
        const auto own = header_.Registers.find(name);
        if (own == header_.Registers.end())
            return name;
        for (const auto& [other, address] : header_.Registers)
            if (other != name && address == own->second) {
                const bool otherIsAncon = other.starts_with("ANCON");
                const bool nameIsAncon = name.starts_with("ANCON");
                if (otherIsAncon != nameIsAncon)
                    return adshr_ == otherIsAncon ? other : name;
            }
        return name;
    }

    void Step(const std::string& op, const std::vector<std::string>& args)
    {
        if (args.empty()) {
            if (op == "CLRW")
                w_ = 0;
            return;
        }
        if (op == "MOVLW") {
            w_ = Literal(args[0]);
            return;
        }
        if ((op == "BSF" || op == "BCF") && args.size() >= 2 && args[0] == "WDTCON" && args[1] == "ADSHR") {
            adshr_ = op == "BSF";
            return;
        }
        const std::string reg = Target(args[0]);
        if (op == "CLRF")
            values_[reg] = 0;
        else if (op == "SETF")
            values_[reg] = 0xFF;
        else if (op == "MOVWF" && w_)
            values_[reg] = *w_;
        else if (op == "MOVWF")
            values_.erase(reg);
        else if ((op == "BSF" || op == "BCF") && args.size() >= 2) {
            // A register not written before holds its reset value; the
            // clock selects of ADCON1 reset to 0.
            const int bit = header_.BitOf(args[0], args[1]) >= 0 ? header_.BitOf(args[0], args[1]) : std::stoi(args[1]);
            values_[reg] = op == "BSF" ? values_[reg] | (1u << bit) : values_[reg] & ~(1u << bit);
        }
    }

    const TDeviceHeader& header_;
    std::map<std::string, unsigned> values_;
    std::optional<unsigned> w_;
    bool adshr_ = false;
};

// Bits of reg that make a pin analog when set (ANS<n>, ANSA<n>, ANSEL<n>,
// AN<n>) and those that make it digital when set (PCFG<n>).
struct TSelectBits {
    unsigned AnalogWhenSet = 0;
    unsigned DigitalWhenSet = 0;
};

TSelectBits SelectBits(const TDeviceHeader& h, const std::string& reg)
{
    TSelectBits bits;
    const auto it = h.Bits.find(reg);
    if (it == h.Bits.end())
        return bits;
    const std::regex analog(R"((ANS[A-Z]?|ANSEL|AN)\d+)");
    const std::regex digital(R"(PCFG\d+)");
    for (const auto& [name, bit] : it->second) {
        if (bit > 7)
            continue;
        if (std::regex_match(name, analog))
            bits.AnalogWhenSet |= 1u << bit;
        else if (std::regex_match(name, digital))
            bits.DigitalWhenSet |= 1u << bit;
    }
    return bits;
}

// The analog-select registers of the header that start-up must leave
// digital: the ANSEL and ANCON family, ADCON0 where it holds ANS bits, and
// ADCON1 where its PCFG field has a bit per pin.
std::vector<std::string> AnalogSelectRegistersOf(const TDeviceHeader& h)
{
    std::vector<std::string> regs;
    for (const auto& [name, address] : h.Registers) {
        const TSelectBits bits = SelectBits(h, name);
        if (!bits.AnalogWhenSet && !bits.DigitalWhenSet)
            continue;
        const bool perPinPcfg = name == "ADCON1" && std::popcount(bits.DigitalWhenSet) > 4;
        if (name.starts_with("ANSEL") || name.starts_with("ANCON") || (name == "ADCON0" && bits.AnalogWhenSet) || perPinPcfg)
            regs.push_back(name);
    }
    return regs;
}

// "" when every analog select of the loaded device ends digital after the
// start-up of an empty plan, else what is left analog.
std::string StartUpFaults(const std::string& device)
{
    TSourceProject project(device);
    if (!project.Loaded())
        return device + ": not loaded\n";
    project.Generate();
    const TDeviceHeader h = LoadedDeviceHeader();
    TRegisterWrites writes(h);
    writes.Run(TSourceProject::Section("SYS_INIT:", "MAIN:"));
    std::ostringstream faults;
    for (const std::string& reg : AnalogSelectRegistersOf(h)) {
        const TSelectBits bits = SelectBits(h, reg);
        const std::optional<unsigned> value = writes.Value(reg);
        if (!value)
            faults << device << ": " << reg << " never written\n";
        else if ((*value & bits.AnalogWhenSet) || (~*value & bits.DigitalWhenSet))
            faults << device << ": " << reg << " = " << *value << " leaves a pin analog\n";
    }
    return faults.str();
}

// The data sheets' conversion clock period range (ns) of the loaded
// device's converter: 16C7x/16F87x/12F675 family 1.6 us at least, 9 us at
// most (12F675, 16F887); the enhanced mid-range 1.0-9.0 us (16F1827,
// 16F18313); PIC18 with an acquisition timer from 0.7 us (18F4520) and up
// to 12.5 us (18F4550), the older PIC18 1.6 us at least. The FRC clock is
// in range by definition.
std::pair<double, double> TadRange(const TDeviceHeader& h)
{
    switch (PicDevice.CoreFamily) {
    case cfEnhanced:
        return {1000, 9000};
    case cfPic18:
        return h.BitOf("ADCON2", "ACQT0") >= 0 ? std::pair{700.0, 12500.0} : std::pair{1600.0, 9000.0};
    default:
        return {1600, 9000};
    }
}

// The clock-select bits ADCS0.. as register and bit; the enhanced headers
// that leave them unnamed keep them in ADCON1<6:4>.
std::vector<std::pair<std::string, int>> ClockSelect(const TDeviceHeader& h)
{
    std::vector<std::pair<std::string, int>> bits;
    for (const char* name : {"ADCS0", "ADCS1", "ADCS2"})
        for (const char* reg : {"ADCON0", "ADCON1", "ADCON2", "ADCON", "ANSEL"})
            if (h.BitOf(reg, name) >= 0) {
                bits.emplace_back(reg, h.BitOf(reg, name));
                break;
            }
    if (bits.empty() && h.BitOf("ADCON1", "ADFM") == 7 && h.BitOf("ADCON1", "ADPREF0") >= 0)
        bits = {{"ADCON1", 4}, {"ADCON1", 5}, {"ADCON1", 6}};
    return bits;
}

// The value of field bits prefix0.. of reg in value ("CHS" -> CHS5:CHS0).
unsigned Field(const TDeviceHeader& h, const std::string& reg, const std::string& prefix, unsigned value)
{
    unsigned field = 0;
    for (int k = 0; k < 8; ++k) {
        const int bit = h.BitOf(reg, prefix + std::to_string(k));
        if (bit >= 0 && (value >> bit & 1))
            field |= 1u << k;
    }
    return field;
}

// The analog select of channel n's pin: a register and bit whose set value
// means analog (or digital, for PCFG); empty register when the header has
// no bit of its own for the channel (the PCFG tables of ADCON1).
struct TChannelSelect {
    std::string Register;
    int Bit = -1;
    bool SetIsAnalog = true;
};

TChannelSelect ChannelSelect(const TDeviceHeader& h, int n, const std::string& pin)
{
    const std::string num = std::to_string(n);
    // Per-channel selects: ANSEL/ANSELH/ANSEL0/ANSEL1, ANCON and ADCON0. The
    // port registers ANSELA.. number their bits by pin (the 16F1708's ANSELA
    // calls RA5's bit ANS5 though RA5 is no channel).
    for (const auto& [reg, bits] : h.Bits) {
        const bool channelRegister = reg == "ANSEL" || reg == "ANSELH" || reg == "ANSEL0" || reg == "ANSEL1";
        if (!(channelRegister || reg.starts_with("ANCON") || reg == "ADCON0"))
            continue;
        for (const std::string& name : {"ANS" + num, "AN" + num, "ANSEL" + num, "PCFG" + num})
            if (bits.count(name))
                return {reg, bits.at(name), !name.starts_with("PCFG")};
    }
    // ANSELA bit ANSA4 for RA.4.
    if (pin.size() == 4 && pin[0] == 'R') {
        const std::string reg = std::string("ANSEL") + pin[1];
        const int bit = h.BitOf(reg, std::string("ANS") + pin[1] + pin[3]);
        if (bit >= 0)
            return {reg, bit, true};
    }
    return {};
}

// "" when every read of the loaded device selects, makes analog and clocks
// its own channel right at the project's clock, else what is wrong.
std::string ReadFaults(const std::string& device, uint32_t fosc)
{
    TSourceProject project(device);
    if (!project.Loaded() || !PicDevice.HasAdc || PicDevice.CoreFamily == cfBaseline)
        return "";
    ProjectSettings.OscFrequency = fosc;
    std::vector<int> channels;
    for (int n = 0; n < 32; ++n)
        if (!PicDevice.AdcAdcon0Bits[static_cast<size_t>(n)].empty()) {
            channels.push_back(n);
            AddAdcUser(n, 2);
        }
    project.Generate();
    const TDeviceHeader h = LoadedDeviceHeader();
    const std::string control = h.HasRegister("ADCON0") ? "ADCON0" : "ADCON";
    const std::vector<std::string> startUp = TSourceProject::Section("SYS_INIT:", "MAIN:");
    const auto [tadMin, tadMax] = TadRange(h);
    const std::vector<std::pair<std::string, int>> clock = ClockSelect(h);
    std::ostringstream faults;
    for (const int n : channels) {
        const std::string where = device + " AN" + std::to_string(n) + ": ";
        TRegisterWrites writes(h);
        writes.Run(startUp);
        writes.Run(TSourceProject::Section("READ_AN" + std::to_string(n) + ":", "; start convert"));
        // The channel selected.
        const unsigned adcon0 = writes.Value(control).value_or(0);
        const unsigned selected = h.BitOf("ADCHS", "GASEL0") >= 0
                                      ? Field(h, control, "ACMOD", adcon0) +
                                            4 * (writes.Value("ADCHS").value_or(0) >> h.BitOf("ADCHS", std::string("G") + "ABCD"[n % 4] + "SEL0") & 3)
                                      : Field(h, control, "CHS", adcon0);
        if (static_cast<int>(selected) != n)
            faults << where << "selects channel " << selected << "\n";
        // Its pin analog.
        const TChannelSelect select = ChannelSelect(h, n, FindTaggedText("AN" + std::to_string(n)));
        if (!select.Register.empty()) {
            const std::optional<unsigned> value = writes.Value(select.Register);
            const bool set = value && (*value >> select.Bit & 1);
            if (!value || set != select.SetIsAnalog)
                faults << where << select.Register << "," << select.Bit << " leaves the pin digital\n";
        }
        // The conversion clock.
        if (clock.empty())
            continue;
        unsigned code = 0;
        for (size_t k = 0; k < clock.size(); ++k)
            code |= (writes.Value(clock[k].first).value_or(0) >> clock[k].second & 1) << k;
        if ((code & 3) == 3)
            continue; // FRC
        static constexpr int dividers[] = {2, 8, 32, 0, 4, 16, 64};
        const double tad = dividers[code] * 1e9 / fosc;
        if (tad < tadMin || tad > tadMax)
            faults << where << "TAD " << tad << " ns at " << fosc << " Hz (ADCS " << code << ")\n";
    }
    return faults.str();
}

// The highest channel of every 12/14-bit device, read from reset on the
// core run up to the conversion start: at GO the converter's registers, as
// the header places and numbers them, select the channel, leave its pin
// analog and clock the converter in range. Where the run leaves a register
// partly unknown it is not judged.
std::string CoreRunFaults(const std::string& device, uint32_t fosc)
{
    TSourceProject project(device);
    if (!project.Loaded() || !PicDevice.HasAdc || PicDevice.CoreFamily == cfBaseline || PicDevice.CoreFamily == cfPic18)
        return "";
    ProjectSettings.OscFrequency = fosc;
    int n = 31;
    while (n >= 0 && PicDevice.AdcAdcon0Bits[static_cast<size_t>(n)].empty())
        --n;
    if (n < 0)
        return "";
    AddAdcUser(n, 2);
    project.Generate();
    const TAssembly assembly = TPicSim().Assemble(AsmFile);
    const std::string where = device + " AN" + std::to_string(n) + ": ";
    if (!assembly.Ok)
        return where + "does not assemble\n";
    TCoreRunRequest request;
    request.StopAddress = static_cast<uint32_t>(assembly.Symbols.at("SYS_ADC1_" + std::to_string(n)));
    const TCoreRun run = RunCore(assembly, request);
    if (!run.ReachedStop)
        return where + "the run ends before GO: " + run.Fault + "\n";
    const TDeviceHeader h = LoadedDeviceHeader();
    const auto known = [&](const std::string& reg) -> std::optional<unsigned> {
        const auto address = h.Registers.find(reg);
        if (address == h.Registers.end())
            return std::nullopt;
        const auto value = run.Ram.find(static_cast<uint32_t>(address->second));
        return value == run.Ram.end() ? std::nullopt : std::optional<unsigned>(value->second);
    };
    std::ostringstream faults;
    const std::string control = h.HasRegister("ADCON0") ? "ADCON0" : "ADCON";
    const std::optional<unsigned> adcon0 = known(control);
    if (!adcon0)
        return where + control + " unknown at GO\n";
    if (static_cast<int>(Field(h, control, "CHS", *adcon0)) != n)
        faults << where << "selects channel " << Field(h, control, "CHS", *adcon0) << "\n";
    const TChannelSelect select = ChannelSelect(h, n, FindTaggedText("AN" + std::to_string(n)));
    if (!select.Register.empty()) {
        const std::optional<unsigned> value = known(select.Register);
        if (value && ((*value >> select.Bit & 1) != 0) != select.SetIsAnalog)
            faults << where << select.Register << "," << select.Bit << " leaves the pin digital at GO\n";
    }
    const std::vector<std::pair<std::string, int>> clock = ClockSelect(h);
    unsigned code = 0;
    bool clockKnown = !clock.empty();
    for (size_t k = 0; k < clock.size(); ++k) {
        const std::optional<unsigned> value = known(clock[k].first);
        clockKnown = clockKnown && value;
        code |= (value.value_or(0) >> clock[k].second & 1) << k;
    }
    static constexpr int dividers[] = {2, 8, 32, 0, 4, 16, 64};
    const auto [tadMin, tadMax] = TadRange(h);
    const double tad = (code & 3) == 3 ? tadMin : dividers[code] * 1e9 / fosc;
    if (clockKnown && (tad < tadMin || tad > tadMax))
        faults << where << "TAD " << tad << " ns at GO\n";
    return faults.str();
}

// The conversion clock at every clock the processor settings offer, on one
// device per converter family: the 12F675/683 keep ADCS in ANSEL, PIC18
// parts reach 48 and 64 MHz, an enhanced device runs at 1 MHz.
TEST(HeaderAudit, ConversionClockIsInRangeAtEveryOfferedClock)
{
    const uint32_t clocks[] = {32768, 500000, 1000000, 2000000, 4000000, 8000000, 12000000, 16000000,
                               20000000, 24000000, 32000000, 40000000, 48000000, 64000000};
    for (const char* device : {"PIC12F675", "PIC12F683", "PIC12F615", "PIC16F877A", "PIC16F887", "PIC16F88",
                               "PIC16C71", "PIC16F1827", "PIC16LF18323", "PIC10F320", "PIC18F452", "PIC18F4520",
                               "PIC18F4550", "PIC18F45K22", "PIC18F46J50", "PIC18F4431"})
        for (const uint32_t fosc : clocks)
            EXPECT_EQ(ReadFaults(device, fosc), "");
}

// The 12F675 at 4 MHz: Fosc/8 (2 us) in ANSEL<6:4> = 001, not the reset
// value Fosc/2; a PIC18 at 64 MHz: Fosc/64 (1 us) in ADCON2<2:0> = 110.
TEST(HeaderAudit, ConversionClockChoosesTheSmallestDividerInRange)
{
    const struct {
        const char* Device;
        uint32_t Fosc;
        std::vector<std::string> Lines; // the routine's lines that set the clock
    } rows[] = {
        {"PIC12F675", 4000000, {"\tBSF ANSEL,4", "\tBCF ANSEL,5", "\tBCF ANSEL,6"}},
        {"PIC18F4520", 64000000, {"\tMOVLW B'00010110'", "\tMOVWF ADCON2,A"}},
        {"PIC18F4520", 48000000, {"\tMOVLW B'00010110'", "\tMOVWF ADCON2,A"}},
        {"PIC16F1827", 1000000, {"\tMOVLW B'00000000'", "\tMOVWF ADCON1"}},
    };
    for (const auto& row : rows) {
        TSourceProject project(row.Device);
        ASSERT_TRUE(project.Loaded()) << row.Device;
        ProjectSettings.OscFrequency = row.Fosc;
        AddAdcUser(0, 2);
        project.Generate();
        const std::vector<std::string> routine = TSourceProject::Section("READ_AN0:", "; start convert");
        for (const std::string& line : row.Lines)
            EXPECT_NE(std::find(routine.begin(), routine.end(), line), routine.end()) << row.Device << " at " << row.Fosc << ": " << line;
    }
}

// The J parts whose ANCON registers lie under ADCON0/ADCON1 behind ADSHR:
// the start-up reaches them.
TEST(HeaderAudit, AnconBehindAdshrIsDigitalAfterStartUp)
{
    for (const char* device : {"PIC18F65J50", "PIC18F87J50", "PIC18F86J55", "PIC18F66J11", "PIC18F87J11", "PIC18F66J16"}) {
        TSourceProject project(device);
        ASSERT_TRUE(project.Loaded()) << device;
        EXPECT_TRUE(PicDevice.AdcAnconBehindAdshr) << device;
        EXPECT_EQ(StartUpFaults(device), "");
    }
}

class HeaderAudit : public ::testing::TestWithParam<int> {};

TEST_P(HeaderAudit, EveryAnalogSelectIsDigitalAfterStartUp)
{
    const std::vector<std::string> devices = OfferedDevices();
    std::string faults;
    for (size_t i = static_cast<size_t>(GetParam()); i < devices.size(); i += Shards)
        faults += StartUpFaults(devices[i]);
    EXPECT_EQ(faults, "");
}

TEST_P(HeaderAudit, EveryReadSelectsAndClocksItsOwnChannel)
{
    const std::vector<std::string> devices = OfferedDevices();
    std::string faults;
    for (size_t i = static_cast<size_t>(GetParam()); i < devices.size(); i += Shards)
        faults += ReadFaults(devices[i], 20000000);
    EXPECT_EQ(faults, "");
}

TEST_P(HeaderAudit, EveryReadReachesGoOnTheCoreRunWithItsChannelSet)
{
    const std::vector<std::string> devices = OfferedDevices();
    std::string faults;
    for (size_t i = static_cast<size_t>(GetParam()); i < devices.size(); i += Shards)
        faults += CoreRunFaults(devices[i], 4000000);
    EXPECT_EQ(faults, "");
}

INSTANTIATE_TEST_SUITE_P(Shard, HeaderAudit, ::testing::Range(0, Shards));

} // namespace
