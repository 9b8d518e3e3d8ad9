// The initialisation after SYS_INIT and the start of the main loop.

#include "codegen/ClearRam.h"
#include "codegen/GEN.h"
#include "codegen/Interrupt.h"
#include "codegen/PassTime.h"
#include "codegen/SysRoutines.h"
#include "codegen/UQText.h"
#include "codegen/UQTextInternal.h"
#include "model/DeviceConfig.h"
#include "model/PicDevice.h"
#include "model/ProjectHeaders.h"
#include "model/RamAlloc.h"
#include "model/Timing.h"
#include "model/Requirements.h"

#include <string>

namespace {

// Port letters in the order of the device's port flags.
constexpr char PortLetters[PortFlagCount + 1] = "ABCDEFGHJ";

constexpr uint32_t OptionPullUpsOn = 15;
constexpr uint32_t BaselineOption = 79;
constexpr uint32_t MidRangeOption = 143;
constexpr uint32_t Pic18Timer0Control = 223;
constexpr uint32_t PeriodTimer0Clock = 0x40;   // T0CS = Fosc/4, prescaler 1:1
constexpr uint32_t PeriodTimer0Control = 0x80; // T0EN, 8 bits, postscaler 1:1

size_t TableIndex(char letter) { return static_cast<size_t>(letter - 'A'); }

// A GPIO device whose header also names the port PORTB (12F519) has one
// register under two names: it is written as GPIO only, as a second write of
// its direction would make every pin an input again.
bool IsGpioAlias(char letter)
{
    int gpio = 0;
    int port = 0;
    int mask = 0;
    return PicDevice.GpioPorts && FindRegister("GPIO", gpio, mask) &&
           FindRegister(std::string("PORT") + letter, port, mask) && gpio == port;
}

template <typename Write>
void ForEachPresentPort(Write write)
{
    for (size_t i = 0; i < PortFlagCount; ++i)
        if (PicDevice.PortPresent[i] && !IsGpioAlias(PortLetters[i]))
            write(i, PortLetters[i]);
}

void WritePortOutputs()
{
    GenEmptyLine();
    GenComment("Set output before direction");
    GenEmptyLine();
    if (PicDevice.GpioPorts) {
        WriteBitsTo(PortInitBits[0], "GPIO");
        GenEmptyLine();
    }
    ForEachPresentPort([](size_t, char letter) {
        WriteBitsTo(PortInitBits[TableIndex(letter)], std::string("PORT") + letter);
        GenEmptyLine();
    });
}

void WritePortDirections()
{
    GenComment("set direction");
    GenEmptyLine();
    if (PicDevice.GpioPorts) {
        GenMovlwText("B'" + PortDirBits[0] + "'");
        if (Core12Bit)
            GenTris("GPIO");
        else
            GenMovwf("TRISIO", 0);
        GenEmptyLine();
    }
    ForEachPresentPort([](size_t, char letter) {
        // The baseline core sets every port's direction with TRIS (PORTD and
        // PORTE too, on the parts that have them); elsewhere a port without a
        // direction register (the input-only RE3 of 28-pin parts) has none.
        const std::string tris = std::string("TRIS") + letter;
        if (!Core12Bit && !IsRegisterName(tris))
            return;
        GenMovlwText("B'" + PortDirBits[TableIndex(letter)] + "'");
        if (Core12Bit)
            GenTris(std::string("PORT") + letter);
        else
            GenMovwf(tris, 0);
        GenEmptyLine();
    });
    GenEmptyLine();
}

// A core without interrupts has no port-change enable to set.
void WritePortChangeEnable()
{
    const std::string bit = PortChangeEnableBit();
    if (bit.empty())
        return;
    GenComment("interrupt on change");
    WritePulseInputChangeEnables();
    GenBsf(bit);
}

// Fosc/4 without prescaler, 8 bits, a period of one tick, running.
void WritePeriodTimer0Setup()
{
    GenMovlw(PeriodTimer0Clock, 0);
    GenMovwf("T0CON1", 0);
    GenMovlw(static_cast<uint32_t>(TimerTickCycles - 1), 0);
    GenMovwf("TMR0H", 0);
    GenMovlw(PeriodTimer0Control, 0);
    GenMovwf("T0CON0", 0);
}

void WriteTimer0Setup()
{
    const uint32_t option = ProjectSettings.PortBPullUps ? OptionPullUpsOn : Core12Bit ? BaselineOption : MidRangeOption;
    if (Core12Bit) {
        GenComment("Timer 0");
        GenMovlw(option, 0);
        GenOption();
        if (Timer0Is16Bit)
            WritePortChangeEnable();
    } else if (!Core16Bit) {
        GenComment("Timer 0");
        if (PicDevice.HasOptionReg) {
            GenMovlw(option, 0);
            GenMovwf("OPTION_REG", 0);
        }
        if (Timer0HasPeriodRegister())
            WritePeriodTimer0Setup();
        if (NeedTimerInt)
            GenBsf(FindTaggedText("T0IE"));
        if (Timer0Is16Bit)
            WritePortChangeEnable();
    } else {
        if (NeedTimerInt) {
            GenComment("Timer 0");
            if (IsRegisterName("T0CON")) {
                GenMovlw(Pic18Timer0Control, 0);
                GenMovwf("T0CON", 0);
            }
            GenBsf(FindTaggedText("T0IE"));
        }
        if (ProjectSettings.PortBPullUps) {
            GenComment("PORTB pull up on");
            GenBcf("INTCON2,RBPU");
        }
        if (Timer0Is16Bit)
            WritePortChangeEnable();
    }
    GenEmptyLine();
}

// The device's register initialisations.
void WriteDeviceRegisterInits()
{
    for (const TDeviceOption& option : DeviceOptions) {
        if (option.Key != "I")
            continue;
        GenComment(option.OptionText);
        if (option.Value != 0) {
            GenMovlw(option.Value, 0);
            GenMovwf(option.RegisterName, 0);
        } else {
            GenClrf(option.RegisterName, 0);
        }
        GenEmptyLine();
    }
}

void WriteVariableInits()
{
    GenEmptyLine();
    GenComment("init vars");
    GenEmptyLine();
    for (const TSignalRec& signal : SignalList)
        if (!signal.Port && signal.Initial != "00000000")
            WriteBitsTo(signal.Initial, signal.Name);
    GenEmptyLine();
}

void WriteInterruptEnable()
{
    if (NeedTimerInt)
        GenClrf(Timer0Register(), 0);
    if (!PicDevice.HasInterrupts)
        return;
    GenComment("enable interrupts");
    if (NeedTimerInt)
        GenBcf(FindTaggedText("T0IF"));
    if (Timer0Is16Bit && !PortChangeFlagBit().empty())
        GenBcf(PortChangeFlagBit());
    if (NeedInterrupt)
        GenBsf("INTCON,GIE");
    GenEmptyLine();
}

void WriteDirectionsAndRegisters()
{
    WritePortDirections();
    GenComment("init some registers");
    GenEmptyLine();
    WriteTimer0Setup();
    WriteDeviceRegisterInits();
}

} // namespace

void WriteResetRegisters()
{
    WriteOscAndAnalogOff();
    WriteDirectionsAndRegisters();
}

void WriteOscAndAnalogOff()
{
    GenForgetBank();
    if (PicDevice.HasInterrupts) {
        GenClrf("INTCON", 0);
        GenEmptyLine();
    }
    // Devices whose internal oscillator has no frequency register (12F509)
    // run it as chosen in the configuration word alone.
    if (ProjectInfo.InternalOsc && !ProjectInfo.InternalOscRegister.empty()) {
        const std::string& reg = ProjectInfo.InternalOscRegister;
        GenComment("Set internal oscillator");
        GenMovf(reg, 0, 0);
        GenAndlw(ProjectInfo.InternalOscMask, 0);
        GenIorlw(ProjectInfo.InternalOscValue * ProjectInfo.InternalOscMultiplier, 0);
        GenMovwf(reg, 0);
        GenEmptyLine();
    }
    if (PicDevice.HasAdc) {
        GenComment("A/D off");
        if (PicDevice.AdcOffSetsAdcon1) {
            GenMovlw(PicDevice.AdcOffAdcon1Value, 0);
            GenMovwf("ADCON1", 0);
        }
        if (PicDevice.AdcOffClearsAdcon2)
            GenClrf("ADCON2", 0);
        for (const char* reg : AnalogSelectRegisters)
            if (IsRegisterName(reg))
                GenClrf(reg, 0);
        GenEmptyLine();
    }
}

void WriteInitialisation()
{
    WriteSectionTitle("Initialisation");
    GenLabel("SYS_INIT");
    // The jump here selected this page; the code may run on into the next.
    GenUpdatePage(ProgramCounter);
    if (Core12Bit || Core14Bit) {
        GenClrf(Core12Bit ? "FSR" : "STATUS", 0);
        GenSetBank(1);
    } else {
        GenForgetBank();
    }
    if (Core14Bit && PicDevice.HasOscCal) {
        GenCall("CALIBRATION_VALUE");
        GenMovwf("OSCCAL", 0);
    }
    RunElementPhase(&TOBauteil::GenInitStart, &TOBauteil::PageInitStart);
    WriteOscAndAnalogOff();
    WritePortOutputs();
    WriteDirectionsAndRegisters();
    WriteClearRam();
    GenForgetBank();
    WriteVariableInits();
    RunElementPhase(&TOBauteil::GenInitEnd, &TOBauteil::PageInitEnd);
    WriteInterruptEnable();
}

void WriteMainStart()
{
    WriteSectionTitle("Main program");
    GenEmptyLine();
    GenLabel("MAIN");
    GenForgetBank();
    ForgetPassTime();
    if (ProjectSettings.Watchdog) {
        GenEmptyLine();
        GenClrwdt();
        GenEmptyLine();
    }
    // Without a converter no read routine exists to call (message 38 was shown).
    if (PicDevice.HasAdc)
        for (int n = 0; n < AdcChannelMarks; ++n)
            if (AdcUsed[static_cast<size_t>(n)])
                GenCall("READ_AN" + std::to_string(n));
    RunElementPhase(&TOBauteil::GenMainStart, &TOBauteil::PageMainStart);
}
