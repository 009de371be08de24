// A test fixture that leaves no constraint or free-standing variable behind,
// with small builders for figures.
#pragma once

#include "constraints/ConsPoint.h"
#include "constraints/ConsValue.h"
#include "constraints/Constraint.h"

#include <gtest/gtest.h>

class ConsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        initConstraintGlobals();
        Constraint::clearAll();
    }
    void TearDown() override { Constraint::clearAll(); }

    static ConsPoint* pt(double x, double y, bool fixed = false) { return ConsPoint::global(x, y, fixed); }
    static ConsValue* val(double v, bool fixed = false) { return ConsValue::global(v, fixed); }
};
