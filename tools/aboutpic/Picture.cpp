/*
 * Draws into an RGB raster held as one byte vector, three bytes per pixel, rows from top to
 * bottom. Every primitive ends in SetPixel, which drops any point outside the picture, so shapes
 * may hang off the edges. Text draws each font dot as a scale-by-scale FillRect. DrawAboutPicture
 * paints a fixed scene in order, so later shapes cover earlier ones.
 */
#include "Picture.h"

#include <algorithm>
#include <array>

namespace {

struct TGlyph {
    char Ch;
    std::array<uint8_t, 7> Rows; // 5 bits each, the leftmost dot in bit 4
};

constexpr TGlyph glyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'&', {0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
};

// A linear search. A character with no glyph gives nullptr.
const TGlyph* FindGlyph(char ch)
{
    for (const TGlyph& glyph : glyphs)
        if (glyph.Ch == ch)
            return &glyph;
    return nullptr;
}

constexpr TRgb wireColour{255, 220, 40};
constexpr TRgb pinColour{200, 200, 210};
constexpr TRgb bodyColour{30, 30, 34};
constexpr TRgb white{245, 245, 245};

void DrawGradient(TPicture& picture)
{
    for (int y = 0; y < picture.Height(); ++y) {
        // The shade runs from 0 at the top to 59 at the bottom. For y = 120 of 240, shade is 30
        // and the colour is (20, 40, 100).
        const int shade = y * 60 / picture.Height();
        picture.FillRect(0, y, picture.Width(), 1, TRgb{static_cast<uint8_t>(10 + shade / 3), static_cast<uint8_t>(25 + shade / 2), static_cast<uint8_t>(70 + shade)});
    }
}

void DrawGridDots(TPicture& picture)
{
    // Dots sit on a 10-pixel grid offset by 5, drawn over the gradient.
    for (int y = 5; y < picture.Height(); y += 10)
        for (int x = 5; x < picture.Width(); x += 10)
            picture.SetPixel(x, y, TRgb{90, 110, 160});
}

// A DIP package with eight pins a side.
void DrawChip(TPicture& picture, int x, int y)
{
    // The body is 70 by 150, with a notch circle centred on its top edge. Pins 12 wide stick out
    // on both sides, at y + 10 + 18i, so the last one starts at y + 136.
    picture.FillRect(x, y, 70, 150, bodyColour);
    picture.FillCircle(x + 35, y, 9, TRgb{60, 60, 70});
    for (int i = 0; i < 8; ++i) {
        picture.FillRect(x - 12, y + 10 + i * 18, 12, 7, pinColour);
        picture.FillRect(x + 70, y + 10 + i * 18, 12, 7, pinColour);
    }
    picture.Text(x + 14, y + 60, "PIC", 3, pinColour);
}

void DrawGate(TPicture& picture, int x, int y)
{
    picture.FillRect(x, y, 60, 70, TRgb{20, 20, 60});
    picture.FrameRect(x, y, 60, 70, 3, white);
    picture.Text(x + 18, y + 22, "&", 4, white);
}

} // namespace

// The pixels start at zero, which is black.
TPicture::TPicture(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height * 3, 0)
{
}

void TPicture::SetPixel(int x, int y, TRgb colour)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    // The offset is (y * width + x) * 3. On a 400-wide picture, pixel (2, 1) starts at byte 1206.
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 3];
    p[0] = colour.R;
    p[1] = colour.G;
    p[2] = colour.B;
}

void TPicture::FillRect(int x, int y, int w, int h, TRgb colour)
{
    // The loop ranges are clamped to the picture. A zero or negative width or height draws
    // nothing.
    for (int row = std::max(y, 0); row < std::min(y + h, height_); ++row)
        for (int col = std::max(x, 0); col < std::min(x + w, width_); ++col)
            SetPixel(col, row, colour);
}

void TPicture::FrameRect(int x, int y, int w, int h, int thickness, TRgb colour)
{
    // The four strips lie inside the rectangle, so the frame grows inward and the corners are
    // painted twice.
    FillRect(x, y, w, thickness, colour);
    FillRect(x, y + h - thickness, w, thickness, colour);
    FillRect(x, y, thickness, h, colour);
    FillRect(x + w - thickness, y, thickness, h, colour);
}

void TPicture::FillCircle(int cx, int cy, int radius, TRgb colour)
{
    // Fills every point whose squared distance is at most radius squared. A radius of 0 gives a
    // single pixel.
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (dx * dx + dy * dy <= radius * radius)
                SetPixel(cx + dx, cy + dy, colour);
}

void TPicture::Text(int x, int y, std::string_view text, int scale, TRgb colour)
{
    for (char ch : text) {
        if (const TGlyph* glyph = FindGlyph(ch))
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (glyph->Rows[row] & (0x10 >> col))
                        FillRect(x + col * scale, y + row * scale, scale, scale, colour);
        // The advance is 6 * scale, five dot columns plus one gap. A character without a glyph,
        // such as a space, still advances.
        x += 6 * scale;
    }
}

TPicture DrawAboutPicture()
{
    // The upper wire runs from the chip's right pins at x = 122 to the gate's left edge at 230.
    // The gate's output at x = 290 reaches toward the lamp, whose left edge is at 338.
    TPicture picture(400, 240);
    DrawGradient(picture);
    DrawGridDots(picture);
    DrawChip(picture, 40, 45);

    // Two outputs of the PIC feed the gate, whose output drives a lamp.
    picture.FillRect(122, 99, 108, 3, wireColour);
    // The lower wire turns down at x = 200 and meets the gate at y = 155, inside its 85 to 155
    // span.
    picture.FillRect(122, 135, 78, 3, wireColour);
    picture.FillRect(200, 135, 3, 22, wireColour);
    picture.FillRect(200, 155, 30, 3, wireColour);
    DrawGate(picture, 230, 85);
    picture.FillRect(290, 119, 50, 3, wireColour);
    picture.FillCircle(350, 120, 12, TRgb{230, 40, 30});
    // A small, lighter circle up and to the left of the lamp's centre.
    picture.FillCircle(346, 116, 4, TRgb{255, 160, 150});

    // At scale 5, the six letters span 180 pixels, from x = 190 to 370, and stand 35 pixels tall,
    // ending at y = 225. Both fit in 400 by 240.
    picture.Text(190, 190, "TOVIRA", 5, white);
    picture.Text(340, 20, "4.0", 3, pinColour);
    return picture;
}
