#pragma once
// JPEG pictures decoded with libjpeg.

#include <QByteArray>
#include <QImage>
#include <QString>

// The picture, or a null image when the bytes are no JPEG the decoder can
// read (damaged, cut short, or larger than the limit below).
QImage DecodeJpeg(const QByteArray& bytes);
// The same for a file; a null image when it cannot be read.
QImage LoadJpegFile(const QString& fileName);

// Pictures beyond this width or height are refused instead of decoded.
constexpr int MaxJpegSide = 4096;
