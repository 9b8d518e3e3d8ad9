#include "blocks/periph/OBusBase.h"

#include "codegen/GEN.h"
#include "model/ObjList.h"

TOBusBase::TOBusBase(int x, int y, uint8_t type, const char* prefix) : TOBauteil(nullptr, x, y)
{
    Typ = type;
    Prefix = prefix;
    Name = prefix;
}

void TOBusBase::Done()
{
    // While another base carries the name, the blocks naming it keep their bus.
    if (!NameSharedBySameType(*this))
        SetName(NotConnected);
    TOBauteil::Done();
}

void TOBusBase::Edit() { EditInDialog(); }

void TOBusBase::GenMain() {}

void TOBusBase::GenRoutineTitle(const std::string& title)
{
    GenComment("");
    GenComment(title);
    GenComment("");
}
