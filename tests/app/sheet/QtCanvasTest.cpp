// The sheet canvas on a QPainter: lines gathered per pen must leave the
// pixels as drawing each call at once does.

#include "app/sheet/QtCanvas.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr TColor red = 0x0000FF;
constexpr TColor green = 0x00FF00;
constexpr TColor blue = 0xFF0000;
constexpr TColor grey = 0x808080;

// Crossing lines in several pens, a filled body over some of them, text over
// a line, a wide line and thin lines again over it.
void DrawOverlappingShapes(TCanvas& c, const std::function<void()>& afterEachCall)
{
    auto line = [&](TColor color, int width, int x1, int y1, int x2, int y2) {
        c.SetPen(color, width);
        c.MoveTo(x1, y1);
        c.LineTo(x2, y2);
        afterEachCall();
    };
    line(red, 1, 5, 20, 150, 20);
    line(red, 1, 20, 5, 20, 110);
    line(blue, 1, 5, 25, 150, 25);
    line(red, 1, 10, 22, 140, 60);
    c.SetPen(green);
    c.SetBrush(grey);
    c.Rectangle(15, 15, 60, 50);
    afterEachCall();
    line(blue, 1, 30, 10, 30, 90);
    c.SetClearBrush();
    c.TextOut(25, 18, "LG12");
    afterEachCall();
    line(green, 3, 0, 40, 160, 40);
    line(red, 1, 50, 30, 50, 70);
    line(red, 1, 45, 38, 120, 38);
    c.SetPen(blue);
    c.Ellipse(40, 30, 70, 60);
    afterEachCall();
    line(blue, 1, 35, 45, 90, 45);
}

QImage Drawn(double scale, bool flushEachCall)
{
    QImage image(220, 160, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.scale(scale, scale);
    TQtCanvas canvas(painter);
    DrawOverlappingShapes(canvas, [&] {
        if (flushEachCall)
            canvas.Flush();
    });
    return image;
}

TEST(QtCanvas, GatheredLinesLeaveThePixelsOfLinesDrawnOneByOne)
{
    for (double scale : {1.0, 0.5, 1.37, 2.0}) {
        const QImage oneByOne = Drawn(scale, true);
        const QImage gathered = Drawn(scale, false);
        EXPECT_TRUE(gathered == oneByOne) << "scale " << scale;
        // Something was drawn at all: the first red line.
        EXPECT_EQ(oneByOne.pixelColor(int(100 * scale), int(20 * scale)), QColor(255, 0, 0)) << "scale " << scale;
    }
}

} // namespace
