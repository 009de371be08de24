// The lithophane look of a rotary blank: the panel's thickness measured in
// from the cylinder's surface; grey at the brightness level outside it.
#pragma once

#include "views/LithopaneShader.h"

class RotaryLithopaneShader : public LithopaneShader {
public:
    RotaryLithopaneShader(float radius, float thickness, float contrast, float brightness);
    void setup() override;

    float radius;
};
