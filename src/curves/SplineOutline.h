// The spline data of a text or vector relief as the pattern body uses it.
#pragma once

#include "patterns/PatternOutline.h"

class SplineData;

class SplineOutline : public PatternOutline {
public:
    // Takes over one holder's reference to the data.
    explicit SplineOutline(SplineData* data);
    ~SplineOutline() override;
    SplineOutline(const SplineOutline&) = delete;
    SplineOutline& operator=(const SplineOutline&) = delete;

    SplineData* data() const { return m_data; }

    PatternOutline* copy() const override;
    PatternOutline* deepCopy() const override;
    void setCenterline(bool on) override;
    void update() override;
    TykMath::Rect2d boundingBox() const override;
    PatternOutline* rotated(double radians) const override;
    PatternOutline* flipped(bool horizontal, bool vertical) const override;
    PatternOutline* scaled(double sx, double sy, double sz) const override;
    bool save(Fio* fio) const override;
    QList<Item> items() const override;
    std::vector<uint32_t> genMask(const TykMath::Rect2di& rect, bool fill) const override;

private:
    SplineData* m_data;
};
