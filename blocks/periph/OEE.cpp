/*
 * Keeps a block's byte variables in an EEPROM and writes the code that reads them back at start-up
 * and writes them on each active PRG edge. CollectRequirements fixes the edge flag, the start
 * address and the scratch byte count before generation. GenSubroutines writes the read and write
 * routines: the internal ones once for all internal blocks, the external ones for each block.
 * GenInitEnd and GenMain then call those routines with the address in SYS_TMP4/5 and the data in
 * W. Start addresses come from a walk over ObjList, so every EE block's place depends on the plan
 * order of the blocks before it.
 */
#include "blocks/periph/OEE.h"

#include "blocks/periph/BusCode.h"
#include "blocks/periph/OEECode.h"
#include "codegen/GEN.h"
#include "model/Canvas.h"
#include "model/DFehler.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Requirements.h"

#include <algorithm>
#include <array>

namespace {

// Size and bus address follow the item list as raw little-endian bytes, as
// many as the record version says: a later version may add more.
constexpr uint8_t RecordVersion = 8;
// Four bytes of size, then four of bus address.
constexpr size_t TailBytes = 8;

// The count of scratch bytes given back to CollectRequirements.
constexpr uint16_t EETempBytes = 8; // SYS_TMP1..SYS_TMP8
constexpr uint16_t ExternalTempBytes = 9; // and the bus tries in SYS_TMP9

uint32_t LittleEndian(const uint8_t* bytes)
{
    // Byte 3 is widened before shifting so bit 31 is set on an unsigned value; bytes 0 to 2 fit in
    // an int. Example: {0, 1, 0, 0} gives 256.
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void PutLittleEndian(uint32_t value, uint8_t* bytes)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

TOEE::TOEE(int x, int y) : TOBauteil(nullptr, x, y)
{
    Typ = otEE;
    Prefix = "EE";
    Name = "EE";
    Width = 60;
    Height = 60;
    Prg = new TOAnschluss(this, 10, 20, pkBit, psLeft, otInput, "PRG");
}

// Devices that reach their data EEPROM through NVMCON instead of EECON1
// have none the internal routines can write.
bool TOEE::InternalAvailable()
{
    // NVMCON1 without EECON1 rules out the internal routines, which drive EECON1.
    const bool throughNvmcon = IsRegisterName("NVMCON1") && !IsRegisterName("EECON1");
    return PicDevice.EepromSize > 0 && !Core12Bit && !throughNvmcon;
}

bool TOEE::ExternalAvailable() { return !Core12Bit; }

bool TOEE::WritesCode() const
{
    // An empty item list writes no code at all.
    return !Items.empty() && (Kind == eeExternal ? ExternalAvailable() : InternalAvailable());
}

uint32_t TOEE::EepromBytes() const { return Kind == eeExternal ? Size : PicDevice.EepromSize; }

// The external routines call the I2C base's; an SPI base or a missing one has none.
bool TOEE::HasBus() const
{
    // Only an I2C base counts; an SPI base of that name is not found.
    for (const auto& element : ObjList)
        if (element->Typ == otIIBase && element->Name == InterfaceName)
            return true;
    return false;
}

uint16_t TOEE::CalcStartAddress() const
{
    // Example: A (checksum, 3 items) and then B (checksum), both internal. A adds 1 for its
    // checksum and 3 for its items, giving 4. B adds 1, reaches itself and stops, so B's data
    // starts at 5 and its checksum sits at 4.
    uint32_t address = 0;
    for (const auto& element : ObjList) {
        if (element->Typ != otEE)
            continue;
        const auto& block = static_cast<const TOEE&>(*element);
        if (block.Checksum)
            ++address;
        if (&block == this)
            break;
        if (block.InterfaceName == InterfaceName)
            address += block.ItemCount();
    }
    // Capped at 0xFFFF for the 16-bit field.
    return static_cast<uint16_t>(std::min<uint32_t>(address, 0xFFFF));
}

void TOEE::Check()
{
    if (Prg->Name == ".")
        ShowError(18, mkError, Name, Prg->Description);
    if (Kind == eeExternal && !ExternalAvailable())
        ShowError(EEStackMessage, mkError, Name);
    else if (Kind == eeExternal && !HasBus())
        ShowError(EENoBusMessage, mkError, Name, InterfaceName);
    // With no internal EEPROM, only hint 101 is given and the overflow test is skipped.
    if (Kind == eeInternal && !InternalAvailable()) {
        ShowError(101, mkHint, Name);
        return;
    }
    // Without this the last bytes would wrap onto another block's (or this
    // block's own) first cells and the read-back would mix them up.
    if (!Items.empty() && CalcStartAddress() + static_cast<uint32_t>(ItemCount()) > EepromBytes())
        ShowError(EEOverflowMessage, mkError, Name, std::to_string(EepromBytes()));
}

void TOEE::Save(TPrjWriter& out)
{
    // Flag carries the tail length that Load reads back, so RecordVersion equals TailBytes.
    Flag = RecordVersion;
    TOBauteil::Save(out);
    out.WriteBool(Checksum != 0);
    // Fixed values; Load reads and drops them.
    out.WriteBool(true);
    out.WriteBool(Kind == eeExternal);
    out.WriteWord(0);
    out.WriteShortString(CutName(InterfaceName));
    // The count comes first; ReadItems reads that many strings.
    out.WriteWord(ItemCount());
    for (const std::string& item : Items)
        out.WriteShortString(item);
    std::array<uint8_t, TailBytes> tail{};
    PutLittleEndian(Size, tail.data());
    PutLittleEndian(BusAddress, tail.data() + 4);
    out.WriteBuffer(tail.data(), tail.size());
}

void TOEE::ReadItems(TPrjReader& in, uint16_t count)
{
    // Clears first, so a load replaces the list instead of adding to it.
    ClearItems();
    for (; count > 0; --count)
        AddItem(in.ReadShortString());
}

void TOEE::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    Checksum = in.ReadBool() ? 1 : 0;
    in.ReadBool();
    Kind = in.ReadBool() ? eeExternal : eeInternal;
    in.ReadWord();
    InterfaceName = CutName(in.ReadShortString());
    ReadItems(in, in.ReadWord());
    // A shorter tail keeps the defaults of the fields it lacks; a longer one
    // is skipped past what this version knows.
    std::array<uint8_t, TailBytes> tail{};
    // Example: Flag 4 reads only the size; the bus address keeps the value already held.
    PutLittleEndian(Size, tail.data());
    PutLittleEndian(BusAddress, tail.data() + 4);
    const size_t known = std::min<size_t>(Flag, TailBytes);
    in.ReadBuffer(tail.data(), known);
    if (Flag > TailBytes)
        in.SkipBytes(Flag - static_cast<long>(TailBytes));
    Size = LittleEndian(tail.data());
    BusAddress = LittleEndian(tail.data() + 4);
}

// Old record layout: the two strings are read and dropped, and the 1023 bytes after Page are
// skipped.
void TOEE::LoadOld(TPrjReader& in)
{
    TOBauteil::LoadOld(in);
    Prg->LoadOld(in);
    Checksum = in.ReadBool() ? 1 : 0;
    in.ReadBool();
    Kind = in.ReadBool() ? eeExternal : eeInternal;
    const uint16_t count = in.ReadWord();
    Size = in.ReadWord();
    BusAddress = in.ReadByte();
    in.ReadShortString();
    in.ReadShortString();
    ReadItems(in, count);
    Page = in.ReadByte();
    in.SkipBytes(1023);
}

void TOEE::Edit() { EditInDialog(); }

void TOEE::Draw(TCanvas& canvas, int x, int y)
{
    const std::string text = "Interface=" + InterfaceName;
    // The width follows the interface text plus 32.
    SetWidth(canvas.TextWidth(text) + 32);
    TOBauteil::Draw(canvas, x, y);
    DrawName(canvas);
    TextOut3D(canvas, 15, 40, text);
}

bool TOEE::FollowedNames(std::vector<std::string>& names) const
{
    // Follows every item and the interface, so renames of either reach NameChanged.
    names = Items;
    names.push_back(InterfaceName);
    return true;
}

void TOEE::NameChanged(const std::string& oldName, const std::string& newName)
{
    // A rename to an automatic signal name is ignored.
    if (IsAutoSignalName(newName))
        return;
    for (std::string& item : Items)
        if (item == oldName)
            item = CutName(newName);
    // The interface name is followed only for an external EEPROM.
    if (Kind == eeExternal && InterfaceName == oldName)
        InterfaceName = CutName(newName);
}

void TOEE::CollectRequirements(uint16_t& tempBytes)
{
    EdgeFlag = AllocateFlagBit();
    // GenSetAddress needs this value; this must run before GenInitEnd and GenMain.
    StartAddress = CalcStartAddress();
    tempBytes = Kind == eeExternal ? ExternalTempBytes : EETempBytes;
}

// Internal blocks share the INTERNAL routines; external blocks call routines named after
// themselves.
std::string TOEE::RoutineStem() const { return Kind == eeExternal ? Name : std::string(InternalEEName); }

void TOEE::GenSetAddress(uint32_t address)
{
    // Example: address 300 puts 44 into SYS_TMP4 and 1 into SYS_TMP5, the high byte only when the
    // EEPROM has more than 256 bytes.
    GenMovlw(address & 0xFF, 0);
    GenMovwf("SYS_TMP4", 0);
    if (!WideAddress())
        return;
    GenMovlw((address >> 8) & 0xFF, 0);
    GenMovwf("SYS_TMP5", 0);
}

void TOEE::GenCallRoutine(const char* suffix)
{
    GenCall(RoutineStem() + suffix);
    // The routines end by selecting bank 0.
    AssumeBank0();
}

void TOEE::GenSubroutines()
{
    if (!WritesCode())
        return;
    if (Kind == eeExternal) {
        TOBauteil::GenSubroutines();
        GenExternalEERoutines(*this, InterfaceName, Size, BusAddress);
        return;
    }
    // This global flag makes only the first internal block write the shared routines.
    if (InternalEepromWritten)
        return;
    InternalEepromWritten = true;
    TOBauteil::GenSubroutines();
    NeedEepromData = true;
    GenInternalEERoutines();
}

// At start-up an external EEPROM that never answers leaves every item at its
// initial value, as a wrong checksum does, and the program goes on.
void TOEE::GenReadAtStart()
{
    GenCallRoutine("_RD");
    if (Kind != eeExternal)
        return;
    // Bit 0 of SYS_TMP2 is set when the part never answered; the jump skips the remaining reads.
    GenBtfsc("SYS_TMP2,0");
    GenGotoOwnLabel("NO_ANSWER");
}

void TOEE::GenChecksumTest()
{
    GenComment("test checksum");
    // SYS_TMP7 collects the sum of the items and SYS_TMP8 counts them down. Each read advances
    // SYS_TMP4/5 by itself.
    GenClrf("SYS_TMP7", 0);
    GenComment("set start-address");
    GenSetAddress(StartAddress);
    GenMovlw(ItemCount(), 0);
    GenMovwf("SYS_TMP8", 0);
    GenSetBank(-1);
    GenOwnLabel("CALC_CHECKSUM");
    GenReadAtStart();
    GenAddwf("SYS_TMP7", 0, 1);
    GenDecfsz("SYS_TMP8", 0, 1);
    GenGotoOwnLabel("CALC_CHECKSUM");
    GenComment("set checksum-address");
    // The checksum byte sits just before the data.
    GenSetAddress(StartAddress - 1u);
    GenReadAtStart();
    GenComment("verify checksum");
    // ZERO is set only when the stored byte equals the sum; otherwise the read-back is skipped.
    GenSubwf("SYS_TMP7", 0, 0);
    GenBtfss("STATUS,ZERO");
    GenGotoOwnLabel("CHECKSUM_ERROR");
}

void TOEE::GenReadBack()
{
    GenComment("set start-address");
    GenSetAddress(StartAddress);
    for (const std::string& item : Items) {
        GenReadAtStart();
        // A name that is not a register gets error 68 and no store.
        if (IsRegisterName(item))
            GenMovwf(item, 0);
        else
            ShowError(68, mkError, Name, item);
    }
}

void TOEE::GenInitEnd()
{
    TOBauteil::GenInitEnd();
    if (!WritesCode())
        return;
    GenComment("");
    GenComment(Name);
    GenComment("");
    if (Checksum)
        GenChecksumTest();
    GenReadBack();
    // The labels come after the read-back, so both early exits skip it.
    if (Checksum) {
        GenSetBank(-1);
        GenOwnLabel("CHECKSUM_ERROR");
    }
    if (Kind == eeExternal) {
        GenSetBank(-1);
        GenOwnLabel("NO_ANSWER");
    }
    GenSetBank(-1);
    GenEmptyLine();
}

void TOEE::GenMain()
{
    TOBauteil::GenMain();
    if (!WritesCode())
        return;
    const bool external = Kind == eeExternal;
    GenEdgeCheck(Name, Prg->GetOperand(), EdgeFlag, Prg->Inverted, "");
    GenEmptyLine();
    GenComment(external ? "Set start-address" : "set start-address");
    GenSetAddress(StartAddress);
    if (external)
        GenEmptyLine();
    if (Checksum) {
        GenComment("clear checksum");
        // The write routine adds each byte written into SYS_TMP7, so it must start at 0.
        GenClrf("SYS_TMP7", 0);
        GenEmptyLine();
    }
    for (const std::string& item : Items) {
        // Error 68 is reported, but the write is still generated.
        if (!IsRegisterName(item))
            ShowError(68, mkError, Name, item);
        GenComment("write data");
        GenMovf(item, 0, 0);
        GenCallRoutine("_WR");
    }
    if (Checksum) {
        GenComment(external ? "Write checksum" : "write checksum");
        // StartAddress is at least 1 here, because this block's own checksum byte is counted
        // before its data.
        GenSetAddress(StartAddress - 1u);
        GenMovf("SYS_TMP7", 0, 0);
        GenCallRoutine("_WR");
    }
    GenEdgeExit(Name, Prg->GetOperand(), EdgeFlag, Prg->Inverted);
}
