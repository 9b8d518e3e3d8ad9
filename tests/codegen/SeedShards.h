#pragma once
// The seeds of a random sweep split into ctest shards, chosen from the
// environment: <prefix>_SEEDS=n runs n plans per shard instead of the
// default, <prefix>_FIRST_SEED=f starts the first shard's seeds at f instead
// of 1000 (each shard's seeds lie max(n, 1000) further), and <prefix>_SEED=s
// runs only the plan of seed s, in the first shard.

#include <string>
#include <vector>

// The environment variable's positive whole value, else fallback.
unsigned EnvNumber(const std::string& name, unsigned fallback);

std::vector<unsigned> ShardSeeds(const std::string& prefix, int shard, unsigned defaultPlans);
