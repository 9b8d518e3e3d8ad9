#pragma once
// A pin whose direction its block decides from a field stored after the
// pins: while a record is read it takes the direction the record states,
// and the block's Layout turns it afterwards.

#include "model/OAnschluss.h"

class TOTurningPin : public TOAnschluss {
public:
    using TOAnschluss::TOAnschluss;

    void Load(TPrjReader& in) override;
    void LoadOld(TPrjReader& in) override;
};
