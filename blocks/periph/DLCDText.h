#pragma once
// The LCD output block's property dialog: the module it writes to, what it
// prints, where, and how numbers are padded.

#include <QDialog>

#include <utility>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TOBauteil;
class TOLCDText;

class TDlgLCDText : public QDialog {
    Q_OBJECT
public:
    explicit TDlgLCDText(TOLCDText& text, QWidget* parent = nullptr);

    QComboBox* ModuleBox;
    QComboBox* ModeBox;
    QLineEdit* XEdit;
    QLineEdit* YEdit;
    QLabel* XLabel;
    QLabel* YLabel;
    QRadioButton* SpacesButton;
    QRadioButton* ZerosButton;
    QCheckBox* FixedBox;
    QLineEdit* DigitsEdit;
    QLineEdit* TextEdits[4];
    QLabel* TextLabels[4];

public slots:
    void accept() override;

private:
    // Characters per line and lines of the chosen module (the block's copy
    // when no module of that name exists).
    std::pair<int, int> ModuleSize() const;
    void ShowPositionRange();
    void ShowTextLength(int i);

    TOLCDText& text_;
};

// Shows the dialog for an LCD output block; true when closed with OK.
bool EditLCDText(TOBauteil& element, QWidget* owner);
