#pragma once
// Element records of the predecessor generation, written field by field for
// the LoadOld tests of element types.

#include "model/RecordStream.h"

#include <cstdint>
#include <string>

// The base part: type, X 30, Y 40, width, height 60, number 7, name.
void WriteOldBase(TPrjWriter& out, uint8_t type, uint16_t width, const std::string& name);
// A pin: its base part, then side and inversion.
void WriteOldPin(TPrjWriter& out, uint8_t type, const std::string& name, uint8_t side, bool inverted);
// The page byte and the dropped reserve bytes that end a record.
void WriteOldTail(TPrjWriter& out, uint8_t page, int reserveBytes);
