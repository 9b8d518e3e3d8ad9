/*
 * Helpers for sweeping plans over every offered device: they list the devices, pick port pins the
 * loaded PicDevice really has, and classify a build. BuildOutcome runs Check first and returns
 * early if it reports errors. Otherwise it compiles and assembles the plan, reducing the messages
 * to catalogue numbers and a fault text. The pin helpers read PicDevice, so a device must be
 * loaded before they are called.
 */
#include "DeviceSweep.h"

#include "PlanCompile.h"

#include "codegen/GEN.h"
#include "model/MessageCatalogue.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/RamAlloc.h"
#include "support/PicDatFile.h"
#include "support/PicSim.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"

#include <algorithm>


namespace {

constexpr int HighestMessageNumber = 999;
constexpr int ProgramTooLargeMessage = 39;

// The catalogue number of a shown message line; 0 when none matches.
int MessageNumber(const std::string& line)
{
    // Each number's text is tried as a suffix of the line, and the lowest matching number wins.
    for (int n = 1; n <= HighestMessageNumber; ++n) {
        const std::string text = MessageText(n);
        if (!text.empty() && line.ends_with(text))
            return n;
    }
    return 0;
}

} // namespace

std::vector<std::string> OfferedDevices()
{
    TScopedPicDat picDat(GeneratedPicDatPath(), "PIC16F887");
    std::vector<std::string> names;
    std::string text;
    FillDeviceList(names, text);
    return names;
}

std::string FirstPort()
{
    if (PicDevice.GpioPorts)
        return "GP";
    // The table has no 'I'. PortPresent index i names port R plus letters[i].
    const char letters[] = "ABCDEFGHJ";
    for (size_t i = 0; i < PortFlagCount; ++i)
        if (PicDevice.PortPresent[i])
            return std::string("R") + letters[i];
    return "RA";
}

std::string PinOfFirstPort(int n)
{
    size_t port = 0;
    // Stops at the first present port, or at the last index if none is present.
    while (!PicDevice.GpioPorts && port + 1 < PortFlagCount && !PicDevice.PortPresent[port])
        ++port;
    int bit = n;
    // Example: pins 0b00101101 (bits 0, 2, 3 and 5) with n = 2 gives bit 3. An n past the last pin
    // leaves bit at 8. A mask of 0 uses n itself as the bit.
    if (const uint8_t pins = PicDevice.PortPins[port]) {
        for (bit = 0; bit < 8; ++bit)
            if ((pins & 1u << bit) && n-- == 0)
                break;
    }
    return FirstPort() + "." + std::to_string(bit);
}

std::string PinOfDevice(int n)
{
    if (PicDevice.GpioPorts)
        return PinOfFirstPort(n);
    const char letters[] = "ABCDEFGHJ";
    for (size_t port = 0; port < PortFlagCount; ++port) {
        if (!PicDevice.PortPresent[port])
            continue;
        // A port whose pin mask is 0 counts as having all eight pins.
        const uint8_t pins = PicDevice.PortPins[port] ? PicDevice.PortPins[port] : 0xFF;
        for (int bit = 0; bit < 8; ++bit)
            if ((pins & 1u << bit) && n-- == 0)
                return std::string("R") + letters[port] + "." + std::to_string(bit);
    }
    return FirstPort() + ".8"; // more pins than the device has: Check refuses it
}

TBuildOutcome BuildOutcome()
{
    TRecordingSink sink;
    TTempDir dir;
    TidyProject();
    // As the build action: errors of Check end the build before the assembler runs.
    AllocateRam();
    CheckAllObjects();
    TBuildOutcome outcome;
    bool errors = false;
    // Moves every recorded message into the outcome and notes whether any was an error, then
    // empties the sink so the next stage starts fresh.
    const auto take = [&] {
        for (const auto& m : sink.Messages) {
            outcome.Messages.push_back(MessageNumber(m.Text));
            outcome.Faults += m.Heading + ": " + m.Text + "\n";
            errors = errors || m.Kind == mkError;
        }
        sink.Messages.clear();
    };
    take();
    if (errors) {
        outcome.Result = brRefused;
        return outcome;
    }
    // Hints from Check are dropped here, so the outcome reflects only the compile stage.
    outcome.Messages.clear();
    outcome.Faults.clear();
    const std::string source = CompilePlanSource(dir.File("sweep.asm"));
    take();
    // No source and no refusal leaves Result at its initial value.
    if (source.empty()) {
        outcome.Faults += "no source\n";
        return outcome;
    }
    const auto tooLarge = [](int n) { return n == ProgramTooLargeMessage; };
    // Only when every message is 39 does the build count as too large. Any other message goes on
    // to assembly.
    if (!outcome.Messages.empty() && std::all_of(outcome.Messages.begin(), outcome.Messages.end(), tooLarge)) {
        outcome.Result = brTooLarge;
        return outcome;
    }
    const TAssembly assembly = TPicSim().Assemble(source);
    if (!assembly.Ok)
        outcome.Faults += assembly.Errors;
    // A compile error, or a failed assembly, leaves Result unchanged.
    if (assembly.Ok && !errors)
        outcome.Result = outcome.Messages.empty() ? brClean : brHinted;
    return outcome;
}
