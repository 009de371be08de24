#include "geometry/Blender.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(Blender, HandWorkedCases)
{
    struct Case {
        int a, b, type;
        float f;
        int expected;
    };
    const Case cases[] = {
        {40, 200, 200, 1.0f, 200},                              // normal: B
        {40, 200, 200, 0.0f, 40},                               // normal at no strength: A
        {40, 200, 200, 0.5f, 120},                              // halfway
        {200, 100, 201, 1.0f, 300},                             // add: no limit at 255
        {200, 100, 201, 0.5f, 250}, {10, 0, 202, 1.0f, 1},      // subtract: 10 - 256 is negative
        {200, 156, 202, 1.0f, 100},                             // 200 + (156 - 256)
        {128, 128, 203, 1.0f, 64},                              // multiply
        {128, 128, 204, 1.0f, 192},                             // screen: 255 - (127·127 >> 8)
        {90, 60, 205, 1.0f, 60},                                // darken
        {90, 60, 206, 1.0f, 90},                                // lighten
        {100, 155, 207, 1.0f, 1},                               // inverted difference at A + B = 255
        {200, 155, 207, 1.0f, 100}, {50, 50, 208, 1.0f, 1},     // difference of equals is 1, not 0
        {50, 80, 208, 1.0f, 30},    {100, 100, 209, 1.0f, 122}, // exclusion: 200 - (10000 >> 7)
        {100, 100, 210, 1.0f, 78},                              // overlay, dark base: 10000 >> 7
        {200, 100, 210, 1.0f, 189},                             // overlay, light base: 255 - (55·155 >> 7)
        {100, 200, 211, 1.0f, 189}, // hard light, light overlay: 255 - (155·55 >> 7)
        {17, 255, 213, 1.0f, 255},  // colour dodge with B = 255
        {100, 155, 213, 1.0f, 255}, // 25600 / 100 is past 255
        {100, 55, 213, 1.0f, 128},  // 25600 / 200
        {100, 0, 214, 1.0f, 0},     // colour burn with B = 0
        {200, 128, 214, 1.0f, 145}, // 255 - (55·256 / 128)
        {10, 10, 214, 1.0f, 1},     // q of 6144 is past 255
        {33, 77, 150, 0.3f, 77},    // outside the range: B
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Blender::blendPixel(c.a, c.b, static_cast<Blender::BlendType>(c.type), c.f), c.expected)
            << "type " << c.type << " A " << c.a << " B " << c.b << " f " << c.f;
    }
}

TEST(Blender, SoftLightLiesBetweenMultiplyAndScreen)
{
    for (int a = 0; a < 256; a += 15) {
        for (int b = 0; b < 256; b += 17) {
            const int m = Blender::blendPixel(a, b, Blender::Multiply, 1.0f);
            const int s = Blender::blendPixel(a, b, Blender::Screen, 1.0f);
            const int v = Blender::blendPixel(a, b, Blender::SoftLight, 1.0f);
            EXPECT_GE(v, std::min(m, s) - 1);
            EXPECT_LE(v, std::max(m, s));
            EXPECT_EQ(Blender::blendPixel(a, b, Blender::SoftLight, 0.0f), a);
        }
    }
}
