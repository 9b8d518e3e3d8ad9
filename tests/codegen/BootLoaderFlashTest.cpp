// The download through the boot loader on every device it is offered on,
// run from reset on the project's core runs with a flash model whose erase size, write size and self-write come
// from the facts table (the data sheets), not from PIC.DAT: a chip holding
// the loader program takes a second program's HEX file and some records of
// its own over a block boundary; every line is acknowledged and program
// memory then holds, byte by byte, what a chip written that way holds: the
// second program below the loader, the first one (the loader) above, the
// reset vector kept on the loader's entry and the second program's own
// reset words in BLUserStartCode. No erase or write touches the loader's code
// or leaves program memory (the configuration words). (Devices without known
// sizes or without self-write are refused: BootLoaderDevicesTest.)

#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/periph/OBoot.h"
#include "blocks/periph/OBootCode.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "model/Requirements.h"
#include "support/FileText.h"
#include "support/FlashModel.h"
#include "support/HexText.h"
#include "support/LoaderTarget.h"
#include "support/PicCoreRun.h"
#include "support/PicDatFile.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

namespace {

constexpr uint8_t Ack = 6;

struct TProgram {
    TPicSim Sim;
    TAssembly Assembly;
    std::vector<std::string> Lines; // its HEX file
};

// The boot loader block alone, its activation pin on the UART's receive pin
// (held low: the loader starts); built in the Boot-Manager download mode for
// the program sent through the loader.
void BuildBootPlan(TProgram& program, bool downloadMode)
{
    CurrentPage = 0;
    auto* boot = static_cast<TOBoot*>(CreateObjectByType(otBoot, 100, 100));
    boot->ActivationPin = PicDevice.Uart[0].RxPin;
    boot->LedUsed = false;
    boot->Enter->SetSignalName(".");
    BootManagerActive = downloadMode;
    TidyProject();
    TTempDir dir;
    const std::string source = CompilePlanSource(dir.File("plan.asm"));
    BootManagerActive = false;
    ObjList.Clear();
    program.Assembly = program.Sim.Assemble(source);
    const std::string& cod = program.Assembly.CodFile;
    std::istringstream hex(FileText(cod.substr(0, cod.size() - 4) + ".hex"));
    for (std::string line; std::getline(hex, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        if (!line.empty())
            program.Lines.push_back(line);
    }
}

uint32_t Byte(const std::string& line, size_t i) { return static_cast<uint32_t>(std::stoul(line.substr(1 + 2 * i, 2), nullptr, 16)); }

// The program-memory bytes the lines carry, by byte address.
std::map<uint32_t, uint8_t> ProgramBytes(const std::vector<std::string>& lines, uint32_t limit)
{
    std::map<uint32_t, uint8_t> bytes;
    uint32_t upper = 0;
    for (const std::string& line : lines) {
        const uint32_t type = Byte(line, 3);
        if (type == 4)
            upper = (Byte(line, 4) << 8 | Byte(line, 5)) << 16;
        if (type != 0)
            continue;
        const uint32_t address = upper + (Byte(line, 1) << 8 | Byte(line, 2));
        for (uint32_t i = 0; i < Byte(line, 0); ++i)
            if (address + i < limit)
                bytes[address + i] = static_cast<uint8_t>(Byte(line, 4 + i));
    }
    return bytes;
}

// Records of the test's own over several blocks of every size in the table,
// the last one starting inside a block and ending in the next: byte
// addresses from the middle of the free memory, the 14-bit words' high bytes
// within 6 bits.
std::vector<std::string> SpanRecords(uint32_t loaderStart)
{
    const uint32_t first = loaderStart / 2 / 0x400 * 0x400;
    std::vector<uint32_t> addresses;
    for (uint32_t k = 0; k < 24; ++k)
        addresses.push_back(first + 16 * k);
    addresses.push_back(first + 0x1F8);
    std::vector<std::string> lines = {HexUpperAddressRecord(static_cast<uint16_t>(first >> 16))};
    for (uint32_t address : addresses) {
        std::vector<uint8_t> bytes(16);
        for (uint32_t i = 0; i < 16; ++i) {
            const uint32_t a = address + i;
            bytes[i] = static_cast<uint8_t>((a * 7 + (a >> 8) + 3) & (!Core16Bit && a % 2 ? 0x3F : 0xFF));
        }
        lines.push_back(HexRecord(static_cast<uint16_t>(address), bytes));
    }
    lines.push_back(HexUpperAddressRecord(0));
    return lines;
}

struct TFlashRun {
    std::string Fault;
    std::vector<uint8_t> Replies;
    std::map<uint32_t, uint8_t> Eeprom;
    std::vector<TFlashModel::TOp> Ops;
    std::map<uint32_t, uint8_t> Bytes; // all of program memory, by byte address
};

// Program 1 in a chip whose flash the model writes; lines sent to it.
TFlashRun Download(const TProgram& loader, const std::vector<std::string>& lines)
{
    const bool pic18 = Core16Bit;
    const uint32_t cells = PicDevice.ProgramSize;
    TFlashModel flash(FlashSizesOf(PicDevice.Name, pic18, Core14Bit), cells, pic18 ? 0xFF : 0x3FFF);
    std::map<uint32_t, uint8_t> image = ProgramBytes(loader.Lines, pic18 ? cells : 2 * cells);
    for (const auto& [address, value] : image) {
        if (pic18)
            flash.Load(address, value);
        else if (address % 2 == 0)
            flash.Load(address / 2, value | static_cast<uint32_t>(image[address + 1]) << 8);
    }
    TLoaderTarget target(flash, lines, PortRegisterName(PicDevice.Uart[0].RxPin).Register);
    TFlashRun run;
    TCoreRunRequest request;
    request.Io = &target;
    for (uint32_t a = 0; a < RamMapSize; ++a)
        if ((RamMap[a].BankMask != -1 && !RamMap[a].Special) || (Core14BitEnh && a >= 0x70 && a < 0x80))
            request.Ram[a] = static_cast<uint8_t>((a * 37 + 0x5A) & 0xFF); // what a chip left there
    request.MaxCycles = 200000000;
    run.Fault = RunCore(loader.Assembly, request).Fault;
    if (run.Fault.empty() && !target.Finished())
        run.Fault = "no end within the cycle limit";
    run.Replies = target.Replies();
    run.Eeprom = target.Eeprom();
    run.Ops = flash.Ops();
    for (uint32_t cell = 0; cell < cells; ++cell) {
        const uint32_t value = flash.Read(cell);
        if (pic18) {
            run.Bytes[cell] = static_cast<uint8_t>(value);
        } else {
            run.Bytes[2 * cell] = static_cast<uint8_t>(value);
            run.Bytes[2 * cell + 1] = static_cast<uint8_t>(value >> 8);
        }
    }
    return run;
}

uint32_t ByteAddress(int64_t label) { return static_cast<uint32_t>(Core16Bit ? label : 2 * label); }

// The project on the device holds the loader program; it takes the second
// program and the span records.
void ExpectDownloadLandsByteExact(TSourceProject& project)
{
    const TFlashSizes sizes = FlashSizesOf(PicDevice.Name, Core16Bit, Core14Bit);
    ASSERT_TRUE(sizes.Known && sizes.SelfWrite) << "no data-sheet sizes in the facts table";
    TProgram loader, user;
    BuildBootPlan(loader, false);
    BuildBootPlan(user, true);
    ASSERT_TRUE(loader.Assembly.Ok && user.Assembly.Ok) << loader.Assembly.Errors << user.Assembly.Errors;
    for (const auto& m : project.Sink.Messages)
        ADD_FAILURE() << m.Text;

    const uint32_t loaderStart = ByteAddress(loader.Assembly.Symbols.at("BLStart"));
    const uint32_t userStart = ByteAddress(loader.Assembly.Symbols.at("BLUserStartCode"));
    const uint32_t bootStart = ByteAddress(loader.Assembly.Symbols.at("BLBootStartCode"));
    std::vector<std::string> lines = SpanRecords(loaderStart);
    lines.insert(lines.end(), user.Lines.begin(), user.Lines.end());
    const TFlashRun run = Download(loader, lines);
    ASSERT_EQ(run.Fault, "");
    ASSERT_EQ(run.Replies.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(run.Replies[i], Ack) << lines[i];

    const uint32_t limit = static_cast<uint32_t>(run.Bytes.size());
    const std::map<uint32_t, uint8_t> first = ProgramBytes(loader.Lines, limit);
    const std::map<uint32_t, uint8_t> second = ProgramBytes(lines, limit);
    std::map<uint32_t, uint8_t> want = first;
    for (const auto& [address, value] : second)
        if (address < loaderStart)
            want[address] = value;
    for (uint32_t i = 0; i < 8; ++i) {
        want[i] = first.at(bootStart + i);
        want[userStart + i] = second.at(i);
    }
    const uint8_t erasedHigh = Core16Bit ? 0xFF : 0x3F;
    int wrong = 0;
    for (const auto& [address, value] : run.Bytes) {
        const auto it = want.find(address);
        const uint8_t expected = it != want.end() ? it->second : (!Core16Bit && address % 2 ? erasedHigh : 0xFF);
        if (value != expected && ++wrong <= 8) {
            char text[96];
            std::snprintf(text, sizeof text, "byte 0x%05X: 0x%02X instead of 0x%02X", address, value, expected);
            ADD_FAILURE() << text;
        }
    }
    EXPECT_EQ(wrong, 0) << "wrong bytes";

    // The loader's own code stays as programmed: no erase or write between
    // BLStart and BLUserStartCode.
    const uint32_t unit = Core16Bit ? 1 : 2;
    EXPECT_FALSE(run.Ops.empty());
    for (const TFlashModel::TOp& op : run.Ops)
        EXPECT_TRUE(op.Last * unit < loaderStart || op.First * unit >= userStart)
            << (op.Erase ? " erase" : " write") << " of cells " << op.First << ".." << op.Last;
}

constexpr int Shards = 8;

class BootLoaderFlash : public ::testing::TestWithParam<int> {};

} // namespace

// Every device the loader is offered on, in shards of the device list.
TEST_P(BootLoaderFlash, DownloadLandsByteExactWithTheDataSheetsBlockSizes)
{
    std::vector<std::string> devices;
    {
        TScopedPicDat picDat(GeneratedPicDatPath(), "PIC16F887");
        std::string text;
        FillDeviceList(devices, text);
    }
    int offered = 0;
    for (size_t i = static_cast<size_t>(GetParam()); i < devices.size(); i += Shards) {
        TSourceProject project(devices[i]);
        if (!project.Loaded() || BootLoaderRefusal() != 0)
            continue;
        ++offered;
        SCOPED_TRACE(devices[i]);
        ExpectDownloadLandsByteExact(project);
    }
    EXPECT_GT(offered, 0);
    std::printf("downloads checked on %d devices\n", offered);
}

INSTANTIATE_TEST_SUITE_P(Shards, BootLoaderFlash, ::testing::Range(0, Shards));

// A PIC18 EEPROM of 1024 bytes takes a record over a 256-byte boundary in
// order: the bytes behind 0xFF land at 0x100 on, not at 0x000.
TEST(BootLoaderFlashEeprom, RecordAcrossA256ByteBoundaryLandsInOrder)
{
    for (const char* device : {"PIC18F4620", "PIC18F46K22"}) {
        TSourceProject project(device);
        ASSERT_TRUE(project.Loaded()) << device;
        ASSERT_EQ(PicDevice.EepromSize, 1024) << device;
        TProgram loader;
        BuildBootPlan(loader, false);
        ASSERT_TRUE(loader.Assembly.Ok) << loader.Assembly.Errors;
        std::vector<uint8_t> data(16);
        for (uint32_t i = 0; i < 16; ++i)
            data[i] = static_cast<uint8_t>(0xA0 + i);
        const std::vector<std::string> lines = {HexUpperAddressRecord(0xF0), HexRecord(0x00F8, data),
                                                HexUpperAddressRecord(0), ":00000001FF"};
        const TFlashRun run = Download(loader, lines);
        ASSERT_EQ(run.Fault, "") << device;
        EXPECT_EQ(run.Replies, (std::vector<uint8_t>{Ack, Ack, Ack, Ack})) << device;
        std::map<uint32_t, uint8_t> want;
        for (uint32_t i = 0; i < 16; ++i)
            want[0xF8 + i] = data[i];
        EXPECT_EQ(run.Eeprom, want) << device;
    }
}
