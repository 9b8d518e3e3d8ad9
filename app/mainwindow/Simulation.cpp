// The simulation on screen: start and stop through the simulation action,
// the tick timer, and the user's clicks on the sheets while it runs.

#include "app/mainwindow/Main.h"

#include "app/mainwindow/Palette.h"
#include "app/output/AnalogWindow.h"
#include "app/platform/QtMessageSink.h"
#include "app/sheet/WorkWin.h"
#include "blocks/logic/OKnoten.h"
#include "model/DFehler.h"
#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/Settings.h"
#include "model/Simulation.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

// Clears the error count and any palette choice, then flips SimRunning. The action becomes
// checkable here, so its check mark follows SimRunning.
void TMainForm::AcSimExecute()
{
    ErrorCount = 0;
    InsertType = 0;
    SimRunning = !SimRunning;
    QAction* simAction = Action("AcSim");
    simAction->setCheckable(true);
    simAction->setChecked(SimRunning);
    if (SimRunning)
        StartSimulation();
    else
        StopSimulation();
}

// The two colours changed here are saved first, and StopSimulation puts them back. The grid is
// forced off. The timer is created once and reused, and its interval is read from SimRate on every
// start. A new analog window is made each time at the stored place. Menus are suspended before the
// timer starts.
void TMainForm::StartSimulation()
{
    if (TMessageWindow* messages = messageSink_->MessageWindow())
        messages->close();
    EnvSettings.Grid = false;
    SimStopRequest = false;
    ClearAllSelected();
    SimResetAll();
    if (!simTimer_) {
        simTimer_ = new QTimer(this);
        simTimer_->setObjectName("Timer2");
        connect(simTimer_, &QTimer::timeout, this, &TMainForm::Timer2Timer);
    }
    simTimer_->setInterval(EnvSettings.SimRate);
    savedLineBitColor_ = ColorSettings.LineBitColor;
    savedSelectedColor_ = ColorSettings.ObjectSelectedBorderColor;
    ColorSettings.LineBitColor = ColorSettings.ColorLow;
    ColorSettings.ObjectSelectedBorderColor = ColorSettings.ColorHigh;
    ProjectRefresh();
    analogWindow_ = new TDlgAnalog(this);
    analogWindow_->setGeometry(EnvSettings.SimAnalogX, EnvSettings.SimAnalogY, EnvSettings.SimAnalogW,
                               EnvSettings.SimAnalogH);
    SuspendForSimulation(true);
    simTimer_->start();
}

// Works even if the timer was never created. The analog window's place is saved to the settings
// before the window is deleted, so the next start opens it there.
void TMainForm::StopSimulation()
{
    if (simTimer_)
        simTimer_->stop();
    EnvSettings.Grid = Action("AcGrid")->isChecked();
    ColorSettings.LineBitColor = savedLineBitColor_;
    ColorSettings.ObjectSelectedBorderColor = savedSelectedColor_;
    SimClearAll();
    ClearAllSelected();
    if (analogWindow_) {
        const QRect place = analogWindow_->geometry();
        EnvSettings.SimAnalogX = place.x();
        EnvSettings.SimAnalogY = place.y();
        EnvSettings.SimAnalogW = place.width();
        EnvSettings.SimAnalogH = place.height();
        delete analogWindow_;
        analogWindow_ = nullptr;
    }
    ProjectRefresh();
    BuildAborted = 0;
    SuspendForSimulation(false);
}

// On start, every non-separator action in every menu is disabled, and its former enabled state is
// recorded. The contains check keeps the first recorded state if an action sits in two menus. On
// stop, the recorded states come back, and then Save, the other action states and undo are worked
// out anew. AcGrid lives only on the tool bar, so it is handled separately below.
void TMainForm::SuspendForSimulation(bool running)
{
    if (running) {
        suspendedActions_.clear();
        for (const auto& [name, menu] : menus_)
            for (QAction* action : menu->actions())
                if (!action->isSeparator() && !suspendedActions_.contains(action)) {
                    suspendedActions_[action] = action->isEnabled();
                    action->setEnabled(false);
                }
    } else {
        for (const auto& [action, enabled] : suspendedActions_)
            action->setEnabled(enabled);
        suspendedActions_.clear();
        Action("AcSave")->setEnabled(ProjectUnchanged == 0);
        UpdateActionStates();
        UpdateUndoState();
    }
    // No grid is drawn while the simulation runs.
    Action("AcGrid")->setEnabled(!running);
    palette_->setEnabled(!running);
    menus_["MenuSettings"]->setEnabled(!running);
}

// A stop requested from a sheet takes effect on the next tick, inside this timer handler, through
// the same toggle the user triggers.
void TMainForm::Timer2Timer()
{
    if (!SimRunning)
        return;
    if (SimStopRequest) {
        AcSimExecute();
        return;
    }
    SimTick();
}

void TMainForm::RequestSimulationStop()
{
    if (SimRunning)
        SimStopRequest = true;
}

// Wire pins and nodes toggle their level. For example, with Value 1 the level becomes 0; an output
// with Inverted 1 then stores 0^1 = 1. Any other element with a value target is bound to the
// analog window.
void TMainForm::SimulationClick(TWorkWin&, TOBauteil* hit)
{
    if (!SimRunning || !hit)
        return;
    if (IsWirePin(hit) || hit->Typ == otKnoten) {
        // The level shown flips; an output stores its level after its inversion.
        const uint8_t level = hit->Value ^ 1;
        // The cast is chosen by Typ alone.
        const auto* pin = hit->Typ == otOutput ? static_cast<const TOAnschluss*>(hit) : nullptr;
        hit->SetValue(pin ? level ^ pin->Inverted : level);
        return;
    }
    TSimValueTarget target;
    // Nothing happens if there is no analog window, or if SimValueTargetOf finds no target for the
    // element.
    if (!analogWindow_ || !SimValueTargetOf(*hit, PicDevice.AdcResolution, target))
        return;
    analogWindow_->Bind(QString::fromStdString(hit->Name), target.Value, target.Maximum);
    analogWindow_->show();
    analogWindow_->raise();
}
