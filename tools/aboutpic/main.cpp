// Writes the about box picture as a baseline JPEG: aboutpic_gen <file>.

#include "Picture.h"

#include <cstdio>
#include <jpeglib.h>

int main(int argc, char** argv)
{
    // Exit code 2 means wrong usage and 1 means a file or write failure.
    if (argc != 2) {
        std::fprintf(stderr, "usage: aboutpic_gen <output.jpg>\n");
        return 2;
    }
    const TPicture picture = DrawAboutPicture();
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }

    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager must be attached before jpeg_create_compress.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(picture.Width());
    info.image_height = static_cast<JDIMENSION>(picture.Height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads the colour space set just above, so that must come first.
    jpeg_set_defaults(&info);
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    const int stride = picture.Width() * 3;
    while (info.next_scanline < info.image_height) {
        // libjpeg takes non-const rows. Each row starts at next_scanline times width times 3.
        JSAMPROW row = const_cast<JSAMPROW>(picture.Pixels().data() + static_cast<size_t>(info.next_scanline) * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // A failure while closing, where buffered data is written, also gives exit code 1.
    return std::fclose(file) == 0 ? 0 : 1;
}
