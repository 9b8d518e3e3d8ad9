#pragma once
// The project's version, its automatic increment, the version as user ID and
// the password, with the creation and last-change times shown read only.

#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;

class TDlgProjekt : public QDialog {
    Q_OBJECT
public:
    explicit TDlgProjekt(QWidget* parent = nullptr);

    // Checks every field first; a refusal keeps the dialog open and writes nothing.
    void accept() override;

    // Major, minor, build.
    QLineEdit* VersionField(int index) const { return version_[static_cast<size_t>(index)]; }
    QCheckBox* AutoIncrement() const { return autoIncrement_; }
    QCheckBox* VersionAsUserId() const { return userId_; }
    QLineEdit* Password() const { return password_; }
    // Creation date, creation time, change date, change time.
    QLineEdit* DateField(int index) const { return dates_[static_cast<size_t>(index)]; }


private:
    void CheckVersionFields();

    std::array<QLineEdit*, 3> version_{};
    std::array<QLineEdit*, 4> dates_{};
    QCheckBox* autoIncrement_;
    QCheckBox* userId_;
    QLineEdit* password_;
};
