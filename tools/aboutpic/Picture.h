#pragma once
// An RGB raster with the few drawing operations the about picture needs.

#include <cstdint>
#include <string_view>
#include <vector>

struct TRgb {
    uint8_t R, G, B;
};

class TPicture {
public:
    TPicture(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Rows top to bottom, three bytes per pixel.
    const std::vector<uint8_t>& Pixels() const { return pixels_; }

    void SetPixel(int x, int y, TRgb colour);
    void FillRect(int x, int y, int w, int h, TRgb colour);
    void FrameRect(int x, int y, int w, int h, int thickness, TRgb colour);
    void FillCircle(int cx, int cy, int radius, TRgb colour);
    // Upper-case letters, digits, "." and "&" of a 5 by 7 font, each dot scale by scale.
    void Text(int x, int y, std::string_view text, int scale, TRgb colour);

private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
};

// The picture of the about box: a sheet with a PIC, a gate and the name.
TPicture DrawAboutPicture();
