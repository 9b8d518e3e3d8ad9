// Every text a block writes into its body stays inside the body, measured in
// the font the sheet draws with: the body grows with its longest text.

#include "SheetTestSupport.h"

#include "app/sheet/QtCanvas.h"
#include "blocks/periph/OBusData.h"
#include "blocks/periph/OLCDText.h"
#include "model/ObjList.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The sheet canvas, noting every text's box and the first rectangle (the body).
class TTextBoxCanvas : public TQtCanvas {
public:
    using TQtCanvas::TQtCanvas;

    void Rectangle(int x1, int y1, int x2, int y2) override
    {
        if (Body.isNull())
            Body = QRect(QPoint(x1, y1), QPoint(x2, y2));
        TQtCanvas::Rectangle(x1, y1, x2, y2);
    }
    void TextOut(int x, int y, const std::string& text) override
    {
        Texts.push_back({QRect(x, y, TextWidth(text), TextHeight(text)), text});
        TQtCanvas::TextOut(x, y, text);
    }

    QRect Body;
    std::vector<std::pair<QRect, std::string>> Texts;
};

using TextsFit = TSheetTest;

// Draws the element alone; the texts that start inside its body but run out
// of it. (The name stands above the body, the pins' wire names beside it.)
std::vector<std::string> TextsOutside(TOBauteil& element)
{
    QImage image(2000, 600, QImage::Format_RGB32);
    QPainter painter(&image);
    TTextBoxCanvas canvas(painter);
    canvas.SetFont(SheetFont());
    element.Draw(canvas, 0, 0);
    canvas.Flush();
    std::vector<std::string> outside;
    for (const auto& [box, text] : canvas.Texts) {
        const bool startsInside = box.top() >= canvas.Body.top() && box.top() < canvas.Body.bottom()
            && box.left() > canvas.Body.left() && box.left() < canvas.Body.right();
        if (startsInside && box.right() >= canvas.Body.right())
            outside.push_back(text);
    }
    return outside;
}

TEST_F(TextsFit, EveryBlocksTextsStayInsideItsBody)
{
    for (int type = 1; type <= otUNICOPY; ++type) {
        TOBauteil* element = CreateObjectByType(type, 300, 300);
        if (!element)
            continue;
        EXPECT_EQ(TextsOutside(*element), std::vector<std::string>{}) << "type " << type;
    }
}

TEST_F(TextsFit, LongTextsWidenTheBody)
{
    auto* lcd = static_cast<TOLCDText*>(CreateObjectByType(otLCDText, 300, 300));
    lcd->Texts[0] = "Hello PIC";
    EXPECT_EQ(TextsOutside(*lcd), std::vector<std::string>{});
    lcd->Texts[0] = "Hello PIC, a longer text";
    EXPECT_EQ(TextsOutside(*lcd), std::vector<std::string>{});
    for (int type : {otIIData, otSPIData}) {
        auto* data = static_cast<TOBusData*>(CreateObjectByType(type, 300, 300));
        data->Device = "MCP23017";
        data->Function = "WRITE";
        data->Interface = "I2C1";
        EXPECT_EQ(TextsOutside(*data), std::vector<std::string>{}) << type;
    }
}

} // namespace
