/*
 * Builds a small plan for I2C data block tests. The plan holds a bus base named I2C1, a data block
 * on device GHOST with function XFER whose pins use a port bit, constants and a variable, and a
 * data block wired to its second data input through a node. The three device file texts offer
 * GHOST with XFER, no devices, or GHOST without XFER.
 */
#include "support/GhostBusPlan.h"

#include "blocks/logic/OData.h"
#include "blocks/logic/OKnoten.h"
#include "blocks/periph/OIIBase.h"
#include "blocks/periph/OIIData.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"

const char* const GhostDeviceFile =
    "[I2CDevices]\nCount=1\nDevice0=GHOST_I2C\n"
    "[GHOST_I2C]\nCC=1010\n"
    "XFER=START,WRITE(CC,BADR,WR),WRITE(ADR1),WRITE(DIN1),WRITE(DIN2),STOP,"
    "START,WRITE(CC,BADR,RD),READNAK(DOUT1),ERR,STOP\n";
const char* const GhostlessDeviceFile = "[I2CDevices]\nCount=0\n";
const char* const GhostWithoutFunctionDeviceFile =
    "[I2CDevices]\nCount=1\nDevice0=GHOST_I2C\n[GHOST_I2C]\nCC=1010\nOTHER=STOP\n";

TOIIData* AddGhostBusPlan()
{
    // All objects below are created on page 0.
    CurrentPage = 0;
    auto* base = static_cast<TOIIBase*>(CreateObjectByType(otIIBase, 100, 100));
    base->SetName("I2C1");
    auto* data = static_cast<TOIIData*>(CreateObjectByType(otIIData, 400, 100));
    data->Interface = "I2C1";
    data->Device = "GHOST";
    data->Function = "XFER";
    // Layout runs after the device and function are set and before any pin is named.
    data->Layout();
    data->Clock->SetSignalName("RB.0");
    data->Address->SetSignalName("16");
    data->DataIn[0]->SetSignalName("90");
    data->DataOut[0]->SetSignalName("RESULT");
    auto* level = static_cast<TOData*>(CreateObjectByType(otData, 100, 300));
    auto* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 300, 300));
    // The node joins the level block's output to DataIn[1], giving DIN2 its wired source.
    NodeConnect(node, level->Output);
    NodeConnect(node, data->DataIn[1]);
    return data;
}

TOIIData* FindGhostDataBlock()
{
    // Returns the first I2C data block in ObjList order.
    for (const auto& element : ObjList)
        if (element->Typ == otIIData)
            return static_cast<TOIIData*>(element.get());
    return nullptr;
}
