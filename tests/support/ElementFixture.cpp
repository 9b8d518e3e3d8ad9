#include "support/ElementFixture.h"

#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"

void TElementTest::SetUp()
{
    ClearProject();
    SignalList.clear();
    CurrentPage = 0;
}

void TElementTest::TearDown()
{
    ClearProject();
    SignalList.clear();
}
