#pragma once
// The name and place of a new project: each project lives in a folder of its
// own, named like the project, below the base folder for new projects.

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;

// The longest project name that keeps the full path within bounds.
int NewProjectNameMaximum(const std::string& baseFolder);
// Whether name keeps the project inside the base folder: no "/", "\\" or "..".
bool ProjectNameStaysInBase(const std::string& name);
// base folder + name + "/" + name + ".pic", with one separator after the
// base folder; empty without a name.
std::string NewProjectPath(const std::string& baseFolder, const std::string& name);

class TDlgNeu : public QDialog {
    Q_OBJECT
public:
    explicit TDlgNeu(QWidget* parent = nullptr);

    QLineEdit* BaseFolder() const { return baseFolder_; }
    QLineEdit* ProjectName() const { return name_; }
    QLabel* Path() const { return path_; }
    QLabel* Warning() const { return warning_; }
    QLabel* Length() const { return length_; }

protected:
    void accept() override;

private:
    void Update();
    void ChooseBaseFolder();
    void SetCaptions();

    QLineEdit* baseFolder_;
    QLineEdit* name_;
    QLabel* length_;
    QLabel* path_;
    QLabel* warning_;
    QLabel* nameLabel_;
    QLabel* pathLabel_;
    QLabel* baseLabel_;
};
