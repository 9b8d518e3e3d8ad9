#pragma once
// The comment: a line of text on a sheet page in its own font. No pins, no
// code, no simulation; its size follows its drawn text.

#include "model/Canvas.h"
#include "model/OBauteil.h"

#include <cstdint>
#include <string>

constexpr int MaxCommentLength = 255;

// The comment's font as stored: the height in pixels as the record keeps it
// (negative: the character height without leading).
struct TCommentFont {
    std::string Name;
    int32_t Height = 0;
    TColor Color = 0;
    uint8_t Style = 0; // TFontStyle bits

    // The font of the comment-font settings, and back.
    static TCommentFont FromSettings();
    void ToSettings() const;
    // The font in points as the canvas takes it.
    TFont CanvasFont() const;
    int PointSize() const;
    void SetPointSize(int points);
};

class TOText : public TOBauteil {
public:
    TOText(int x, int y);

    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void LoadOld(TPrjReader& in) override;
    void Edit() override;
    // Writes the text and takes its drawn size.
    void Draw(TCanvas& canvas, int x, int y) override;
    bool SizedByDrawing() const override { return true; }
    void SetName(const std::string& name) override;
    void GenMain() override;

    // Cut to 255 characters; an empty text becomes "Comment".
    void SetText(const std::string& text);

    std::string Text = "Comment";
    TCommentFont Font;

private:
    void ReadFontTail(TPrjReader& in, int32_t height);
};
