#pragma once
// The earlier I2C objects. Their records are still read so that old project
// files open; right after loading they are removed from the plan. One that
// comes in another way (a paste, a macro's inside) writes its record in the
// layout it reads, so the file saved with it still opens.

#include "model/OBauteil.h"

class TOLegacyObject : public TOBauteil {
public:
    TOLegacyObject(int x, int y);
    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
};

class TOLegacyBlock : public TOBauteil {
public:
    TOLegacyBlock(int x, int y);
    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
};

// Deletes every retired element of the current list; true when there was one.
bool DeleteLegacyObjects();
