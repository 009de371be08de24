// A relief outline that only has to be there: text reliefs inside vector
// groups are told apart by having one.
#pragma once

#include "patterns/PatternOutline.h"

class StubOutline : public PatternOutline {
public:
    PatternOutline* copy() const override { return new StubOutline; }
    PatternOutline* deepCopy() const override { return new StubOutline; }
    void setCenterline(bool) override {}
    void update() override {}
    TykMath::Rect2d boundingBox() const override { return {}; }
    PatternOutline* rotated(double) const override { return new StubOutline; }
    PatternOutline* flipped(bool, bool) const override { return new StubOutline; }
    PatternOutline* scaled(double, double, double) const override { return new StubOutline; }
    bool save(Fio*) const override { return false; }
    QList<Item> items() const override { return {}; }
    std::vector<uint32_t> genMask(const TykMath::Rect2di&, bool) const override { return {}; }
};
