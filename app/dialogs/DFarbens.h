#pragma once
// The simulation display settings: the colours of high and low levels on
// the sheets, the simulated LCD window's colours, font and extra character
// spacing, and the simulation's refresh time. OK writes them to the
// settings file at once.

#include "model/Canvas.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class TColorShape;

class TDlgSimFarbenEinstellen : public QDialog {
    Q_OBJECT
public:
    explicit TDlgSimFarbenEinstellen(QWidget* parent = nullptr);

    TColorShape* HighShape;
    TColorShape* LowShape;
    TColorShape* LCDBackShape;
    TColorShape* LCDTextShape;
    QPushButton* FontButton;
    QLabel* FontLabel;
    QLineEdit* RateEdit;
    QLineEdit* XOffsetEdit;
    QLineEdit* YOffsetEdit;
    QPushButton* DefaultButton;

    std::string FontName;
    int FontHeight;

public slots:
    void accept() override;
    void SetDefaults();

private:
    void ChooseFont();
    void ShowFont();
};

// Extra character width or height in pixels from a field: the fallback when
// it is no number, 0 for a negative one.
int CharacterOffsetFromText(const QString& text, int notANumber);
