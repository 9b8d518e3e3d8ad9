#pragma once
// A colour of the settings dialogs: a coloured shape beside a button that
// opens the colour dialog starting with the shape's colour.

#include "model/Canvas.h"

#include <QWidget>

class QFrame;
class QPushButton;

class TColorShape : public QWidget {
    Q_OBJECT
public:
    TColorShape(const QString& caption, TColor color, QWidget* parent = nullptr);

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    QPushButton* Button() const { return button_; }

private:
    void ChooseColor();

    QFrame* shape_;
    QPushButton* button_;
    TColor color_;
};
