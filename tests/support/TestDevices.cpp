/*
 * Builds hand-made device records for tests, one for each core family. A shared helper fills the
 * fields every core needs, and each device function then adds its own ports, registers and RAM
 * ranges. Addresses are decimal strings. The third field of each register and range is a bank bit
 * mask: bit 0 is bank 0, bit 1 is bank 1, and so on.
 */
#include "support/TestDevices.h"

namespace {

// Every bit set, so the mask covers each of the 32 banks of the enhanced part.
constexpr uint32_t AllBanks = 0xFFFFFFFF;

TTestDevice Device(const std::string& name, uint16_t core, uint16_t banks, uint16_t pages, uint16_t highest)
{
    TTestDevice d;
    d.Device.Name = name;
    d.Device.CoreFamily = core;
    d.Device.RamBanks = banks;
    d.Device.RomPages = pages;
    // PIC18 gets 0, baseline 512, and mid-range and enhanced 2048.
    d.Device.WordsPerPage = core == cfPic18 ? 0 : (core == cfBaseline ? 512 : 2048);
    // The size is pages times 2048 on every core, e.g. 4 pages give 8192.
    d.Device.ProgramSize = pages * 2048u;
    d.Device.HighestRamAddress = highest;
    return d;
}

} // namespace

TTestDevice Baseline12F509()
{
    TTestDevice d = Device("PIC12F509", cfBaseline, 2, 2, 0x3F);
    d.Device.GpioPorts = true;
    d.Device.PortPresent[0] = true;
    d.Device.PortADirection = "00111111";
    d.Device.HasOscCal = true;
    // Mask 3 puts these registers in both banks of this two-bank part.
    d.Registers = {{"0", "INDF", 3}, {"1", "TMR0", 3}, {"2", "PCL", 3}, {"3", "STATUS", 3},
        {"4", "FSR", 3}, {"5", "OSCCAL", 3}, {"6", "GPIO", 3}};
    // "48" to "63" with mask 2 is 0x30-0x3F in bank 1 only.
    d.Ranges = {{"7", "15", 3}, {"16", "31", 1}, {"48", "63", 2}};
    return d;
}

TTestDevice MidRange16F887()
{
    TTestDevice d = Device("PIC16F887", cfMidRange, 4, 4, 0x1FF);
    d.Device.HasInterrupts = true;
    d.Device.HasOptionReg = true;
    // Marks ports A to E, entries 0 through 4.
    for (int port = 0; port < 5; ++port)
        d.Device.PortPresent[static_cast<size_t>(port)] = true;
    d.Device.PortADirection = "11111111";
    d.Device.PortEDirection = "00001111";
    d.Registers = {{"0", "INDF", 15}, {"1", "TMR0", 5}, {"3", "STATUS", 15}, {"4", "FSR", 15},
        {"5", "PORTA", 1}, {"6", "PORTB", 5}, {"7", "PORTC", 1}, {"9", "PORTE", 1}, {"10", "PCLATH", 15},
        {"11", "INTCON", 15}, {"134", "TRISB", 10}};
    d.Ranges = {{"32", "111", 1}, {"112", "127", 15}, {"160", "239", 2}, {"288", "367", 4}, {"416", "495", 8}};
    return d;
}

TTestDevice Enhanced16F1825()
{
    TTestDevice d = Device("PIC16F1825", cfEnhanced, 32, 4, 0xFFF);
    d.Device.HasInterrupts = true;
    d.Device.PortPresent[0] = true;
    d.Device.PortPresent[2] = true;
    // INDF0, STATUS and INTCON appear in every bank, while the ports appear in bank 0 only.
    d.Registers = {{"0", "INDF0", AllBanks}, {"3", "STATUS", AllBanks}, {"11", "INTCON", AllBanks},
        {"12", "PORTA", 1}, {"14", "PORTC", 1}};
    d.Ranges = {{"32", "111", 1}, {"112", "127", AllBanks}, {"160", "239", 2}, {"288", "367", 4}};
    return d;
}

TTestDevice Pic18F4520()
{
    TTestDevice d = Device("PIC18F4520", cfPic18, 16, 1, 0xFFF);
    d.Device.HasInterrupts = true;
    for (int port = 0; port < 5; ++port)
        d.Device.PortPresent[static_cast<size_t>(port)] = true;
    d.Registers = {{"3968", "PORTA", 1}, {"3969", "PORTB", 1}, {"4040", "FSR0L", 1}, {"4082", "INTCON", 1}};
    d.Ranges = {{"0", "127", 1}, {"128", "255", 1}, {"256", "511", 2}};
    return d;
}
