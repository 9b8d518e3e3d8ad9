#pragma once
// The sheet colours: thirteen colours of the drawing, three presets and the
// 3D look. OK writes them to the settings file at once and redraws the sheets.

#include <QDialog>

#include <vector>

class QCheckBox;
class QPushButton;
class TColorShape;

class TDlgFarbenEinstellen : public QDialog {
    Q_OBJECT
public:
    enum TPreset { psStandard = 0, psStandard3D = 1, psBlackWhite = 2 };

    explicit TDlgFarbenEinstellen(QWidget* parent = nullptr);

    std::vector<TColorShape*> Shapes; // in the order of the settings keys
    QCheckBox* Style3DBox;
    QPushButton* PresetButtons[3];

public slots:
    void accept() override;
    void ApplyPreset(int preset);
};
