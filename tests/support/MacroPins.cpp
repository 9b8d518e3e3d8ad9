/*
 * Builds a macro input element with the object factory, gives it and its paired outer pin the
 * chosen kind and that kind's open name, and uses that name as its signal name.
 */
#include "support/MacroPins.h"

#include "model/OAnschluss.h"
#include "model/ObjList.h"

TOAnschluss* NewMacroInput(int x, int y, uint8_t kind)
{
    auto* input = static_cast<TOAnschluss*>(CreateObjectByType(otMacroEingang, x, y));
    input->Kind = input->Paired->Kind = kind;
    input->Prefix = input->Paired->Prefix = input->OpenName();
    input->SetSignalName(input->OpenName());
    return input;
}
