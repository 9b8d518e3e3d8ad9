#pragma once
// The user's environment options: how the sheet editor behaves, how windows
// are arranged, the font of the text windows, the language and the MPLAB
// side files. OK stores them in section "Umgebung"; Cancel changes nothing.

#include <QDialog>
#include <QFont>

#include <array>

class QCheckBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class TDlgDiverse : public QDialog {
    Q_OBJECT
public:
    // The option check boxes in the order of their keys below.
    enum TOption { opSignale, opReDirectErrors, opAutoFenster, opRechteMaus, opVerbindungen, opWithoutShift,
        opSingleNumbering, opUseMplab8, opUseMplabX, optionCount };

    explicit TDlgDiverse(QWidget* parent = nullptr);

    // Stores what the dialog shows; a settings file that refuses it keeps the dialog open.
    void accept() override;

    QCheckBox* Option(TOption option) const { return options_[option]; }
    // The language items German, English, Italian.
    QRadioButton* LanguageItem(int index) const { return languages_[static_cast<size_t>(index)]; }
    QPushButton* FontButton() const { return fontButton_; }
    // The font OK stores; the font button changes it.
    const QFont& ChosenFont() const { return font_; }
    // Takes font as the font dialog's choice would, within the allowed sizes.
    void TakeFont(const QFont& font);


private:
    int ChosenLanguage() const;
    void SetCaptions(int language);
    void ChooseFont();

    std::array<QCheckBox*, optionCount> options_{};
    std::array<QRadioButton*, 3> languages_{};
    QGroupBox* sheetGroup_;
    QGroupBox* viewGroup_;
    QGroupBox* mplabGroup_;
    QGroupBox* languageGroup_;
    QLabel* mplabHint_;
    QPushButton* fontButton_;
    QDialogButtonBox* buttons_ = nullptr;
    QPushButton* helpButton_ = nullptr;
    QFont font_;
};
