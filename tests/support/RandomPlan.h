#pragma once
// Random plans from a seed for the round-trip tests: every element type on
// several pages, macros with inner plans and pins, wires through nodes,
// labels, references by name between blocks, named and automatic nets and
// names with bytes above 127. The plan is built in the current list and
// tidied as the editor tidies after every change.

#include <cstdint>
#include <random>
#include <string>

// The pages the plans use.
constexpr int RandomPlanPages = 3;

// Clears the project and builds the plan of the seed.
void BuildRandomPlan(uint32_t seed);
// Pins of blocks on the page that no wire reaches yet, wired to each other
// through new nodes; some nets get a name (also one above 127).
void WireRandomly(std::mt19937& random, int page, int wires);
// One line per element: type, name, page, position, and each node's links.
std::string DescribePlan();
// The whole project file with the last-change date blanked: two saves of
// the same plan compare equal.
std::vector<uint8_t> SaveComparable();
// The tidy step and layout the editor runs after every change.
void RefreshLikeTheEditor();
