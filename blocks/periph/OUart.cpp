/*
 * Models one PIC UART for the editor and the code generator: it checks its settings against the
 * device, saves and loads its record in the current and an older layout, and draws itself. At
 * generation, CollectRequirements reserves the time-out counter, the RSFLAG byte and the buffers,
 * and sets TransmitUsed, ReceiveUsed and the two sizes. GenInitEnd and the interrupt code read
 * those, so it has to run before them. GenTimerTick advances the time-out counter that the receive
 * engine starts and stops. Renaming the block carries its new name into the data blocks that use
 * it as their interface.
 */
#include "blocks/periph/OUart.h"

#include "blocks/logic/BlockCode.h"
#include "blocks/periph/BusCode.h"
#include "blocks/periph/OUData.h"
#include "codegen/GEN.h"
#include "model/Canvas.h"
#include "model/DFehler.h"
#include "model/DeviceConfig.h"
#include "model/DeviceLacks.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Requirements.h"
#include "model/TickTime.h"
#include "model/Timing.h"
#include "model/UartBaud.h"

#include <algorithm>

namespace {

// Written into Flag before the base record is saved, so the record carries its layout version.
constexpr uint8_t RecordVersion = 0;
// Width given to a block read from the older layout.
constexpr int OldLayoutWidth = 100;

// Buffer bytes beyond the items: pointer and count, then per check mode the
// check bytes (and the running sum of a received frame).
constexpr uint16_t TransmitOverhead[] = {2, 3, 4};
// Both tables are indexed by CheckMode, which Load and LoadOld keep to 0..2; 10 received items in
// sum mode need 10 + 4 = 14 bytes.
constexpr uint16_t ReceiveOverhead[] = {2, 4, 4};

} // namespace

TOUart* FindUart(const std::string& name)
{
    // An empty name is never looked up and yields nullptr.
    TOBauteil* element = name.empty() ? nullptr : FindObjectByName(name);
    return element && element->Typ == otUart ? static_cast<TOUart*>(element) : nullptr;
}

// The block has no pins; only its size and name prefix are set here.
TOUart::TOUart(int x, int y) : TOBauteil(nullptr, x, y)
{
    Typ = otUart;
    Prefix = "UA";
    Name = "UA";
    Width = 120;
    Height = 60;
}

void TOUart::Check()
{
    TOBauteil::Check();
    CheckDeviceHasUart(Name, UartNumber);
    // The baud setting is asked for only for a UART number below the device's count.
    if (UartNumber < PicDevice.UartCount)
        CheckDeviceMakesBaudRate(Name, BaudIndex, UartBaudSetting(BaudIndex, UartNumber));
    if (HalfDuplex)
        CheckDeviceHasPort(Name, DirectionPin, "DIR");
    // The time-out, or the Modbus gap in its place, is counted in ticks, as
    // many as the counter passes.
    CheckTickTime(Name, TimeoutMs ? TimeoutMs : RtuGapMs(BaudIndex), 1, MaxUartTimeoutTicks);
}

void TOUart::Save(TPrjWriter& out)
{
    Flag = RecordVersion;
    TOBauteil::Save(out);
    out.WriteByte(UartNumber);
    // BaudIndex takes the low nibble and Bit9 the bits above it: index 5 with ub9Even (2) is
    // stored as 5 | 2 << 4 = 0x25.
    out.WriteByte(static_cast<uint8_t>((BaudIndex & 15) | Bit9 << 4));
    out.WriteByte(TimeoutMs);
    out.WriteByte(Spare);
    out.WriteByte(HalfDuplex);
    out.WriteByte(CheckMode);
    out.WriteShortString(DirectionPin);
}

void TOUart::ReadSettings(uint8_t packed)
{
    BaudIndex = packed & 15;
    Bit9 = packed >> 4;
    // Bit9 values past ub9Odd are refused, so the generators only ever meet the four known
    // functions.
    if (Bit9 > ub9Odd)
        throw PrjIOError("Corrupt UART record: unknown bit-9 function");
}

void TOUart::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    UartNumber = in.ReadByte();
    // Refused here so that later lookups by UART number start from a known slot.
    if (UartNumber >= UartSlotCount)
        throw PrjIOError("Corrupt UART record: unknown UART");
    ReadSettings(in.ReadByte());
    TimeoutMs = in.ReadByte();
    Spare = in.ReadByte();
    HalfDuplex = in.ReadByte();
    CheckMode = in.ReadByte();
    // Refused because CheckMode indexes the buffer overhead tables.
    if (CheckMode > ucmCrc)
        throw PrjIOError("Corrupt UART record: unknown check mode");
    DirectionPin = CutName(in.ReadShortString());
}

void TOUart::LoadOld(TPrjReader& in)
{
    TOBauteil::LoadOld(in);
    Page = in.ReadByte();
    // This layout has no packed settings byte: the baud index is read on its own, the two strings
    // are dropped, and UartNumber and TimeoutMs keep their defaults.
    in.SkipBytes(2);
    BaudIndex = in.ReadByte();
    in.SkipBytes(2);
    HalfDuplex = in.ReadByte();
    in.ReadShortString();
    in.ReadShortString();
    DirectionPin = CutName(in.ReadShortString());
    CheckMode = in.ReadByte();
    if (CheckMode > ucmCrc)
        throw PrjIOError("Corrupt UART record: unknown check mode");
    in.SkipBytes(255);
    Width = OldLayoutWidth;
}

void TOUart::Edit() { EditInDialog(); }

std::string TOUart::TxPinName() const { return PicDevice.Uart[UartNumber].TxPin; }
std::string TOUart::RxPinName() const { return PicDevice.Uart[UartNumber].RxPin; }

void TOUart::Draw(TCanvas& canvas, int x, int y)
{
    TOBauteil::Draw(canvas, x, y);
    DrawName(canvas);
    // The number is shown only on devices with more than one UART: UartNumber 1 reads "UART2".
    TextOutText(canvas, 15, 3, PicDevice.UartCount > 1 ? "UART" + std::to_string(UartNumber + 1) : "UART");
    TextOutText(canvas, 15, 20, "TxD = " + TxPinName());
    TextOutText(canvas, 15, 37, "RxD = " + RxPinName());
}

// The data blocks follow their interface's new name.
void TOUart::SetName(const std::string& name)
{
    // Taken before the base call changes Name; matching data blocks get Name as the base stored
    // it, not the argument.
    const std::string oldName = Name;
    TOBauteil::SetName(name);
    for (const auto& element : ObjList)
        if (element->Typ == otUData) {
            auto* data = static_cast<TOUData*>(element.get());
            if (data->InterfaceName == oldName)
                data->InterfaceName = Name;
        }
}

// The device data spells the names as the header does ("SP1BRG",
// "PIE1,TX1IE"); a device record without them gets the usual spelling.
std::string TOUart::Register(const std::string& base) const
{
    const std::string unit = std::to_string(UartNumber + 1);
    const std::string spelled = FindTaggedText(base + unit);
    if (!spelled.empty())
        return spelled;
    // For UART2 with no tagged spelling: "TXSTA2" on a device with several UARTs, plain "TXSTA"
    // otherwise.
    return PicDevice.UartCount > 1 ? base + unit : base;
}

std::string TOUart::InterruptBit(const std::string& reg, const std::string& kind, const std::string& suffix) const
{
    const std::string spelled = FindTaggedText(kind + std::to_string(UartNumber + 1) + suffix);
    if (!spelled.empty())
        return spelled;
    const std::string unit = PicDevice.UartCount > 1 ? std::to_string(UartNumber + 1) : "";
    // For UART2 of a multi-UART device whose interrupt register text is "3": "PIR" + "3" + "," +
    // "TX" + "2" + "IF" gives "PIR3,TX2IF".
    return reg + PicDevice.Uart[UartNumber].InterruptRegText + "," + kind + unit + suffix;
}

int64_t TOUart::TimeoutTicks() const
{
    const int64_t ticks = TimeoutMs ? MsToLoops(TimeoutMs, TimerTickCycles) : RtuGapLoops(BaudIndex);
    // An explicit time-out is converted to timer ticks; 0 falls back to the RTU gap. Either way it
    // is capped at 254.
    return std::min(ticks, MaxUartTimeoutTicks);
}

std::string TOUart::DirectionBit() const { return PortRegisterName(DirectionPin).Operand; }

// Without the UART the registers its code names do not exist: refused
// before any source is written.
void TOUart::CollectRequirements(uint16_t& tempBytes)
{
    // An 8-bit counter of ticks. GenTimerTick advances it and the receive engine compares it.
    AllocateVariable(Name + "TIMEOUT", 1);
    if (Bit9 == ub9Even || Bit9 == ub9Odd) {
        NeedParity = true;
        // Two bytes: the receive engine keeps the received ninth bit in SYS_PARITY_1.
        AllocateVariable("SYS_PARITY", 2);
    }
    if (CheckMode == ucmCrc) {
        NeedRtuCrc = true;
        // Raised to at least 4 without lowering a larger need from another block.
        tempBytes = std::max<uint16_t>(tempBytes, 4);
    }
    AllocateVariable(Name + "RSFLAG", 1);
    // Reset on each call, so a second pass does not add the overhead twice.
    TransmitSize = ReceiveSize = 0;
    TransmitUsed = ReceiveUsed = 0;
    for (const auto& element : ObjList) {
        if (element->Typ != otUData)
            continue;
        auto* data = static_cast<TOUData*>(element.get());
        if (data->InterfaceName != Name)
            continue;
        // Each data block that names this UART takes its check mode.
        data->CheckMode = CheckMode;
        const bool transmit = data->Function == udTransmit;
        uint16_t& size = transmit ? TransmitSize : ReceiveSize;
        // The buffer in each direction is as large as its largest data block. A direction counts
        // as used only when some block has at least one item.
        if (data->ItemCount() > size) {
            size = data->ItemCount();
            (transmit ? TransmitUsed : ReceiveUsed) = 1;
        }
    }
    if (TransmitUsed) {
        TransmitSize += TransmitOverhead[CheckMode];
        AllocateVariable(Name + "OUTBUF", TransmitSize);
    }
    if (ReceiveUsed) {
        ReceiveSize += ReceiveOverhead[CheckMode];
        AllocateVariable(Name + "INBUF", ReceiveSize);
    }
}

void TOUart::AllocateVars()
{
    if (HalfDuplex)
        DeclareSignal(DirectionPin, 1, false, otOutput);
}

// The device setup key carries the 1-based unit, such as "TX1" or "RX2".
void TOUart::GenPinRouting(const std::string& pin) { GenDeviceSetup(pin + std::to_string(UartNumber + 1)); }

void TOUart::GenInitEnd()
{
    TOBauteil::GenInitEnd();
    // Without any data block no pins, registers or interrupt enable are touched.
    if (!TransmitUsed && !ReceiveUsed)
        return;
    GenPinRouting("TX");
    GenPinRouting("RX");
    // The older USART drives its TX pin only as an output (so gpsim models
    // it, and so the boot loader sets it); the EUSART takes it either way.
    if (const std::string direction = DirectionOperand(TxPinName()); TransmitUsed && !direction.empty()) {
        GenComment("TX pin output");
        GenBcf(direction);
    }
    GenEmptyLine();
    const bool nineBits = Bit9 != ub9Off;
    GenComment(nineBits ? "SERIAL ENABLED, 9-bit" : "SERIAL ENABLED, 8-bit");
    // RCSTA bit 7 (SPEN) turns the port on, and bit 6 (RX9) is added for nine bits. CREN stays
    // clear here.
    GenMovlw(nineBits ? 192 : 128, 0);
    GenMovwf(Register("RCSTA"), 0);
    GenEmptyLine();
    const TBaudSetting baud = UartBaudSetting(BaudIndex, UartNumber);
    GenComment("set baudrate");
    // Only the low byte fits SPBRG. The high byte and the BRG16 choice are written only where the
    // device has the wider baud registers.
    GenMovlw(static_cast<uint32_t>(baud.Spbrg & 0xFF), 0);
    GenMovwf(Register("SPBRG"), 0);
    // Both written either way: a boot loader may have left them set.
    if (const TBaudRegisters wide = BaudRegistersOf(UartNumber); wide.Wide()) {
        GenMovlw(static_cast<uint32_t>(baud.Spbrg >> 8), 0);
        GenMovwf(wide.High, 0);
        GenComment(baud.Brg16 ? "16-bit baudrate generator" : "8-bit baudrate generator");
        GenMovlw(baud.Brg16 ? BaudControlBrg16 : 0, 0);
        GenMovwf(wide.Control, 0);
    }
    const std::string width = nineBits ? "9-Bit" : "8-Bit";
    GenComment(width + ",TRANSMIT ENABLED,ASYNCHRON," +
               (baud.Brgh ? "BRGH=1=HIGH SPEED" : "BRGH=0=LOW SPEED"));
    // TXSTA bit 5 (TXEN), plus bit 2 (BRGH) for high speed and bit 6 (TX9) for nine bits: 9-bit
    // high speed gives 36 | 64 = 100.
    GenMovlw((baud.Brgh ? 36 : 32) | (nineBits ? 64 : 0), 0);
    GenMovwf(Register("TXSTA"), 0);
    GenEmptyLine();
    GenComment("PERIPHERIE INT ENABLE");
    // Without PEIE no UART interrupt reaches the interrupt routine.
    GenBsf("INTCON,PEIE");
    GenEmptyLine();
}

void TOUart::GenTimerTick()
{
    TOBauteil::GenTimerTick();
    GenComment("time-out enabled ?");
    // The counter runs only while the counting bit is set. The receive engine sets it on each byte
    // and clears it when the frame ends.
    GenBtfss(StatusBit(RsFlagCounting));
    GenGotoOwnLabel("NO_COUNT");
    GenComment("increment time-out counter");
    GenIncf(Name + "TIMEOUT", 0, 1);
    GenOwnLabel("NO_COUNT");
    GenForgetBank();
}
