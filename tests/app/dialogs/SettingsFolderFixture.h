#pragma once
// Dialogs that store settings: a fresh settings folder, English, and the
// settings in memory put back after the test.

#include "model/InfFiles.h"
#include "model/Settings.h"
#include "model/SettingsFile.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

class TSettingsFolderTest : public ::testing::Test {
protected:
    TSettingsFolderTest()
    {
        env.Set("XDG_CONFIG_HOME", dir.Path().string());
        EnvSettings = TEnvironmentSettings();
        ToolSettings = TToolSettings();
        Language = 2;
    }
    ~TSettingsFolderTest() override
    {
        EnvSettings = savedEnv_;
        ToolSettings = savedTools_;
        Language = savedLanguage_;
    }

    // The value in the settings file, "<missing>" when absent.
    static std::string Stored(const char* section, const std::string& key)
    {
        TInfFile ini;
        ini.IniLoad(GetProgramIniName());
        return ini.IniReadString(section, key, "<missing>");
    }

    TTempDir dir;
    TScopedEnv env;

private:
    TEnvironmentSettings savedEnv_ = EnvSettings;
    TToolSettings savedTools_ = ToolSettings;
    int savedLanguage_ = Language;
};
