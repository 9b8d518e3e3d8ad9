#include "app/platform/JpegImage.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return:
// it jumps back to the decoder, which gives up on the picture.
struct TJpegErrors {
    jpeg_error_mgr Manager;
    std::jmp_buf Escape;
};

[[noreturn]] void LeaveDecoder(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<TJpegErrors*>(info->err)->Escape, 1);
}

void IgnoreMessage(j_common_ptr, int) {}

// Only plain data lives in this frame, so a jump back skips no destructor;
// the picture is written through the pointer into the caller's frame.
bool DecodeInto(const QByteArray& bytes, QImage* image)
{
    jpeg_decompress_struct info{};
    TJpegErrors errors{};
    info.err = jpeg_std_error(&errors.Manager);
    errors.Manager.error_exit = LeaveDecoder;
    errors.Manager.emit_message = IgnoreMessage;
    if (setjmp(errors.Escape)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    const bool tooLarge = info.image_width > MaxJpegSide || info.image_height > MaxJpegSide;
    if (tooLarge || info.image_width == 0 || info.image_height == 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    *image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height), QImage::Format_RGB888);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image->scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

QImage DecodeJpeg(const QByteArray& bytes)
{
    QImage image;
    if (bytes.isEmpty() || !DecodeInto(bytes, &image))
        return QImage();
    return image;
}

QImage LoadJpegFile(const QString& fileName)
{
    constexpr qint64 maxFileSize = 16 * 1024 * 1024;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileSize)
        return QImage();
    return DecodeJpeg(file.readAll());
}
