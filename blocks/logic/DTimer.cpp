/*
 * Builds and runs the timer's property dialog, with a name field and a period field. The period
 * field holds either a number of milliseconds or the name of a period variable. As the period text
 * changes, ShowPeriodMade shows the period that the tick arithmetic yields for an in-range number,
 * and clears that line for anything else. On OK, accept checks the fields and the name, then
 * either clamps the number and stores half of it as a fixed period, or keeps the text as a
 * variable name. EditTimer runs the dialog for a generic element and reports whether OK closed it.
 */
#include "blocks/logic/DTimer.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "blocks/logic/OTimer.h"
#include "model/DFehler.h"
#include "model/TickTime.h"
#include "model/Utils.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

constexpr int MinPeriodMs = 2;
constexpr int OddPeriodMessage = 642;

// The period of a number in the field: stored as whole ms of half period,
// made of whole timer ticks.
double PeriodMadeMs(int64_t periodMs)
{
    // The half period is taken by integer division, turned into whole timer ticks and back into
    // ms, then doubled; for example 7 gives a half of 3 before the tick rounding, so the shown
    // value rests on 6 ms, not 7.
    return 2 * TicksToMs(MsToLoops(static_cast<double>(periodMs / 2), TimerTickCycles));
}

} // namespace

TDlgTimer::TDlgTimer(TOTimer& timer, QWidget* parent) : QDialog(parent), timer_(timer)
{
    setWindowTitle(Text({"Timer - Info", "Timer - Info", "Generatore di clock"}));
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel(Text({"Name", "Name", "Nome"})));
    Edit1 = new QLineEdit(QString::fromStdString(timer.Name));
    Edit1->setMaxLength(64);
    layout->addWidget(Edit1);

    layout->addWidget(new QLabel(Text({"Periodendauer (ms)", "Period-duration (ms)", "Durata periodo (ms)"})));
    // A variable-mode timer shows its variable name; a fixed one shows twice the stored half
    // period, the full period in ms.
    const std::string period = timer.Mode == tmVariable ? timer.PeriodName : std::to_string(2 * timer.HalfPeriod);
    Edit2 = new QLineEdit(QString::fromStdString(period));
    Edit2->setMaxLength(64);
    layout->addWidget(Edit2);
    RangeLabel = new QLabel(QString("(%1 - %2)").arg(MinPeriodMs).arg(TimerMaxPeriodMs()));
    layout->addWidget(RangeLabel);
    MadeLabel = new QLabel;
    layout->addWidget(MadeLabel);
    connect(Edit2, &QLineEdit::textChanged, this, &TDlgTimer::ShowPeriodMade);
    // Called once here so the label matches the starting text before any edit.
    ShowPeriodMade();

    auto* buttons = ButtonRow(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TDlgTimer::ShowPeriodMade()
{
    int64_t value = 0;
    // A variable name, or a number outside 2..max, leaves the line empty rather than showing a
    // period that will not be used.
    if (!IsNumber(Edit2->text().toStdString(), value) || value < MinPeriodMs || value > TimerMaxPeriodMs()) {
        MadeLabel->clear();
        return;
    }
    MadeLabel->setText(Text({"Periode auf dem PIC: ", "Period on the PIC: ", "Periodo sul PIC: "}) +
                       QString::fromStdString(MsText(PeriodMadeMs(value))));
}

void TDlgTimer::accept()
{
    if (!FieldsFitFile(*this))
        return;
    const std::string name = Edit1->text().toStdString();
    if (!NameAccepted(timer_, name))
        return;
    std::string period = Edit2->text().toStdString();
    // An empty field is taken as the minimum of 2 ms, and so it is stored as a fixed period.
    if (period.empty())
        period = std::to_string(MinPeriodMs);
    int64_t value = 0;
    // Text that is not a number goes the other way below and is stored as the period variable's
    // name.
    const bool fixed = IsNumber(period, value);
    int ms = 0;
    if (fixed) {
        // The number as read, so "12ms" is 12 and a huge one is clamped
        // from above rather than read as nothing.
        const int64_t bounded = std::clamp<int64_t>(value, INT_MIN, INT_MAX);
        ms = ClampWithMessage(name, std::to_string(bounded), MinPeriodMs, 34, 34, TimerMaxPeriodMs());
        // Only even periods can be stored: the user is told, sees the one
        // that is, and takes it with a second OK.
        if (ms % 2 != 0) {
            // For example, 7 is in range but odd, so the hint reads "7 ms -> 6 ms", the field
            // becomes 6 and the dialog stays open.
            ShowError(OddPeriodMessage, mkHint, name, std::to_string(ms) + " ms -> " + std::to_string(ms - 1) + " ms");
            Edit2->setText(QString::number(ms - 1));
            return;
        }
    }
    // Nothing is written until every check has passed, so a refused OK leaves the timer unchanged.
    timer_.SetName(name);
    if (fixed) {
        // ms is even here, so halving loses nothing; 10 ms stores a half period of 5.
        timer_.HalfPeriod = static_cast<uint16_t>(ms / 2);
        timer_.Mode = tmFixed;
    } else {
        timer_.PeriodName = CutName(period);
        timer_.Mode = tmVariable;
    }
    QDialog::accept();
}

bool EditTimer(TOBauteil& element, QWidget* owner)
{
    // The cast requires the caller to pass an element that really is a TOTimer.
    TDlgTimer dialog(static_cast<TOTimer&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
