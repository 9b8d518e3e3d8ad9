// I2C and SPI plans compiled by the compile driver, assembled by gpasm and
// run in gpsim against its bus parts: serial EEPROMs on an I2C bus with
// pull-ups, and on SPI a recorder on clock, data and chip select (decoded
// here) and a 74HC595 shift register whose outputs are read back.

#include "GpsimAnswers.h"
#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/periph/OIIBase.h"
#include "blocks/periph/OIIData.h"
#include "blocks/periph/OSPIBase.h"
#include "blocks/periph/OSPIData.h"
#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/Settings.h"
#include "support/FileText.h"
#include "support/FreeConfigPins.h"
#include "support/PicSim.h"
#include "support/ScopedDeviceFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>

namespace {

const char* const deviceFile =
    "[I2CDevices]\nCount=3\nDevice0=24C02_I2C\nDevice1=24C256_I2C\nDevice2=24C02NOERR_I2C\n"
    "[SPIDevices]\nCount=1\nDevice0=595_SPI\n"
    "[24C02_I2C]\nCC=1010\n"
    "WRITE=START,WRITE(CC,BADR,WR),WRITE(ADR1),WRITE(DIN1),WRITE(DIN2),ERR,STOP\n"
    "READ=START,WRITE(CC,BADR,WR),WRITE(ADR1),STOP,START,WRITE(CC,BADR,RD),READACK(DOUT1),READNAK(DOUT2),ERR,STOP\n"
    "[24C256_I2C]\nCC=1010\n"
    "WRITE=START,WRITE(CC,BADR,WR),WRITE(ADR2),WRITE(ADR1),WRITE(DIN1),ERR,STOP\n"
    "READ=START,WRITE(CC,BADR,WR),WRITE(ADR2),WRITE(ADR1),STOP,START,WRITE(CC,BADR,RD),READNAK(DOUT1),ERR,STOP\n"
    // A user's device whose functions have no ERR step: nothing to leave for.
    "[24C02NOERR_I2C]\nCC=1010\n"
    "WRITE=START,WRITE(CC,BADR,WR),WRITE(ADR1),WRITE(DIN1),WRITE(DIN2),STOP\n"
    "READ=START,WRITE(CC,BADR,WR),WRITE(ADR1),STOP,START,WRITE(CC,BADR,RD),READACK(DOUT1),READNAK(DOUT2),STOP\n"
    "[595_SPI]\nCC=\nOUT=WRITE(DIN1)\nTWO=WRITE(DIN1),WRITE($3C)\nIN=READ(DOUT1)\n"
    "XFER=RAW($A5, DOUT1),RAW(DIN1, DOUT2)\n";

class BusPlan : public ::testing::Test {
protected:
    void TearDown() override { project_.reset(); }

    void Open(const std::string& device)
    {
        device_ = device;
        project_ = std::make_unique<TSourceProject>(device);
        ASSERT_TRUE(project_->Loaded()) << device;
        CurrentPage = 0;
        // The main loop counts in TICK: its bit 0 clocks the data blocks.
        AddElement("TICK").MainCode = [] { GenIncf("TICK", 0, 1); };
    }

    template <typename T>
    T* Data(int type, const std::string& base, const std::string& device, const std::string& function, int y)
    {
        auto* block = static_cast<T*>(CreateObjectByType(type, 300, y));
        block->Interface = base;
        block->Device = device;
        block->Function = function;
        block->Layout();
        block->Clock->Name = "TICK.0";
        return block;
    }

    bool Build(TAssembly& assembly)
    {
        TidyProject();
        const std::string source = CompilePlanSource(dir_.File("bus.asm"));
        for (const auto& m : project_->Sink.Messages)
            ADD_FAILURE() << m.Heading << ": " << m.Text;
        if (source.empty())
            return false;
        assembly = sim_.Assemble(source);
        EXPECT_TRUE(assembly.Ok) << assembly.Errors;
        return assembly.Ok;
    }

    uint32_t Address(const TAssembly& assembly, const std::string& name) const
    {
        const auto it = assembly.Symbols.find(name);
        EXPECT_NE(it, assembly.Symbols.end()) << name;
        return it == assembly.Symbols.end() ? 0 : static_cast<uint32_t>(it->second);
    }

    TOSPIBase* SpiBase(uint8_t mode, uint8_t order)
    {
        auto* base = static_cast<TOSPIBase*>(CreateObjectByType(otSPIBase, 100, 100));
        base->Name = "SPI";
        base->Mode = mode;
        base->BitOrder = order;
        return base;
    }

    std::string Cpu() const { return GpsimProcessor(device_); }

    TScopedDeviceFile file_{deviceFile};
    std::string device_;
    std::unique_ptr<TSourceProject> project_;
    TTempDir dir_;
    TPicSim sim_;
};

// ---- I2C ----

struct TEepromRow {
    const char* Device;
    const char* Module;  // gpsim module
    const char* Part;    // device of the device file
    const char* Address; // ADR pin constant
    uint32_t Cell;       // the EEPROM byte it names
    uint8_t Mode;        // the base's stored mode: the bus code is the same
    TPlanPort Sda = {"RC.4", "portc4"}; // the device's MSSP pins, the base's defaults
    TPlanPort Scl = {"RC.3", "portc3"};
};

const TEepromRow eepromRows[] = {
    {"PIC16F887", "e24xx024", "24C02", "93", 93, imSoftware},
    {"PIC18F4520", "e24xx024", "24C02", "$41", 0x41, imHardware},
    {"PIC16F887", "e24xx256", "24C256", "300", 300, imSoftware},
    {"PIC18F4520", "e24xx256", "24C256", "4660", 4660, imSoftware},
    {"PIC16F887", "e24xx024", "24C02NOERR", "17", 17, imSoftware},
    {"PIC16F1823", "e24xx024", "24C02", "93", 93, imSoftware, {"RC.1", "portc1"}, {"RC.0", "portc0"}},
    {"PIC16F1823", "e24xx256", "24C256", "300", 300, imHardware, {"RC.1", "portc1"}, {"RC.0", "portc0"}},
    {"PIC12F509", "e24xx024", "24C02", "93", 93, imSoftware, {"GP.0", "gpio0"}, {"GP.1", "gpio1"}},
    {"PIC16F505", "e24xx024", "24C02", "93", 93, imSoftware},
};

class EepromPlan : public BusPlan, public ::testing::WithParamInterface<TEepromRow> {};

// One block writes two bytes (one for the 16-bit address) at an address,
// another reads them back into variables; the EEPROM holds them at that
// address and nowhere before it.
TEST_P(EepromPlan, WritesBytesAndReadsThemBack)
{
    const TEepromRow& row = GetParam();
    Open(row.Device);
    auto* base = static_cast<TOIIBase*>(CreateObjectByType(otIIBase, 100, 100));
    base->Name = "BUS";
    base->Mode = row.Mode;
    if (PicDevice.SdaPin.empty()) {
        // No MSSP: the bus goes on any two pins.
        base->SdaPin = row.Sda.Signal;
        base->SclPin = row.Scl.Signal;
    }
    EXPECT_EQ(base->SdaPin, row.Sda.Signal);
    EXPECT_EQ(base->SclPin, row.Scl.Signal);
    const bool wide = std::string(row.Part) == "24C256";
    auto* writer = Data<TOIIData>(otIIData, "BUS", row.Part, "WRITE", 100);
    auto* reader = Data<TOIIData>(otIIData, "BUS", row.Part, "READ", 300);
    ASSERT_TRUE(writer->Address->Visible && reader->Address->Visible);
    EXPECT_EQ(writer->Address->Kind, wide ? pk16 : pk8);
    ASSERT_TRUE(writer->DataIn[0]->Visible && reader->DataOut[0]->Visible);
    EXPECT_EQ(bool(writer->DataIn[1]->Visible), !wide);
    EXPECT_EQ(bool(reader->DataOut[1]->Visible), !wide);
    writer->Address->Name = reader->Address->Name = row.Address;
    writer->DataIn[0]->Name = "165";
    writer->DataIn[1]->Name = "$5A";
    reader->DataOut[0]->Name = "FIRST";
    reader->DataOut[1]->Name = "SECOND";
    TAssembly assembly;
    ASSERT_TRUE(Build(assembly));

    const std::string cpu = Cpu();
    std::ostringstream script;
    script << cpu << ".frequency = 4000000\n"
           << "module library libgpsim_modules\n"
           << "module load " << row.Module << " ee\n"
           << "module load pullup pusda\nmodule load pullup puscl\n"
           << "pusda.resistance = 4700\npuscl.resistance = 4700\n"
           << "node sda\nnode scl\n"
           << "attach sda " << row.Sda.Pin << " ee.SDA pusda.pin\n"
           << "attach scl " << row.Scl.Pin << " ee.SCL puscl.pin\n"
           << "break c 3000000\nrun\necho RESULTS\n"
           << "reg(" << Hex(Address(assembly, "FIRST")) << ")\n";
    if (!wide)
        script << "reg(" << Hex(Address(assembly, "SECOND")) << ")\n";
    script << "ee.eeData[" << row.Cell << "]\n"
           << "ee.eeData[" << row.Cell - 1 << "]\n";
    const std::string log = RunGpsim(assembly.CodFile, script.str());
    const std::vector<uint32_t> values = ResultValues(log);
    ASSERT_EQ(values.size(), wide ? 3u : 4u) << log;
    size_t i = 0;
    EXPECT_EQ(values[i++], 165u) << "FIRST";
    if (!wide) {
        EXPECT_EQ(values[i++], 0x5Au) << "SECOND";
    }
    EXPECT_EQ(values[i++], 165u) << "EEPROM cell";
    EXPECT_NE(values[i++], 165u) << "EEPROM cell before";
}

INSTANTIATE_TEST_SUITE_P(Devices, EepromPlan, ::testing::ValuesIn(eepromRows),
                         [](const auto& info) {
                             return std::string(info.param.Device) + "_" + info.param.Part + "_mode" +
                                    std::to_string(info.param.Mode);
                         });

// ---- SPI ----

// The bus pins on one port: the base's defaults on PORTC; on the GPIO of the
// baseline core (GP2 is the timer clock input after reset, GP3 input only).
struct TSpiPins {
    const char* Port; // gpsim's register name
    int Sck, Sdo, Cs;
    std::vector<int> Inputs; // pulled up
};

const TSpiPins portCPins{"portc", 3, 5, 1, {0, 2, 4}};
const TSpiPins gpioPins{"gpio", 1, 0, 4, {3}};

std::string PinName(const TSpiPins& pins, int bit)
{
    return (std::string(pins.Port) == "gpio" ? "GP." : "RC.") + std::to_string(bit);
}

// The port values written in order, from gpsim's write log.
std::vector<uint32_t> PortWrites(const std::string& logFile, const std::string& port)
{
    std::vector<uint32_t> writes;
    const std::string log = FileText(logFile);
    const std::regex write("Wrote: 0x([0-9a-fA-F]+) to " + port + "\\(");
    for (std::sregex_iterator it(log.begin(), log.end(), write), end; it != end; ++it)
        writes.push_back(static_cast<uint32_t>(std::stoul((*it)[1].str(), nullptr, 16)));
    return writes;
}

struct TSpiFrame {
    std::vector<int> Bits;  // SDO at each sampling edge, in time order
    int IdleBefore = -1;    // SCK when chip select becomes active
    int IdleAfter = -1;     // SCK when it becomes inactive
    std::vector<int> SckAtSdoChange;
};

// The first transaction: from chip select going low to it going high,
// sampling SDO where SCK rises (sampleOnRise) or falls.
TSpiFrame FirstFrame(const std::vector<uint32_t>& writes, const TSpiPins& pins, bool sampleOnRise)
{
    TSpiFrame frame;
    bool selected = false;
    uint32_t previous = writes.empty() ? 0 : writes.front();
    const int SckBit = pins.Sck, SdoBit = pins.Sdo, CsBit = pins.Cs;
    for (uint32_t value : writes) {
        const int sck = (value >> SckBit) & 1, cs = (value >> CsBit) & 1;
        const int sckBefore = (previous >> SckBit) & 1, csBefore = (previous >> CsBit) & 1;
        if (!selected && csBefore && !cs) {
            selected = true;
            frame.IdleBefore = sck;
        } else if (selected && !csBefore && cs) {
            frame.IdleAfter = sck;
            break;
        } else if (selected && sck != sckBefore && sck == (sampleOnRise ? 1 : 0)) {
            frame.Bits.push_back((value >> SdoBit) & 1);
        } else if (selected && ((value ^ previous) >> SdoBit & 1)) {
            frame.SckAtSdoChange.push_back(sck);
        }
        previous = value;
    }
    return frame;
}

struct TSpiRow {
    const char* Device;
    uint8_t Mode;
    uint8_t Order;
    const TSpiPins& Pins = portCPins;
};

// A base in the row's mode and bit order and a data block running the
// device file's function, on the row's pins.
class SpiPlan : public BusPlan, public ::testing::WithParamInterface<TSpiRow> {
protected:
    TOSPIData* OpenWithSpi(const std::string& function)
    {
        const TSpiRow& row = GetParam();
        Open(row.Device);
        // The baseline rows read SDI on GP3, MCLR by default: freed, as a
        // user wiring SDI there would.
        if (&row.Pins == &gpioPins)
            FreeConfigurationPins();
        TOSPIBase* base = SpiBase(row.Mode, row.Order);
        base->SckPin = PinName(row.Pins, row.Pins.Sck);
        base->SdoPin = PinName(row.Pins, row.Pins.Sdo);
        base->SdiPin = PinName(row.Pins, row.Pins.Inputs.back());
        auto* data = Data<TOSPIData>(otSPIData, "SPI", "595", function, 100);
        data->ChipSelectPin = PinName(row.Pins, row.Pins.Cs);
        return data;
    }
};

class SpiModePlan : public SpiPlan {};

// Clock idle level, sampling edge and bit order as the mode and order ask;
// the chip select frames exactly the eight bits of the byte. Data changes
// while the clock idles in phase 0 and while it is active in phase 1.
TEST_P(SpiModePlan, ShiftsTheByteOutInTheModeAndOrderChosen)
{
    const TSpiRow& row = GetParam();
    TOSPIData* data = OpenWithSpi("OUT");
    ASSERT_TRUE(data->DataIn[0]->Visible);
    data->DataIn[0]->Name = "$A6";
    TAssembly assembly;
    ASSERT_TRUE(Build(assembly));

    const std::string logFile = dir_.File("portc.log");
    std::ostringstream script;
    // Pull-ups on the port's inputs: gpsim writes a nibble with a floating
    // input into the log as "?", hiding the clock beside it.
    script << "module library libgpsim_modules\n";
    for (int bit : row.Pins.Inputs)
        script << "module load pullup in" << bit << "\nnode n" << bit << "\nattach n" << bit << " in" << bit
               << ".pin " << row.Pins.Port << bit << "\n";
    script << "break c 20000\nrun\nlog on " << logFile << "\nlog w " << row.Pins.Port << "\nbreak c 40000\nrun\n";
    RunGpsim(assembly.CodFile, script.str());
    const bool clockIdleHigh = row.Mode >= 2;
    const bool sampleOnRise = row.Mode == 0 || row.Mode == 3;
    const TSpiFrame frame = FirstFrame(PortWrites(logFile, row.Pins.Port), row.Pins, sampleOnRise);
    ASSERT_EQ(frame.Bits.size(), 8u);
    EXPECT_EQ(frame.IdleBefore, clockIdleHigh ? 1 : 0);
    EXPECT_EQ(frame.IdleAfter, clockIdleHigh ? 1 : 0);
    const bool phase1 = row.Mode == 1 || row.Mode == 3;
    ASSERT_FALSE(frame.SckAtSdoChange.empty());
    for (int sck : frame.SckAtSdoChange)
        EXPECT_EQ(sck, int(clockIdleHigh != phase1));
    uint32_t byte = 0;
    for (size_t i = 0; i < 8; ++i)
        if (frame.Bits[i])
            byte |= row.Order == boMsbFirst ? 0x80u >> i : 1u << i;
    EXPECT_EQ(byte, 0xA6u);
}

const TSpiRow spiRows[] = {
    {"PIC16F887", 0, boMsbFirst}, {"PIC16F887", 1, boMsbFirst}, {"PIC16F887", 2, boLsbFirst},
    {"PIC16F887", 3, boMsbFirst}, {"PIC18F4520", 0, boLsbFirst}, {"PIC18F4520", 1, boMsbFirst},
    {"PIC18F4520", 2, boMsbFirst}, {"PIC18F4520", 3, boLsbFirst}, {"PIC16F1823", 0, boMsbFirst},
    {"PIC16F1823", 3, boLsbFirst}, {"PIC16F505", 0, boMsbFirst}, {"PIC16F505", 3, boLsbFirst},
    {"PIC12F509", 0, boMsbFirst, gpioPins}, {"PIC12F509", 2, boLsbFirst, gpioPins},
};

INSTANTIATE_TEST_SUITE_P(Modes, SpiModePlan, ::testing::ValuesIn(spiRows), [](const auto& info) {
    return std::string(info.param.Device) + "_mode" + std::to_string(info.param.Mode) +
           (info.param.Order == boMsbFirst ? "_msb" : "_lsb");
});

class SpiReadPlan : public SpiPlan {};

// A byte read with the data input held high arrives in the block's output
// variable whole (the baseline core's RETLW 0 must not clear it).
TEST_P(SpiReadPlan, ReadsTheLevelsOfTheDataInput)
{
    const TSpiRow& row = GetParam();
    TOSPIData* data = OpenWithSpi("IN");
    ASSERT_TRUE(data->DataOut[0]->Visible);
    data->DataOut[0]->Name = "GOT";
    TAssembly assembly;
    ASSERT_TRUE(Build(assembly));

    std::ostringstream script;
    script << "module library libgpsim_modules\nmodule load pullup sdi\nnode n_sdi\nattach n_sdi sdi.pin "
           << row.Pins.Port << row.Pins.Inputs.back() << "\nbreak c 40000\nrun\necho RESULTS\nreg("
           << Hex(Address(assembly, "GOT")) << ")\n";
    const std::vector<uint32_t> values = ResultValues(RunGpsim(assembly.CodFile, script.str()));
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], 0xFFu);
}

INSTANTIATE_TEST_SUITE_P(Devices, SpiReadPlan,
                         ::testing::Values(TSpiRow{"PIC16F887", 0, boMsbFirst}, TSpiRow{"PIC16F505", 0, boMsbFirst},
                                           TSpiRow{"PIC12F509", 0, boMsbFirst, gpioPins}),
                         [](const auto& info) { return std::string(info.param.Device); });

class SpiLoopPlan : public SpiPlan {};

// SDO looped back to SDI: each RAW transfer reads, bit for bit, the byte it
// sends, so the read path samples SDI at the mode's edge and assembles the
// bits in the chosen order. The pins RAW(x, DOUTi) stores into are shown,
// so the plan can wire them.
TEST_P(SpiLoopPlan, RawTransfersReadBackTheByteSentThroughALoop)
{
    const TSpiRow& row = GetParam();
    TOSPIData* data = OpenWithSpi("XFER");
    AddElement("GOT1");
    AddElement("GOT2");
    ASSERT_TRUE(data->DataOut[0]->Visible && data->DataOut[1]->Visible && data->DataIn[0]->Visible);
    data->DataIn[0]->Name = "$3C";
    data->DataOut[0]->Name = "GOT1";
    data->DataOut[1]->Name = "GOT2";
    TAssembly assembly;
    ASSERT_TRUE(Build(assembly));

    std::ostringstream script;
    script << "node loop\nattach loop " << row.Pins.Port << row.Pins.Sdo << " " << row.Pins.Port
           << row.Pins.Inputs.back() << "\nbreak c 40000\nrun\necho RESULTS\n"
           << "reg(" << Hex(Address(assembly, "GOT1")) << ")\n"
           << "reg(" << Hex(Address(assembly, "GOT2")) << ")\n";
    const std::string log = RunGpsim(assembly.CodFile, script.str());
    const std::vector<uint32_t> values = ResultValues(log);
    ASSERT_EQ(values.size(), 2u) << log;
    EXPECT_EQ(values[0], 0xA5u);
    EXPECT_EQ(values[1], 0x3Cu);
}

// Not on the PIC12F509 rows: their SDI is GP3, the reset pin in the default
// configuration, and a low SDO looped into it resets the chip.
INSTANTIATE_TEST_SUITE_P(Modes, SpiLoopPlan, ::testing::ValuesIn(spiRows, spiRows + std::size(spiRows) - 2),
                         [](const auto& info) {
    return std::string(info.param.Device) + "_mode" + std::to_string(info.param.Mode) +
           (info.param.Order == boMsbFirst ? "_msb" : "_lsb");
});

class ShiftRegisterSpiPlan : public BusPlan, public ::testing::WithParamInterface<const char*> {};

// A 74HC595 on the bus: SCK shifts, SDO feeds its data input, the chip
// select's rising edge at the end of the transaction latches; its outputs
// drive PORTD, which shows the byte of the data block.
TEST_P(ShiftRegisterSpiPlan, LatchesTheByteIntoA595)
{
    Open(GetParam());
    SpiBase(0, boMsbFirst);
    auto* data = Data<TOSPIData>(otSPIData, "SPI", "595", "TWO", 100);
    data->DataIn[0]->Name = "201";
    TAssembly assembly;
    ASSERT_TRUE(Build(assembly));

    std::ostringstream script;
    script << "module library libgpsim_modules\nmodule load TTL595 sr\n"
           << "module load pullup mr\nmodule load pulldown oe\n"
           << "node sck\nnode sdo\nnode rck\nnode nmr\nnode noe\n"
           << "attach sck portc3 sr.SCK\nattach sdo portc5 sr.Ds\nattach rck portc1 sr.RCK\n"
           << "attach nmr mr.pin sr.MR\nattach noe oe.pin sr.OE\n";
    for (int q = 0; q < 8; ++q)
        script << "node q" << q << "\nattach q" << q << " sr.Q" << q << " portd" << q << "\n";
    script << "break c 60000\nrun\necho RESULTS\nportd\n";
    const std::string log = RunGpsim(assembly.CodFile, script.str());
    const std::vector<uint32_t> values = GpsimValues(log);
    ASSERT_EQ(values.size(), 1u) << log;
    // The second byte, $3C, pushed the first one (201) on to QS.
    EXPECT_EQ(values[0], 0x3Cu);
}

INSTANTIATE_TEST_SUITE_P(Devices, ShiftRegisterSpiPlan, ::testing::Values("PIC16F887", "PIC18F4520"));

} // namespace
