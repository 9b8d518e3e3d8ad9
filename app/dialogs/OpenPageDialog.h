#pragma once
// The page number to open, as the user counts pages (1..254).

#include <QDialog>

class QLabel;
class QLineEdit;

// The sheet page for the number typed: 1..254 give pages 0..253, anything
// else page 0; text that is no number counts as 1.
int SheetPageFromNumberText(const QString& text);

class TDlgOpenPage : public QDialog {
    Q_OBJECT
public:
    explicit TDlgOpenPage(QWidget* parent = nullptr);
    QLineEdit* Number() const { return number_; }

private:
    QLineEdit* number_;
    QLabel* label_;
};
