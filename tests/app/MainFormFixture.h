#pragma once
// A started main window in English over a fresh settings folder, with a
// recording message sink and answers for the modal dialogs its actions open.

#include "app/mainwindow/Main.h"
#include "support/RecordingSink.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

class QWidget;

class TMainFormTest : public ::testing::Test {
protected:
    TMainFormTest();
    ~TMainFormTest() override;

    // Runs action while answer handles the modal dialog it opens (answer gets
    // the dialog). Result: a dialog was shown and answered.
    bool WithDialog(const std::function<void()>& action, const std::function<void(QWidget*)>& answer);
    // Accepts a file dialog with path.
    static void ChooseFile(QWidget* dialog, const QString& path);
    static void Cancel(QWidget* dialog);

    // The example plan copied into the test folder under name, opened.
    std::string OpenExample(const std::string& name = "gates.pic");
    // A gate on page at (x, y), laid out.
    static TOBauteil* AddGate(int page, int x, int y);
    static int CountOnPage(int page);
    bool Shown(int message) const;

    TTempDir folder;
    TScopedEnv env;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TRecordingSink> sink;
};
