/*
 * Generates the code of an SPI data block. Between GenHead and the edge exit on Clock, it drives
 * chip select active, runs the script of the chosen device function and drives chip select
 * inactive again. The script's words WRITE, READ, RAW and START, read until END, each emit a
 * transfer through the base's <Interface>_SPI_READ_WRITE or a chip select toggle. When the base's
 * SDI and SDO share a pin, sharedIsInput_ tracks the direction the emitted code last set, so the
 * direction is switched only where it changes.
 */
#include "blocks/periph/OSPIData.h"

#include "blocks/periph/BusScript.h"
#include "blocks/periph/OSPIBase.h"
#include "codegen/GEN.h"
#include "model/DFehler.h"
#include "model/DeviceLacks.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"

#include "blocks/logic/BlockCode.h"

namespace {

constexpr uint8_t TurnAroundTime = 10; // microseconds before reading a shared pin

} // namespace

TOSPIData::TOSPIData(int x, int y) : TOBusData(x, y, otSPIData, "SD", bkSPI, otSPIBase) {}

void TOSPIData::Layout()
{
    TOBusData::Layout();
    const auto* base = static_cast<const TOSPIBase*>(FindBase());
    // From the base's pins, not its field: the base may come later in the plan.
    SharedDirection = base ? base->SharedPinDirection() : std::string();
}

void TOSPIData::Check()
{
    TOBusData::Check();
    CheckDeviceHasPort(Name, ChipSelectPin, "CS");
}

void TOSPIData::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    out.WriteByte(BusAddress);
    out.WriteByte(0);
    WriteStrings(out);
    out.WriteShortString(CutName(ChipSelectPin));
    out.WriteByte(ChipSelectActiveHigh);
}

void TOSPIData::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    BusAddress = in.ReadByte();
    in.ReadByte();
    ReadStrings(in);
    ChipSelectPin = CutName(in.ReadShortString());
    // Only 0 and 1 are accepted as the chip select level.
    const uint8_t activeHigh = in.ReadByte();
    if (activeHigh > 1)
        throw PrjIOError("Corrupt SPI data record: chip select level");
    ChipSelectActiveHigh = activeHigh;
}

void TOSPIData::Draw(TCanvas& canvas, int x, int y) { DrawData(canvas, x, y, 40); }

// Chip select idles inactive: high when it is active low.
void TOSPIData::AllocateVars()
{
    // With ChipSelectActiveHigh at 0, CS is declared starting high.
    DeclareSignal(ChipSelectPin, 1, !ChipSelectActiveHigh, otOutput);
    TOBusData::AllocateVars();
}

void TOSPIData::GenChipSelect(bool select)
{
    // The pin is set when the wanted state equals the active level: with active low, select true
    // emits BCF and false emits BSF.
    if (select == (ChipSelectActiveHigh != 0))
        GenBsf(chipSelect_);
    else
        GenBcf(chipSelect_);
}

void TOSPIData::GenSelect(bool select)
{
    const bool high = select == (ChipSelectActiveHigh != 0);
    GenComment(high ? "chip-select high" : "chip-select low");
    GenChipSelect(select);
    GenEmptyLine();
}

void TOSPIData::GenMain()
{
    // chipSelect_ must be set before GenSelect and GenScript use it.
    chipSelect_ = PortRegisterName(ChipSelectPin).Operand;
    GenHead();
    GenEmptyLine();
    GenSelect(true);
    GenScript(ReadFunction());
    GenSetBank(-1);
    GenEmptyLine();
    GenSelect(false);
    GenEdgeExit(Name, Clock->GetOperand(), EdgeFlag, Clock->Inverted);
}

void TOSPIData::GenTransfer()
{
    GenCallBusForW(Interface + "_SPI_READ_WRITE", "SYS_TMP2");
}

void TOSPIData::GenSharedPinInput(bool input)
{
    // Nothing is emitted without a shared pin or when the direction is already the wanted one.
    if (SharedDirection.empty() || sharedIsInput_ == input)
        return;
    if (input)
        GenBsf(SharedDirection);
    else
        GenBcf(SharedDirection);
    sharedIsInput_ = input;
}

void TOSPIData::GenScript(const TDeviceFunction& function)
{
    // Each script starts with the shared pin as output.
    sharedIsInput_ = false;
    TScriptTokens tokens(function.Script);
    for (std::string word = tokens.Next(); word != "END"; word = tokens.Next()) {
        if (word == "WRITE") {
            GenComment("Write");
            GenSharedPinInput(false);
            GenWriteList(tokens, function.ControlCode);
            GenTransfer();
        } else if (word == "READ") {
            GenComment("Read");
            // The turn-around delay is emitted only on the first READ after output, not between
            // consecutive reads.
            if (!SharedDirection.empty() && !sharedIsInput_) {
                GenSharedPinInput(true);
                GenDelay(TurnAroundTime);
            }
            // With a separate SDI pin, 0 is sent while reading; with the shared pin as input, W is
            // left as it is.
            if (!sharedIsInput_)
                GenMovlw(0, 0);
            GenTransfer();
            GenStoreList(tokens);
        } else if (word == "RAW") {
            GenComment("Read and Write");
            GenSharedPinInput(false);
            // When ExpectOpen fails, the RAW item is skipped and the next word is read.
            if (!ExpectOpen(tokens))
                continue;
            std::string item = tokens.Next();
            if (item == "CONST")
                GenMovlw(tokens.Value(), 0);
            else
                GenLoadWord(item);
            GenTransfer();
            GenStoreRest(tokens);
        } else if (word == "START") {
            GenComment("Restart - toggle CS");
            // Deselects, then selects again, with a NOP after each.
            for (bool select : {false, true}) {
                GenChipSelect(select);
                GenNop();
            }
        }
    }
    // After the script the shared pin is back to output for whatever code follows.
    GenSharedPinInput(false);
}
