// The displacement a move of a point achieved, with the flag set when the
// requested displacement was zero.
#pragma once

#include "constraints/ConsMath.h"

template <class T> struct D {
    T dx{};
    T dy{};
    bool zero = false;

    D() = default;
    D(T x, T y, bool zeroRequest = false) : dx(x), dy(y), zero(zeroRequest) {}
    bool moved() const { return !Cons::dimZero(dx) || !Cons::dimZero(dy) || zero; }
};
