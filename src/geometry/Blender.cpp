/*
 * Combines a base height a with a blend height b in the chosen mode, where f weights the effect.
 * Most modes compute a full-strength result and let mixed fade it towards a; Add, Subtract and
 * Difference scale b by f instead. The int result is not limited to 255: Add turns 200 and 100
 * into 300 at full weight.
 */
#include "geometry/Blender.h"

#include <algorithm>
#include <cstdlib>

namespace {

int mixed(int v, int a, float f)
{
    // f = 0 gives a and f = 1 gives v; fractions are cut off, not rounded.
    return static_cast<int>(static_cast<float>(v) * f + (1.0f - f) * static_cast<float>(a));
}

int multiply(int a, int b)
{
    // Shifting divides by 256 rather than 255, so 255 times 255 gives 254.
    return (a * b) >> 8;
}

int screen(int a, int b)
{
    return 255 - (((255 - a) * (255 - b)) >> 8);
}

} // namespace

int Blender::blendPixel(unsigned char A, unsigned char B, BlendType type, float f)
{
    const int a = A, b = B;
    switch (type) {
    case Normal: return mixed(b, a, f);
    case Add: return a + static_cast<int>(f * static_cast<float>(b));
    case Subtract: {
        // b - 256 is always negative, so this lowers a: 200 with b = 100 and f = 0.5 becomes 122.
        const int v = a + static_cast<int>(f * static_cast<float>(b - 256));
        return v < 0 ? 1 : v;
    }
    case Multiply: return mixed(multiply(a, b), a, f);
    case Screen: return mixed(screen(a, b), a, f);
    case Darken: return mixed(std::min(a, b), a, f);
    case Lighten: return mixed(std::max(a, b), a, f);
    case InvertedDifference: return mixed(a + b == 255 ? 1 : std::abs(a + b - 255), a, f);
    case Difference: {
        const int v = std::abs(a - static_cast<int>(f * static_cast<float>(b)));
        return v == 0 ? 1 : v;
    }
    case Exclusion: return mixed(a + b - ((a * b) >> 7), a, f);
    // The base picks the branch here, while HardLight lets b pick it.
    case Overlay: return mixed(a < 128 ? (a * b) >> 7 : 255 - (((255 - a) * (255 - b)) >> 7), a, f);
    case HardLight: return mixed(b < 128 ? (a * b) >> 7 : 255 - (((255 - a) * (255 - b)) >> 7), a, f);
    case SoftLight:
        // Multiply in the low heights, screen in the high ones, weighted by the base.
        return mixed(((255 - a) * multiply(a, b) + a * screen(a, b)) >> 8, a, f);
    // b = 255 is handled apart because it would divide by zero.
    case ColourDodge: return mixed(b == 255 ? 255 : std::min(255, (a * 256) / (255 - b)), a, f);
    case ColourBurn: {
        if (b == 0)
            return mixed(0, a, f);
        // a = 200 and b = 100 give q = 140 and a result of 115; a q of 256 or more bottoms out at
        // 1.
        const int q = ((255 - a) * 256) / b;
        return mixed(q < 256 ? 255 - q : 1, a, f);
    }
    }
    // Reached only by a type that matches no case; f has no effect then.
    return b;
}
