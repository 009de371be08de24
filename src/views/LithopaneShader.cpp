// The flat lithophane look.
#include "views/LithopaneShader.h"

#include <QOpenGLFunctions>

namespace {

// Computes a grey level per vertex from its depth below the surface, and the fragment stage passes
// the interpolated colour on unlit. The grey runs from brightness at the surface towards white at
// full thickness: with brightness 0.2, contrast 1 and thickness 10, a depth of 5 gives 0.8 * 0.5 +
// 0.2 = 0.6. Vertices above the surface turn red too, not just those cut too deep.
const char* const LithopaneVertex = R"(#version 120
uniform float contrast;
uniform float brightness;
uniform float thickness;
void main()
{
    float z = -gl_Vertex.z;
    if (z >= 0.0 && z <= thickness) {
        float v = (1.0 - brightness) * contrast * (z / thickness) + brightness;
        gl_FrontColor = vec4(v, v, v, 1.0);
    } else {
        gl_FrontColor = vec4(1.0, 0.0, 0.0, 1.0);
    }
    gl_BackColor = gl_FrontColor;
    gl_Position = ftransform();
}
)";

} // namespace

const char* const LithophaneFragment = R"(#version 120
void main()
{
    gl_FragColor = gl_Color;
}
)";

LithopaneShader::LithopaneShader(float t, float c, float b)
    : LithopaneShader(Lithophane, LithopaneVertex, t, c, b)
{}

LithopaneShader::LithopaneShader(int kind, const char* vertexSource, float t, float c, float b)
    : Shader(kind), thickness(t), contrast(c), brightness(b)
{
    m_program = loadProgram(vertexSource, LithophaneFragment);
}

void LithopaneShader::setup()
{
    QOpenGLFunctions* f = gl();
    if (!f || !m_program)
        return;
    // Comes before the uniforms, which are written to the program in use.
    f->glUseProgram(m_program);
    setUniform("contrast", contrast);
    setUniform("brightness", brightness);
    setUniform("thickness", thickness);
}
