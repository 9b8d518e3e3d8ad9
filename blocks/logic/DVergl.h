#pragma once
// The compare block's property dialog: relation and width.

#include <QDialog>

class QButtonGroup;
class TOBauteil;
class TOVergl;

class TDlgVergleich : public QDialog {
    Q_OBJECT
public:
    explicit TDlgVergleich(TOVergl& block, QWidget* parent = nullptr);

    QButtonGroup* RadioGroup1; // relation
    QButtonGroup* RadioGroup2; // width

public slots:
    void accept() override;

private:
    TOVergl& block_;
};

// Shows the dialog for a compare block; true when closed with OK.
bool EditVergl(TOBauteil& element, QWidget* owner);
