#pragma once
// Changes the order of the elements in the plan (the order of simulation
// steps and generated code): names and internal numbers side by side.

#include <QDialog>

#include <vector>

class QListWidget;
class QPushButton;
class TOBauteil;

class TDlgObRf : public QDialog {
    Q_OBJECT
public:
    explicit TDlgObRf(QWidget* parent = nullptr);

    QListWidget* Names() const { return names_; }
    QListWidget* Numbers() const { return numbers_; }
    QPushButton* ToTop() const { return toTop_; }
    QPushButton* ToBack() const { return toBack_; }
    // An element changed its place.
    bool Moved() const { return moved_; }

private:
    void Fill();
    void Move(bool toTop);

    QListWidget* names_;
    QListWidget* numbers_;
    QPushButton* toTop_;
    QPushButton* toBack_;
    std::vector<TOBauteil*> rows_;
    bool moved_ = false;
};
