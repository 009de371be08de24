// The lithophane look of a flat board: how bright each point of a thin carved
// panel glows when lit from behind (thinner is brighter); red where the cut
// goes deeper than the panel.
#pragma once

#include "views/Shader.h"

class LithopaneShader : public Shader {
public:
    LithopaneShader(float thickness, float contrast, float brightness);
    void setup() override;

    float thickness, contrast, brightness;

protected:
    LithopaneShader(int kind, const char* vertexSource, float thickness, float contrast, float brightness);
};
