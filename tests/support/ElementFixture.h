#pragma once
// The fixture of element-type tests: an empty plan and signal list on page 0
// before and after each test, and a recording message sink.

#include "support/RecordingSink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

class TElementTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TRecordingSink sink;
};

// The fixture of element types that count time: the project's oscillator at
// 4 MHz and the simulation's 10 ms step, both put back after each test.
class TTimedElementTest : public TElementTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A byte signal of the simulation with its value; the reference reaches
    // the simulated variable.
    static uint32_t& Signal(const std::string& name, uint32_t value);

private:
    uint32_t savedFosc_ = 0;
    uint16_t savedRate_ = 0;
};
