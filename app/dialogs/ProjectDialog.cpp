/*
 * Shows and edits the open project's version numbers, its auto-increment flag, its
 * version-as-user-ID flag and its password, with the creation and last-change stamps shown read
 * only. The constructor copies ProjectSettings and ProjectInfo into the widgets. While the user
 * types, CheckVersionFields puts the stored number back for text that is not a number and clamps
 * values above 255 down to 255. accept first runs FieldsFitFile, then checks all three version
 * fields again, and writes to the globals only when every check passes.
 */
#include "app/dialogs/ProjectDialog.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace {

constexpr TCaption windowCaption{"Projekt Einstellungen", "Project settings", "Configurazione progetto"};
constexpr TCaption createdCaption{"Angelegt am", "Created at", "Impostato il"};
constexpr TCaption changedCaption{"Letzte Änderung", "Last change", "Ultima modifica"};
constexpr TCaption versionCaption{"Version", "Version", "Versione"};
constexpr TCaption majorCaption{"Hauptversion", "Major version", "Versione principale"};
constexpr TCaption minorCaption{"Nebenversion", "Minor version", "Versione secondaria"};
constexpr TCaption buildCaption{"Build", "Build", "Build"};
constexpr TCaption autoCaption{"A&utomatisch erhöhen", "&Increment automatically", "&Incrementa automaticamente"};
constexpr TCaption userIdCaption{"Als User-ID verwenden", "Use as User-ID", "Use as User-ID"};
constexpr TCaption passwordCaption{"Passwort", "Password", "Password"};
constexpr TCaption dateCaption{"Datum", "Date", "Data"};
constexpr TCaption timeCaption{"Uhrzeit", "Time", "Ora"};
constexpr int onlyNumbersMessage = 12;
constexpr int versionMaximum = 255;

// A read-only group with the date and time of one time stamp.
QGroupBox* StampGroup(QWidget* parent, const TCaption& title, double stamp, QLineEdit*& date, QLineEdit*& time)
{
    auto* group = new QGroupBox(Text(title), parent);
    auto* layout = new QGridLayout(group);
    // FromDays turns the stored day count into a date-time. Only its time part is used here; the
    // date text comes from DateText on the raw stamp.
    const QDateTime when = FromDays(stamp);
    date = new QLineEdit(DateText(stamp), group);
    // The "hh:mm" format drops the seconds of the stamp.
    time = new QLineEdit(when.time().toString("hh:mm"), group);
    date->setReadOnly(true);
    time->setReadOnly(true);
    layout->addWidget(new QLabel(Text(dateCaption), group), 0, 0);
    layout->addWidget(date, 0, 1);
    layout->addWidget(new QLabel(Text(timeCaption), group), 1, 0);
    layout->addWidget(time, 1, 1);
    return group;
}

} // namespace

TDlgProjekt::TDlgProjekt(QWidget* parent)
    : QDialog(parent), autoIncrement_(new QCheckBox(Text(autoCaption), this)),
      userId_(new QCheckBox(Text(userIdCaption), this)), password_(new QLineEdit(this))
{
    setObjectName("DlgProjekt");
    setWindowTitle(Text(windowCaption));
    const TProjectSettings& p = ProjectSettings;
    // dates_ gets the creation date and time at 0 and 1 and the change date and time at 2 and 3,
    // in the order DateField documents.
    auto* created = StampGroup(this, createdCaption, p.Created, dates_[0], dates_[1]);
    auto* changed = StampGroup(this, changedCaption, p.LastChange, dates_[2], dates_[3]);

    auto* versionBox = new QGroupBox(Text(versionCaption), this);
    auto* versionLayout = new QGridLayout(versionBox);
    const TCaption* labels[] = {&majorCaption, &minorCaption, &buildCaption};
    const uint8_t values[] = {p.VersionMajor, p.VersionMinor, p.VersionBuild};
    for (int i = 0; i < 3; ++i) {
        version_[static_cast<size_t>(i)] = new QLineEdit(QString::number(values[i]), versionBox);
        // Three characters allow 255, but they also allow "999" or "-12". CheckVersionFields and
        // accept catch both of these.
        version_[static_cast<size_t>(i)]->setMaxLength(3);
        versionLayout->addWidget(new QLabel(Text(*labels[i]), versionBox), i, 0);
        versionLayout->addWidget(version_[static_cast<size_t>(i)], i, 1);
        // textEdited is emitted only for edits by the user, so the setText calls inside
        // CheckVersionFields do not trigger it again.
        connect(version_[static_cast<size_t>(i)], &QLineEdit::textEdited, this, &TDlgProjekt::CheckVersionFields);
    }
    versionLayout->addWidget(autoIncrement_, 3, 0, 1, 2);
    versionLayout->addWidget(userId_, 4, 0, 1, 2);
    autoIncrement_->setChecked(p.AutoIncrement != 0);
    userId_->setChecked(ProjectInfo.VersionAsUserId != 0);

    auto* passwordBox = new QGroupBox(Text(passwordCaption), this);
    auto* passwordLayout = new QGridLayout(passwordBox);
    // The password is capped at 8 characters while typing. Text loaded from the project is cut to
    // 8 when setText applies the limit.
    password_->setMaxLength(8);
    password_->setText(QString::fromStdString(p.Password));
    passwordLayout->addWidget(password_, 0, 0);

    auto* buttons = ButtonRow(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    AddHelpButton(*buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TDlgProjekt::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(created, 0, 0);
    layout->addWidget(changed, 0, 1);
    layout->addWidget(versionBox, 1, 0);
    layout->addWidget(passwordBox, 1, 1);
    layout->addWidget(buttons, 2, 0, 1, 2);
}

void TDlgProjekt::CheckVersionFields()
{
    // The fallback values are the ones stored in ProjectSettings, not the last valid text of the
    // field.
    const uint8_t stored[] = {ProjectSettings.VersionMajor, ProjectSettings.VersionMinor, ProjectSettings.VersionBuild};
    // All three fields are checked whenever any one of them changes.
    for (size_t i = 0; i < version_.size(); ++i) {
        const QString text = version_[i]->text();
        if (text.isEmpty())
            continue; // the user is still typing
        bool ok = false;
        const int value = text.toInt(&ok);
        // For example, "1x" fails toInt, so message 12 appears and the stored value comes back.
        // "300" passes but is above the maximum, so it becomes "255".
        if (!ok || value < 0) {
            RefuseInput(onlyNumbersMessage, "");
            version_[i]->setText(QString::number(stored[i]));
        } else if (value > versionMaximum) {
            version_[i]->setText(QString::number(versionMaximum));
        }
    }
}

void TDlgProjekt::accept()
{
    // FieldsFitFile is checked before the version fields; if it refuses, nothing is read or
    // written.
    if (!FieldsFitFile(*this))
        return;
    // The numbers are collected in a local array first, so a refusal in a later field leaves
    // ProjectSettings untouched.
    std::array<uint8_t, 3> numbers{};
    for (size_t i = 0; i < version_.size(); ++i) {
        bool ok = false;
        const int value = version_[i]->text().toInt(&ok);
        // Empty text fails toInt here, unlike while typing. So a blank field blocks OK, and focus
        // moves to it.
        if (!ok || value < 0 || value > versionMaximum) {
            RefuseInput(onlyNumbersMessage, "");
            version_[i]->setFocus();
            return;
        }
        numbers[i] = static_cast<uint8_t>(value);
    }
    ProjectSettings.AutoIncrement = autoIncrement_->isChecked() ? 1 : 0;
    ProjectInfo.VersionAsUserId = userId_->isChecked() ? 1 : 0;
    ProjectSettings.VersionMajor = numbers[0];
    ProjectSettings.VersionMinor = numbers[1];
    ProjectSettings.VersionBuild = numbers[2];
    ProjectSettings.Password = password_->text().toStdString();
    // ProjectUnchanged is cleared on every OK, even when no value differs from before.
    ProjectUnchanged = 0;
    QDialog::accept();
}
