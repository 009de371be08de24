// The laminate look of a flat board: the wood of a second, glued-on layer
// shows wherever the carving cuts deeper than the first layer.
#pragma once

#include "views/Shader.h"

#include <QString>

class LaminateShader : public Shader {
public:
    LaminateShader(const QString& file0, const QString& file1, float depth1, float depth2);
    ~LaminateShader() override;
    void setup() override;

    float transitionDepth1, transitionDepth2;
    unsigned texture0 = 0, texture1 = 0;

    // A texture of the image file with nearest filtering; an empty texture
    // when the file does not load.
    static unsigned loadTexture(const QString& file);

protected:
    LaminateShader(int kind, const char* vertexSource, const QString& file0, const QString& file1, float depth1,
                   float depth2);
};
