/*
 * Turns environment settings into the seeds one ctest shard runs; a single fixed seed overrides
 * the sweep and goes to shard 0 alone.
 */
#include "SeedShards.h"

#include <algorithm>
#include <cstdlib>

unsigned EnvNumber(const std::string& name, unsigned fallback)
{
    const char* text = std::getenv(name.c_str());
    // Zero, negative or non-numeric text gives the fallback.
    return text && std::atol(text) > 0 ? static_cast<unsigned>(std::atol(text)) : fallback;
}

std::vector<unsigned> ShardSeeds(const std::string& prefix, int shard, unsigned defaultPlans)
{
    if (const unsigned only = EnvNumber(prefix + "_SEED", 0))
        return shard == 0 ? std::vector<unsigned>{only} : std::vector<unsigned>{};
    const unsigned plans = EnvNumber(prefix + "_SEEDS", defaultPlans);
    // Shards stay at least 1000 seeds apart: with 50 plans and the default start, shard 2 runs
    // seeds 3000 to 3049.
    const unsigned first =
        EnvNumber(prefix + "_FIRST_SEED", 1000) + std::max(plans, 1000u) * static_cast<unsigned>(shard);
    std::vector<unsigned> seeds;
    for (unsigned i = 0; i < plans; ++i)
        seeds.push_back(first + i);
    return seeds;
}
