// A line piece of the older 3-D helpers: two points, first and second. Kept
// apart from TykMath::Vector3d, which is a displacement.
#pragma once

#include "geometry/legacy/Point3d.h"

template <typename T> struct Vector3d {
    Point3d<T> first;
    Point3d<T> second;

    Vector3d() = default;
    Vector3d(const Point3d<T>& a, const Point3d<T>& b) : first(a), second(b) {}

    Point3d<T> direction() const { return second - first; }
    T length() const { return direction().length(); }
};
