// The rotary lithophane look.
#include "views/RotaryLithopaneShader.h"

namespace {

// The axis lies at half the unrolled width, x = pi * radius.
const char* const RotaryLithopaneVertex = R"(#version 120
uniform float radius;
uniform float contrast;
uniform float brightness;
uniform float thickness;
void main()
{
    float x = gl_Vertex.x - 3.14159265358979 * radius;
    float z = radius - sqrt(x * x + gl_Vertex.z * gl_Vertex.z);
    if (z >= 0.0 && z <= thickness) {
        float v = (1.0 - brightness) * contrast * (z / thickness) + brightness;
        gl_FrontColor = vec4(v, v, v, 1.0);
    } else {
        gl_FrontColor = vec4(brightness, brightness, brightness, 1.0);
    }
    gl_BackColor = gl_FrontColor;
    gl_Position = ftransform();
}
)";

} // namespace

// Passes its own vertex stage to the base, which pairs it with the plain fragment stage. With
// radius 10 and thickness 4, a vertex 8 from the axis has depth 2 and is shaded as halfway through
// the panel.
RotaryLithopaneShader::RotaryLithopaneShader(float r, float t, float c, float b)
    : LithopaneShader(RotaryLithophane, RotaryLithopaneVertex, t, c, b), radius(r)
{}

void RotaryLithopaneShader::setup()
{
    // Must come first, because it puts the program in use and the radius is written to that
    // program. If the build failed, both calls do nothing.
    LithopaneShader::setup();
    setUniform("radius", radius);
}
