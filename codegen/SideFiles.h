#pragma once
// The side files a build leaves beside the project file: a batch file that
// deletes the build products, the MPLAB 8 project, watch and workspace files
// and the MPLAB X project folder with its watch list. Each writer does
// nothing while the build is aborted or no project file is open; the MPLAB
// writers also only with their environment option (UseMplab8, UseMplabX).
// Files the user may have edited are written only when absent; the watch
// files are rewritten on every build. A file that cannot be written is
// reported (message 5, an error) and the writer stops there.

// "CleanUp.bat", when absent.
void WriteCleanUpBat();
// <stem>.mcp when absent, <stem>.wtch always, <stem>.mcw from the program
// folder's "default.mcw" when absent.
void WriteMplabProject();
// "nbproject/" with project.xml and configurations.xml, and "Makefile", when
// absent; <stem>.xwatch always.
void WriteMplabXProject();
