#include "model/PlanGlobals.h"

// Defines the shared plan state with its start-up values; CurrentPage -1 means none.
int CurrentPage = -1;
bool InMacro = false;
bool PasteMode = false;
uint8_t ProjectUnchanged = 1;
int InsertType = 0;
bool SilentBuild = false;
bool SimRunning = false;
bool Printing = false;
std::string CurrentObjName;
