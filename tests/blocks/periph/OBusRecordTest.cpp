// The records of the I2C and SPI blocks: every field comes back, the bytes
// after the base record lie in their order, and values outside their range
// are refused.

#include "blocks/periph/OIIBase.h"
#include "blocks/periph/OIIData.h"
#include "blocks/periph/OSPIBase.h"
#include "blocks/periph/OSPIData.h"
#include "model/RecordStream.h"
#include "support/ElementFixture.h"
#include "support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Uses the element fixture as it is; these tests need no state of their own.
class BusRecord : public TElementTest {};

// Writes through the TOBauteil interface, so one helper serves every block kind.
std::vector<uint8_t> Saved(TOBauteil& element)
{
    TPrjWriter out;
    element.Save(out);
    return out.Bytes();
}

// Also checks that Load consumed every byte Save wrote, so a field that is written but not read,
// or read but not written, shows up here.
template <typename T>
void Load(T& target, const std::vector<uint8_t>& bytes)
{
    TPrjReader in(bytes);
    target.Load(in);
    EXPECT_EQ(in.Remaining(), 0u);
}

// Returns the last n bytes of a record; n must not exceed the record's size.
std::vector<uint8_t> Tail(const std::vector<uint8_t>& bytes, size_t n) { return {bytes.end() - n, bytes.end()}; }

// Mode, SCL, SDA, then a reserved long word.
TEST_F(BusRecord, I2cBaseKeepsModeAndPinsInItsOrder)
{
    TOIIBase base(0, 0);
    base.Mode = imHardware;
    base.SclPin = "RB.6";
    base.SdaPin = "RB.7";
    const std::vector<uint8_t> bytes = Saved(base);
    // These are 15 bytes: mode 1, then each pin as a length byte followed by its four characters,
    // then four zero bytes.
    EXPECT_EQ(Tail(bytes, 15), (std::vector<uint8_t>{1, 4, 'R', 'B', '.', '6', 4, 'R', 'B', '.', '7', 0, 0, 0, 0}));
    TOIIBase copy(0, 0);
    Load(copy, bytes);
    EXPECT_EQ(copy.Mode, imHardware);
    EXPECT_EQ(copy.SclPin, "RB.6");
    EXPECT_EQ(copy.SdaPin, "RB.7");

    std::vector<uint8_t> bad = bytes;
    // Byte 15 from the end is the mode; 2 is not a mode the record accepts, so Load throws.
    bad[bad.size() - 15] = 2;
    TOIIBase target(0, 0);
    TPrjReader in(bad);
    EXPECT_THROW(target.Load(in), PrjIOError);
}

TEST_F(BusRecord, SpiBaseKeepsModeOrderAndPinsAndRefusesOtherModes)
{
    TOSPIBase base(0, 0);
    base.Mode = 2;
    base.BitOrder = boLsbFirst;
    base.SckPin = "RD.0";
    base.SdoPin = "RD.1";
    base.SdiPin = "RD.2";
    const std::vector<uint8_t> bytes = Saved(base);
    // Mode 2 lies 18 bytes from the end and bit order 1 lies 16 bytes from it. They come before
    // three pins of five bytes each.
    EXPECT_EQ(Tail(bytes, 19), (std::vector<uint8_t>{0, 2, 0, 1, 4, 'R', 'D', '.', '0', 4, 'R', 'D', '.', '1', 4, 'R',
                                                      'D', '.', '2'}));
    TOSPIBase copy(0, 0);
    Load(copy, bytes);
    EXPECT_EQ(copy.Mode, 2);
    EXPECT_EQ(copy.BitOrder, boLsbFirst);
    EXPECT_EQ(copy.SckPin, "RD.0");
    EXPECT_EQ(copy.SdoPin, "RD.1");
    EXPECT_EQ(copy.SdiPin, "RD.2");
    // A 4 in either the mode byte or the bit-order byte is out of range, and Load throws.
    for (size_t offset : {bytes.size() - 18, bytes.size() - 16}) {
        std::vector<uint8_t> bad = bytes;
        bad[offset] = 4;
        TOSPIBase target(0, 0);
        TPrjReader in(bad);
        EXPECT_THROW(target.Load(in), PrjIOError) << offset;
    }
}

TEST_F(BusRecord, DataBlocksKeepInterfaceDeviceFunctionAddressAndChipSelect)
{
    TOIIData i2c(0, 0);
    i2c.Interface = "BUS";
    i2c.Device = "24C02";
    i2c.Function = "READ";
    i2c.BusAddress = 3;
    i2c.DataOut[0]->Name = "VALUE";
    const std::vector<uint8_t> i2cBytes = Saved(i2c);
    // Three length-prefixed texts (4 + 6 + 5 bytes) and bus address 3 as one byte make 16 bytes.
    EXPECT_EQ(Tail(i2cBytes, 16), (std::vector<uint8_t>{3, 'B', 'U', 'S', 5, '2', '4', 'C', '0', '2', 4, 'R', 'E',
                                                        'A', 'D', 3}));
    TOIIData i2cCopy(0, 0);
    Load(i2cCopy, i2cBytes);
    EXPECT_EQ(i2cCopy.Interface, "BUS");
    EXPECT_EQ(i2cCopy.Device, "24C02");
    EXPECT_EQ(i2cCopy.Function, "READ");
    EXPECT_EQ(i2cCopy.BusAddress, 3);
    EXPECT_EQ(i2cCopy.DataOut[0]->Name, "VALUE");

    TOSPIData spi(0, 0);
    spi.BusAddress = 7;
    spi.Interface = "S";
    spi.Device = "D";
    spi.Function = "F";
    spi.ChipSelectPin = "RE.2";
    spi.ChipSelectActiveHigh = 1;
    const std::vector<uint8_t> spiBytes = Saved(spi);
    // Bus address 7, a zero byte, three one-letter texts of two bytes each, the five-byte
    // chip-select pin and the active-high flag make 14 bytes.
    EXPECT_EQ(Tail(spiBytes, 14), (std::vector<uint8_t>{7, 0, 1, 'S', 1, 'D', 1, 'F', 4, 'R', 'E', '.', '2', 1}));
    TOSPIData spiCopy(0, 0);
    Load(spiCopy, spiBytes);
    EXPECT_EQ(spiCopy.ChipSelectPin, "RE.2");
    EXPECT_EQ(spiCopy.ChipSelectActiveHigh, 1);
    EXPECT_EQ(spiCopy.BusAddress, 7);
    std::vector<uint8_t> bad = spiBytes;
    // The active-high flag is the last byte; 2 is neither off nor on, so Load throws.
    bad.back() = 2;
    TOSPIData target(0, 0);
    TPrjReader in(bad);
    EXPECT_THROW(target.Load(in), PrjIOError);
}

// The body takes the width of its longer header text, rounded down to the
// grid (plus 30 on I2C, 40 on SPI), and the DOUT pins follow the right edge.
TEST_F(BusRecord, DataBlocksGrowWithTheirTextsAndMoveTheirOutputs)
{
    TOIIData i2c(0, 0);
    i2c.Device = "24C02";
    i2c.Function = "READ";
    TRecordingCanvas canvas;
    i2c.Draw(canvas, 0, 0);
    EXPECT_EQ(i2c.Width, 180); // "Interface = NOT CONNECTED": 25 characters of 6
    // The DOUT pins sit 20 left of the right edge: 180 - 20.
    EXPECT_EQ(i2c.DataOut[15]->X, 160);
    std::vector<std::string> texts;
    for (const TDrawOp& op : canvas.OfKind("text"))
        texts.push_back(op.Text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "24C02 - READ"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "BUSADR    = 0"), texts.end());

    TOSPIData spi(0, 0);
    spi.Device = "A_RATHER_LONG_DEVICE";
    spi.Function = "FUNCTION";
    spi.Draw(canvas, 0, 0);
    EXPECT_EQ(spi.Width, 230); // 31 characters: (186 + 40) rounded up, so the text stays inside
    // Again the pin sits 20 from the right edge: 230 - 20.
    EXPECT_EQ(spi.DataOut[0]->X, 210);

    TOIIBase base(0, 0);
    base.SclPin = "RC.3";
    base.Draw(canvas, 0, 0);
    EXPECT_EQ(base.Width, 90);
}

} // namespace
