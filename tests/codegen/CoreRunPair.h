#pragma once
// One random program, assembled and run to its label RUN_END both in gpsim
// and on the core run, for the tests that check the core run against gpsim.

#include "support/PicCoreRun.h"
#include "support/PicSim.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TRunPair {
    std::string Failure; // why the pair cannot be compared (assembly, gpsim or the core run); empty when it can
    TSimResult Gpsim;
    TCoreRun Core;
};

// The program on the loaded device, with the inputs held at their levels;
// gpsim reads cells and port afterwards. start: where the core run starts
// instead of the reset vector.
TRunPair RunInGpsimAndCore(const std::string& source, const std::vector<TPinLevel>& pins,
                           const std::vector<uint32_t>& cells, const std::string& port,
                           std::optional<uint32_t> start = std::nullopt);
