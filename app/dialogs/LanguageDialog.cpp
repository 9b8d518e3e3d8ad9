/*
 * Lets the user pick the interface language, writing the choice straight into the global Language.
 * A click on a radio button sets Language and relabels the dialog at once. done, reached by OK or
 * by closing, copies Language into EnvSettings and the settings file.
 */
#include "app/dialogs/LanguageDialog.h"

#include "app/DialogSupport.h"
#include "app/platform/SettingsAccess.h"
#include "model/Settings.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr TCaption windowCaption{"Sprache auswählen", "Choose language", "Scelta Lingua"};
constexpr TCaption groupCaption{"Sprache", "Language", "Lingua"};
constexpr const char* itemCaptions[] = {"&Deutsch", "&English", "&Italiano"};

// English until the user has chosen.
constexpr int preselectedLanguage = 2;

} // namespace

TDlgLang::TDlgLang(QWidget* parent)
    : QDialog(parent), group_(new QGroupBox(this))
{
    setObjectName("DlgLang");
    // A Language of 0 means none has been chosen yet; setting it here makes the preselected button
    // checked below.
    if (Language == 0)
        Language = preselectedLanguage;

    auto* groupLayout = new QVBoxLayout(group_);
    for (size_t i = 0; i < items_.size(); ++i) {
        items_[i] = new QRadioButton(itemCaptions[i], group_);
        groupLayout->addWidget(items_[i]);
        const int language = static_cast<int>(i) + 1;
        connect(items_[i], &QRadioButton::clicked, this, [this, language] { Choose(language); });
    }
    if (Language >= 1 && Language <= 3)
        items_[static_cast<size_t>(Language - 1)]->setChecked(true);

    auto* buttons = ButtonRow(QDialogButtonBox::Ok, this);
    // OK is the default button, so Return closes the dialog with the checked language.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group_);
    layout->addWidget(buttons);
    SetCaptions();
}

void TDlgLang::Choose(int language)
{
    Language = language;
    SetCaptions();
}

void TDlgLang::SetCaptions()
{
    setWindowTitle(Text(windowCaption));
    group_->setTitle(Text(groupCaption));
}

void TDlgLang::done(int result)
{
    // Runs on every close, so the language in force when the dialog closes is the one stored under
    // Umgebung/Lang.
    EnvSettings.Lang = Language;
    // When the file cannot be written the choice holds for this run only.
    WithSettingsFile([](TInfFile& ini) { ini.IniWriteInteger("Umgebung", "Lang", Language); });
    QDialog::done(result);
}
