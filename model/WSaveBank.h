#pragma once
// Where the mid-range interrupt entry saves W, as the RAM allocation chose it.

// True when no offset is RAM in every bank: the entry leaves bank 1 before
// it saves W in bank 0, and selects it again after W is back.
extern bool WSaveBank0Only;
