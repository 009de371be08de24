// Combines two 8-bit relief heights by a blend mode and a strength, as when
// one pattern is combined into another. The result is not limited to 0 … 255.
#pragma once

class Blender {
public:
    enum BlendType {
        Normal = 200,
        Add = 201,
        Subtract = 202,
        Multiply = 203,
        Screen = 204,
        Darken = 205,
        Lighten = 206,
        InvertedDifference = 207,
        Difference = 208,
        Exclusion = 209,
        Overlay = 210,
        HardLight = 211,
        SoftLight = 212,
        ColourDodge = 213,
        ColourBurn = 214,
    };

    // A is the base value, B the overlay, f the strength (0 to 1).
    static int blendPixel(unsigned char A, unsigned char B, BlendType type, float f);
};
