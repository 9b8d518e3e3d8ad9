#pragma once
// The earlier I2C objects. Their records are still read so that old project
// files open; right after loading they are removed from the plan.

#include "model/OBauteil.h"

class TOLegacyObject : public TOBauteil {
public:
    TOLegacyObject(int x, int y);
    void Load(TPrjReader& in) override;
};

class TOLegacyBlock : public TOBauteil {
public:
    TOLegacyBlock(int x, int y);
    void Load(TPrjReader& in) override;
};

// Deletes every retired element of the current list; true when there was one.
bool DeleteLegacyObjects();
