/*
 * Checks DecodeJpeg and LoadJpegFile against the about picture in the build folder. The picture
 * must decode at full size with many colours, and a half picture must still decode. Empty, foreign
 * or damaged bytes, a frame size that is too large, and a missing file each give a null image.
 */
#include "app/platform/JpegImage.h"
#include "BuildPaths.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray AboutPicture()
{
    QFile file(QString(TOVIRA_BINARY_DIR) + "/Tovira.jpg");
    // A file that cannot be opened gives empty bytes, so a test then fails on the null image or on
    // the size check.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(DecodeJpeg, TheAboutPictureDecodesToAColourfulImage)
{
    const QImage image = DecodeJpeg(AboutPicture());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 400);
    EXPECT_EQ(image.height(), 240);
    QList<QRgb> colours;
    // Taking every seventh pixel both ways (58 by 35 points for 400 by 240) keeps the search
    // short. More than 20 distinct colours tells a real decode from a blank or flat fill.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (!colours.contains(image.pixel(x, y)))
                colours.append(image.pixel(x, y));
    EXPECT_GT(colours.size(), 20);
}

TEST(DecodeJpeg, BytesThatAreNoPictureGiveANullImage)
{
    const QByteArray picture = AboutPicture();
    ASSERT_GT(picture.size(), 100);
    QByteArray wrongMarker = picture;
    // A JPEG starts with the bytes FF D8, so clearing the second byte breaks the start marker.
    wrongMarker[1] = 0x00;
    QByteArray corruptHeader = picture.left(40);
    corruptHeader.append(QByteArray(40, '\xFF'));
    for (const QByteArray& bytes : {QByteArray(), QByteArray("not a picture"), picture.left(2), wrongMarker, corruptHeader})
        EXPECT_TRUE(DecodeJpeg(bytes).isNull()) << bytes.size();
}

TEST(DecodeJpeg, APictureCutShortStillDecodesWithoutReadingPastItsEnd)
{
    const QByteArray picture = AboutPicture();
    const QImage image = DecodeJpeg(picture.left(picture.size() / 2));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 400);
}

TEST(DecodeJpeg, AnOversizedPictureIsRefusedBeforeDecoding)
{
    QByteArray picture = AboutPicture();
    // The start-of-frame segment holds the height and width as big-endian words.
    const qsizetype frame = picture.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(frame, 0);
    // The marker's two bytes, two length bytes and one precision byte come before the height word
    // at offsets 5 and 6; 0x7FFF asks for 32767 rows.
    picture[frame + 5] = static_cast<char>(0x7F);
    picture[frame + 6] = static_cast<char>(0xFF);
    EXPECT_TRUE(DecodeJpeg(picture).isNull());
}

TEST(LoadJpegFile, AMissingFileGivesANullImage)
{
    EXPECT_TRUE(LoadJpegFile("/nonexistent/Tovira.jpg").isNull());
}

} // namespace
