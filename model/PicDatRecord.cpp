/*
 * Translates PIC.DAT device, option, register and RAM-range records between bytes and structs,
 * with one field table per record kind. Each table is a template walked either by a reader or by a
 * writer that have the same Text, Word, Long, Byte and Flag calls. Decoding and encoding therefore
 * share one set of offsets and cannot drift apart. Encode starts from a zero-filled buffer of the
 * record's full size, and Decode default-constructs the record and fills each listed field.
 */
#include "model/PicDatRecord.h"

#include <cstddef>

#include "model/RecordStream.h"

namespace {

// Reads fields out of a record.
struct TFieldReader {
    // p must point at a whole record, because the reader checks no bounds.
    const uint8_t* p;
    // A text field takes capacity + 1 bytes, as the offsets show: IncludeFile at 22 with capacity
    // 20 is followed by CoreFamily at 43.
    void Text(size_t at, size_t capacity, std::string& s) { s = ReadShortStringField(p + at, capacity); }
    void Word(size_t at, uint16_t& v) { v = GetWordAt(p + at); }
    // A word takes two bytes and a long four; for example ProgramSize at 80 is followed by
    // RomPages at 84.
    void Long(size_t at, uint32_t& v) { v = GetLongAt(p + at); }
    void Byte(size_t at, uint8_t& v) { v = p[at]; }
    // Any non-zero byte reads as true; the writer stores only 1 or 0.
    void Flag(size_t at, bool& v) { v = p[at] != 0; }
};

// Writes fields into a zeroed record.
struct TFieldWriter {
    uint8_t* p;
    void Text(size_t at, size_t capacity, const std::string& s) { WriteShortStringField(p + at, capacity, s); }
    void Word(size_t at, uint16_t v) { PutWordAt(p + at, v); }
    void Long(size_t at, uint32_t v) { PutLongAt(p + at, v); }
    void Byte(size_t at, uint8_t v) { p[at] = v; }
    void Flag(size_t at, bool v) { p[at] = v ? 1 : 0; }
};

constexpr size_t ChannelTextCapacity = 8;
// Channel tables at 163, 451 and 739 lie 288 bytes apart, which is room for 32 texts of 9 bytes
// each.
constexpr size_t ChannelTextSize = ChannelTextCapacity + 1;
constexpr size_t PinCapacity = 10;
// A CCP entry is an 11-byte pin name, a flag at 11 and a 3-byte unit text at 13, which makes 16
// bytes.
constexpr size_t CcpEntrySize = 16;
// A UART entry is an 11-byte TX pin, an 11-byte RX pin and a 3-byte interrupt register text at 22,
// which makes 25 bytes.
constexpr size_t UartEntrySize = 25;

template <class Table, class F>
void ChannelTexts(F& f, size_t at, Table& texts)
{
    for (size_t n = 0; n < texts.size(); ++n)
        f.Text(at + n * ChannelTextSize, ChannelTextCapacity, texts[n]);
}

// The one table of device record offsets; Device is TPicDevice or const TPicDevice.
template <class Device, class F>
void DeviceFields(Device& d, F& f)
{
    // This capacity matches DecodeDeviceName, so the names found by the index walk equal those of
    // a full decode.
    f.Text(0, DeviceNameFieldSize - 1, d.Name);
    f.Text(22, 20, d.IncludeFile);
    f.Word(43, d.CoreFamily);
    f.Flag(45, d.HasOscCal);
    f.Flag(46, d.HasOptionReg);
    f.Flag(47, d.HasIdLocations);
    f.Flag(48, d.HasInterrupts);
    f.Flag(49, d.HasClearRange);
    f.Flag(50, d.CanSelfWrite);
    f.Flag(51, d.HasUart);
    for (size_t i = 0; i < d.PortPresent.size(); ++i)
        f.Flag(52 + i, d.PortPresent[i]);
    f.Flag(61, d.GpioPorts);
    f.Text(62, 8, d.PortADirection);
    f.Text(71, 8, d.PortEDirection);
    f.Long(80, d.ProgramSize);
    f.Word(84, d.RomPages);
    f.Long(86, d.WordsPerPage);
    f.Word(90, d.RamSize);
    f.Word(92, d.RamBanks);
    f.Word(94, d.HighestRamAddress);
    f.Flag(96, d.IdLocsNamed);
    f.Flag(97, d.AdcOffSetsAdcon1);
    f.Byte(98, d.AdcOffAdcon1Value);
    f.Flag(99, d.AdcOffClearsAdcon2);
    f.Flag(100, d.AdcPerChannelAncon);
    f.Flag(101, d.AdcPerChannelThirdReg);
    f.Flag(102, d.AdcShutOffSetsAdcon1);
    f.Byte(103, d.AdcShutOffAdcon1Value);
    f.Flag(104, d.AdcAnconSetIsDigital);
    f.Flag(105, d.AdcAnconBehindAdshr);
    f.Flag(106, d.FlashFactsKnown);
    f.Word(108, d.EepromSize);
    f.Text(110, 8, d.EepromOrg);
    f.Long(120, d.ProgramLimit);
    f.Word(124, d.EepromBaseAddress);
    f.Text(131, 5, d.WSaveAddress);
    f.Word(137, d.ConfigWordCount);
    f.Word(139, d.FlashEraseBlock);
    f.Word(141, d.FlashWriteBlock);
    f.Flag(143, d.AdcPerChannelAdcon1);
    f.Flag(144, d.AdcPerChannelAdcon2);
    f.Flag(145, d.AdcPerChannelAnsel);
    f.Text(146, 8, d.AdcJustifyRegister);
    f.Word(157, d.AdcChannels);
    f.Word(159, d.AdcResolution);
    f.Flag(162, d.HasAdc);
    ChannelTexts(f, 163, d.AdcAdcon0Bits);
    ChannelTexts(f, 451, d.AdcAdcon1Bits);
    ChannelTexts(f, 739, d.AdcAnselSuffix);
    for (size_t k = 0; k < d.Ccp.size(); ++k) {
        const size_t at = 1028 + k * CcpEntrySize;
        f.Text(at, PinCapacity, d.Ccp[k].PinName);
        f.Flag(at + 11, d.Ccp[k].Enhanced);
        f.Text(at + 13, 2, d.Ccp[k].UnitText);
    }
    // UartCount is stored on its own; the loops here run over the array sizes, not over this
    // count.
    f.Word(1188, d.UartCount);
    for (size_t u = 0; u < d.Uart.size(); ++u) {
        const size_t at = 1190 + u * UartEntrySize;
        f.Text(at, PinCapacity, d.Uart[u].TxPin);
        f.Text(at + 11, PinCapacity, d.Uart[u].RxPin);
        f.Text(at + 22, 2, d.Uart[u].InterruptRegText);
    }
    f.Text(1290, PinCapacity, d.SdaPin);
    f.Text(1301, PinCapacity, d.SclPin);
    f.Text(1312, 6, d.ClearRangeStart);
    f.Text(1319, 6, d.ClearRangeEnd);
    f.Word(1327, d.Comparators);
    f.Flag(1330, d.Timer2ClockSelect);
    f.Flag(1331, d.Pwm16BitDuty);
    ChannelTexts(f, 1332, d.AdcThirdRegBits);
    ChannelTexts(f, 1620, d.AdcAdcon2Bits);
    f.Text(1908, 8, d.AdcThirdRegister);
    // One byte per port, from 1917 on.
    for (size_t i = 0; i < d.PortPins.size(); ++i)
        f.Byte(1917 + i, d.PortPins[i]);
}

template <class Option, class F>
void OptionFields(Option& o, F& f)
{
    f.Word(0, o.Group);
    f.Text(4, 8, o.Key);
    f.Text(13, 40, o.GroupTitle);
    f.Text(54, 20, o.RegisterName);
    f.Word(75, o.Value);
    f.Word(77, o.ValueHigh);
    f.Word(79, o.Mask);
    f.Text(83, 20, o.Tag);
    f.Text(104, 20, o.Text);
    f.Text(125, 128, o.OptionText);
}

template <class Register, class F>
void RegisterFields(Register& r, F& f)
{
    f.Text(0, 6, r.Address);
    f.Text(7, 128, r.Names);
    f.Long(136, r.BankMask);
}

template <class Range, class F>
void RangeFields(Range& r, F& f)
{
    f.Text(0, 7, r.First);
    f.Text(8, 7, r.Last);
    f.Long(16, r.BankMask);
}

template <class Record, size_t Size, class Visit>
std::vector<uint8_t> Encode(const Record& record, Visit visit)
{
    // Zero-filling leaves the bytes no field names, such as 107 or 126 to 130, at zero.
    std::vector<uint8_t> bytes(Size, 0);
    TFieldWriter writer{bytes.data()};
    visit(record, writer);
    return bytes;
}

template <class Record, class Visit>
Record Decode(const uint8_t* p, Visit visit)
{
    // Fields the table does not list keep their default values.
    Record record;
    TFieldReader reader{p};
    visit(record, reader);
    return record;
}

} // namespace

std::string DecodeDeviceName(const uint8_t* p) { return ReadShortStringField(p, DeviceNameFieldSize - 1); }

TPicDevice DecodeDeviceRecord(const uint8_t* p)
{
    // The generic lambda lets one table function serve both the reader and the writer.
    return Decode<TPicDevice>(p, [](auto& r, auto& f) { DeviceFields(r, f); });
}

TDeviceOption DecodeDeviceOption(const uint8_t* p)
{
    return Decode<TDeviceOption>(p, [](auto& r, auto& f) { OptionFields(r, f); });
}

TRegisterRecord DecodeRegisterRecord(const uint8_t* p)
{
    return Decode<TRegisterRecord>(p, [](auto& r, auto& f) { RegisterFields(r, f); });
}

TRamRangeRecord DecodeRamRangeRecord(const uint8_t* p)
{
    return Decode<TRamRangeRecord>(p, [](auto& r, auto& f) { RangeFields(r, f); });
}

std::vector<uint8_t> EncodeDeviceRecord(const TPicDevice& device)
{
    return Encode<TPicDevice, PicDeviceRecordSize>(device, [](auto& r, auto& f) { DeviceFields(r, f); });
}

std::vector<uint8_t> EncodeDeviceOption(const TDeviceOption& option)
{
    return Encode<TDeviceOption, DeviceOptionRecordSize>(option, [](auto& r, auto& f) { OptionFields(r, f); });
}

std::vector<uint8_t> EncodeRegisterRecord(const TRegisterRecord& reg)
{
    return Encode<TRegisterRecord, RegisterRecordSize>(reg, [](auto& r, auto& f) { RegisterFields(r, f); });
}

std::vector<uint8_t> EncodeRamRangeRecord(const TRamRangeRecord& range)
{
    return Encode<TRamRangeRecord, RamRangeRecordSize>(range, [](auto& r, auto& f) { RangeFields(r, f); });
}
