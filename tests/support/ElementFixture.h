#pragma once
// The fixture of element-type tests: an empty plan and signal list on page 0
// before and after each test, and a recording message sink.

#include "support/RecordingSink.h"

#include <gtest/gtest.h>

class TElementTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TRecordingSink sink;
};
