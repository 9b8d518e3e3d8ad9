#pragma once
// A fixture for tests over the plan: an empty element list outside any
// macro, page 0, default settings and a recording message sink; wires and
// blocks are made in the current list.

#include "blocks/logic/OKnoten.h"
#include "support/RecordingSink.h"
#include "support/TestBlock.h"

#include <gtest/gtest.h>

#include <vector>

class TPlanTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A node centred on (x, y) in the current list.
    TOKnoten* Node(int x, int y);
    // A test block in the current list.
    TTestBlock* Block(int x, int y, std::vector<uint8_t> inputs = {pkBit}, std::vector<uint8_t> outputs = {pkBit});
    // Links a chain of elements: first to second, second to third, ...
    // Each link starts at a node.
    static void Wire(std::vector<TOBauteil*> chain);
    // Whether message n of the catalogue was shown.
    bool Shown(int n) const;

    TRecordingSink Sink;
};
