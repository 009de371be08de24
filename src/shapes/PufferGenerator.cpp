// The set-up and height rule of each puff profile.
#include "shapes/PufferGenerator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double HalfPi = std::numbers::pi / 2;
}

FlatGenerator::FlatGenerator(float maxDistance, float heightCells, double angle)
{
    D = maxDistance;
    h = heightCells;
    a = std::max(angle, 0.05);
    // The plateau cannot stand higher than the slope reaches at the deepest cell.
    if (a < HalfPi && h > float(double(D) * std::tan(a)))
        h = float(double(D) * std::tan(a));
}

float FlatGenerator::heightAt(double d) const
{
    if (a < HalfPi) {
        const float v = float(d * std::tan(a));
        return v > h ? MAX_Z : v * MAX_Z / h;
    }
    // A vertical wall one cell wide.
    return d > 1.1 ? MAX_Z : 1.0f;
}

WedgeGenerator::WedgeGenerator(float maxDistance, float heightCells)
{
    D = maxDistance;
    h = heightCells;
}

float WedgeGenerator::heightAt(double d) const
{
    return float(d * 1048575.0 / double(D));
}

CurveGenerator::CurveGenerator(float maxDistance, float heightCells, double angle)
{
    D = maxDistance;
    centre = maxDistance;
    h = heightCells;
    float r = h;
    if (angle < HalfPi) {
        const float t = float(std::tan(angle));
        // The arc must leave the border at the angle and still reach h at D:
        // a height past what the angle allows is lowered (to 0 or below for
        // a flat angle or a narrow region, which then makes no pattern).
        if (double(h) + 0.1 > double(t) * double(D) / 2)
            h = float(double(t) * double(D) / 2 - 0.1);
        r = (h * t * D + h * h) / (t * D - 2 * h);
        e = h - r;
    } else {
        e = 0;
    }
    A = float(double(D) * double(D) / (1.0 - double(e) * double(e) / (double(r) * double(r))));
    B = r * r / A;
}

float CurveGenerator::heightAt(double d) const
{
    const float x = float(d - double(centre));
    // Rounding can take the product a hair below 0 at the border.
    const float under = std::max((A - x * x) * B, 0.0f);
    return (std::sqrt(under) + e) * MAX_Z / h;
}

BubbleGenerator::BubbleGenerator(float maxDistance, float heightCells, double angle)
{
    D = maxDistance;
    h = heightCells;
    p = 1 + 2 * angle / HalfPi;
    K = std::pow(double(D), p) / 1048574.0;
}

float BubbleGenerator::heightAt(double d) const
{
    // The smooth map starts at 1 inside; nothing lies below it.
    return (MAX_Z - float(std::pow(std::max(d - 1, 0.0), p) / K)) + 1;
}
