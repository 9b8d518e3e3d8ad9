#pragma once
// The choice of the user-interface language, asked at the very first start.
// Choosing an item switches Language at once; closing stores it in the
// settings file.

#include <QDialog>

#include <array>

class QGroupBox;
class QRadioButton;

class TDlgLang : public QDialog {
    Q_OBJECT
public:
    explicit TDlgLang(QWidget* parent = nullptr);

    // The items German, English, Italian (Language 1, 2, 3).
    QRadioButton* Item(int index) const { return items_[static_cast<size_t>(index)]; }

protected:
    void done(int result) override;

private:
    void Choose(int language);
    void SetCaptions();

    QGroupBox* group_;
    std::array<QRadioButton*, 3> items_{};
};
