#include "blocks/periph/OIIBase.h"

#include "blocks/periph/BusCode.h"
#include "blocks/periph/BusTiming.h"
#include "codegen/GEN.h"
#include "codegen/UQText.h"
#include "model/Canvas.h"
#include "model/DeviceLacks.h"
#include "model/OAnschluss.h"
#include "model/PicDevice.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Requirements.h"

#include <algorithm>

namespace {

// One bus line: its port bit and its direction bit. Low drives the pin low;
// high releases it to the pull-up. The baseline core sets the directions of
// a whole port at once with TRIS: there the clock is driven by the latch,
// and the data line, which must be released for the device's acknowledge
// and data, switches between the port's start-up directions (where it is an
// output) and the same with its own bit set.
class TBusLine {
public:
    TBusLine(const std::string& pin, const char* name, bool released)
        : pin_(pin), port_(PortRegisterName(pin).Operand), direction_(DirectionOperand(pin)), name_(name),
          released_(released)
    {
    }

    // On the baseline data line W holds the driving directions afterwards.
    void Low() const
    {
        GenComment(name_ + " low");
        GenBcf(port_);
        if (!Core12Bit)
            GenBcf(direction_);
        else if (released_)
            GenBaselineDirections(false);
    }
    void High() const
    {
        GenComment(name_ + " high");
        if (Core12Bit && released_)
            GenBaselineDirections(true);
        else
            GenBsf(Core12Bit ? port_ : direction_);
    }
    // High when the carry is set, right after Low.
    void HighIfCarry() const
    {
        if (Core12Bit && released_) {
            GenBtfsc("STATUS,CARRY");
            GenMovlwText(BaselineDirections(true));
            GenTris(TrisPort());
            return;
        }
        if (!Core12Bit)
            GenBankSelect(direction_);
        GenBtfsc("STATUS,CARRY");
        High();
    }
    const std::string& Port() const { return port_; }

private:
    std::string TrisPort() const { return PicDevice.GpioPorts ? "GPIO" : "PORT" + pin_.substr(1, 1); }

    std::string BaselineDirections(bool release) const
    {
        const size_t index = PicDevice.GpioPorts ? 0 : static_cast<size_t>(pin_[1] - 'A');
        std::string bits = index < PortTableSize ? PortDirBits[index] : "11111111";
        const int bit = pin_.back() - '0';
        if (bits.size() == 8 && bit >= 0 && bit < 8)
            bits[static_cast<size_t>(7 - bit)] = release ? '1' : '0';
        return "B'" + bits + "'";
    }

    void GenBaselineDirections(bool release) const
    {
        GenMovlwText(BaselineDirections(release));
        GenTris(TrisPort());
    }

    std::string pin_;
    std::string port_;
    std::string direction_;
    std::string name_;
    bool released_;
};

// Holds the bus for at least ns from the line change just written: that
// instruction is the first cycle of the phase.
void GenHold(uint32_t ns, int64_t fewestCycles = 1)
{
    GenDelayAtLeast(std::max(CyclesAtLeast(ns), fewestCycles) - 1);
}

// Every rise of the clock comes a full low time after the data line was set:
// the clock has then been low long enough whatever ran before, and the data
// is set up. Each routine leaves the clock low right after its last fall.
// The baseline core drops the clock with one instruction: at slow clocks a
// pulse of one cycle would be long enough, but gpsim's serial EEPROMs miss
// it, so it gets a second cycle there.
void GenClockPulse(const TBusLine& clock)
{
    GenHold(IILowNs);
    clock.High();
    GenHold(IIHighNs, Core12Bit ? 2 : 1);
}

// Puts the carry on the data line and gives it one clock pulse.
void GenClockCarryOut(const TBusLine& data, const TBusLine& clock)
{
    data.Low();
    data.HighIfCarry();
    GenClockPulse(clock);
    clock.Low();
}

} // namespace

TOIIBase::TOIIBase(int x, int y) : TOBusBase(x, y, otIIBase, "IB")
{
    Width = 110;
    Height = 60;
    SdaPin = PicDevice.SdaPin;
    SclPin = PicDevice.SclPin;
}

void TOIIBase::Check()
{
    CheckDeviceHasPort(Name, SclPin, "SCL");
    CheckDeviceHasPort(Name, SdaPin, "SDA");
}

void TOIIBase::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    out.WriteByte(Mode);
    out.WriteShortString(CutName(SclPin));
    out.WriteShortString(CutName(SdaPin));
    out.WriteLongInt(0);
}

void TOIIBase::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    const uint8_t mode = in.ReadByte();
    if (mode > imHardware)
        throw PrjIOError("Corrupt I2C base record: mode");
    Mode = mode;
    SclPin = CutName(in.ReadShortString());
    SdaPin = CutName(in.ReadShortString());
    in.ReadLongInt();
}

void TOIIBase::Draw(TCanvas& canvas, int x, int y)
{
    const std::string clock = "SCL = " + SclPin;
    const std::string data = "SDA = " + SdaPin;
    Width = std::max({canvas.TextWidth("I2C-Base"), canvas.TextWidth(clock), canvas.TextWidth(data)}) + 30;
    TOBauteil::Draw(canvas, x, y);
    DrawName(canvas);
    TextOut3D(canvas, 15, 5, "I2C-Base");
    TextOut3D(canvas, 15, 20, clock);
    TextOut3D(canvas, 15, 35, data);
}

void TOIIBase::CollectRequirements(uint16_t& tempBytes)
{
    tempBytes = 3;
    NeedDelay = true;
}

// The baseline core sets its port directions once at the start only: the
// bus pins must be outputs there, idle high, or the bus never moves.
void TOIIBase::AllocateVars()
{
    if (!Core12Bit)
        return;
    DeclareSignal(SclPin, 1, true, otOutput);
    DeclareSignal(SdaPin, 1, true, otOutput);
}

void TOIIBase::GenSubroutines()
{
    TOBauteil::GenSubroutines();
    GenComment("");
    GenComment(Name);
    GenComment("");
    GenEmptyLine();
    GenStart();
    GenStop();
    GenSend();
    GenReceive();
}

void TOIIBase::GenStart()
{
    const TBusLine data(SdaPin, "data", true), clock(SclPin, "clock", false);
    GenRoutineTitle("I2C START");
    GenSetBank(-1);
    GenOwnLabel("IISTART");
    data.High();
    GenHold(IILowNs);
    clock.High();
    GenHold(IISetUpNs);
    data.Low();
    GenHold(IIHighNs);
    clock.Low();
    GenSelectBank0();
    GenReturn();
    GenEmptyLine();
}

void TOIIBase::GenStop()
{
    const TBusLine data(SdaPin, "data", true), clock(SclPin, "clock", false);
    GenRoutineTitle("I2C STOP");
    GenSetBank(-1);
    GenOwnLabel("IISTOP");
    GenComment("be shure data is low");
    data.Low();
    GenClockPulse(clock);
    data.High();
    GenHold(IISetUpNs);
    GenSelectBank0();
    GenReturn();
    GenEmptyLine();
}

void TOIIBase::GenSend()
{
    const TBusLine data(SdaPin, "data", true), clock(SclPin, "clock", false);
    GenRoutineTitle("I2C SEND");
    GenComment("SYS_TMP1   = Data");
    GenComment("SYS_TMP2   = Counter");
    GenComment("SYS_TMP2,0 = Device acknowledged // High = no // Low = yes");
    GenComment("");
    GenEmptyLine();
    GenSetBank(-1);
    GenOwnLabel("IISEND");
    GenMovwf("SYS_TMP1", 0);
    GenMovlw(8, 0);
    GenMovwf("SYS_TMP2", 0);
    GenSetBank(-1); // the loop comes back with the direction register's bank
    GenOwnLabelIndexed(0);
    GenComment("set data");
    GenRlf("SYS_TMP1", 0, 1);
    GenClockCarryOut(data, clock);
    GenDecfsz("SYS_TMP2", 0, 1);
    GenGoto(Name + "_0");
    GenComment("");
    GenComment("read ack");
    GenComment("");
    data.High();
    GenClockPulse(clock);
    GenBtfss(data.Port());
    GenGoto(Name + "_1");
    GenBsf("SYS_TMP2,0");
    GenSetBank(-1);
    GenOwnLabelIndexed(1);
    clock.Low();
    GenSelectBank0();
    GenReturn();
}

void TOIIBase::GenReceive()
{
    const TBusLine data(SdaPin, "data", true), clock(SclPin, "clock", false);
    GenEmptyLine();
    GenRoutineTitle("I2C RECEIVE");
    GenComment("SYS_TMP1   = Data");
    GenComment("SYS_TMP2   = Counter");
    GenComment("SYS_TMP3,0 = Send acknowledge // High = no // Low = yes");
    GenComment("");
    GenSetBank(-1);
    GenOwnLabel("IIREC");
    data.High();
    GenMovlw(8, 0);
    GenMovwf("SYS_TMP2", 0);
    GenSetBank(-1);
    GenOwnLabelIndexed(2);
    GenClockPulse(clock);
    GenComment("check data");
    GenBcf("STATUS,CARRY");
    GenBtfsc(data.Port());
    GenBsf("STATUS,CARRY");
    GenRlf("SYS_TMP1", 0, 1);
    clock.Low();
    GenDecfsz("SYS_TMP2", 0, 1);
    GenGoto(Name + "_2");
    GenComment("");
    GenComment("handle ACK");
    GenComment("");
    GenRrf("SYS_TMP3", 0, 1);
    GenClockCarryOut(data, clock);
    GenMovf("SYS_TMP1", 0, 0);
    GenSelectBank0();
    GenEmptyLine();
    GenReturn();
    GenEmptyLine();
}
