// The laminate look of a rotary blank: the depth measured in from the
// cylinder's surface.
#pragma once

#include "views/LaminateShader.h"

class RotaryLaminateShader : public LaminateShader {
public:
    RotaryLaminateShader(const QString& file0, const QString& file1, float radius, float depth1, float depth2);
    void setup() override;

    float radius;
};
