// The rotary laminate look.
#include "views/RotaryLaminateShader.h"

#include <QOpenGLFunctions>

namespace {

// Replaces the flat look's depth with the distance in from a cylinder and leaves the textures,
// fragment stage and layer choice to LaminateShader. The cylinder's axis runs along y at x = pi *
// radius, z = 0. With radius 10, a vertex at x = 31.42, z = 8 is 8 from the axis, so its zDepth is
// 2. The base setup() runs first and radius is added to the same program.
const char* const RotaryLaminateVertex = R"(#version 120
uniform float radius;
varying float zDepth;
void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    float x = gl_Vertex.x - 3.14159265358979 * radius;
    zDepth = radius - sqrt(x * x + gl_Vertex.z * gl_Vertex.z);
    vec3 N = normalize(gl_NormalMatrix * gl_Normal);
    vec4 P = gl_ModelViewMatrix * gl_Vertex;
    vec3 L = normalize(gl_LightSource[1].position.xyz);
    vec3 E = normalize(-P.xyz);
    vec3 R = normalize(-reflect(L, N));
    vec4 ambient = gl_FrontLightProduct[1].ambient;
    vec4 diffuse = clamp(gl_FrontLightProduct[1].diffuse * max(dot(N, L), 0.0), 0.0, 1.0);
    vec4 specular = clamp(gl_FrontLightProduct[1].specular / 4.0 * pow(max(dot(R, E), 0.0), gl_FrontMaterial.shininess), 0.0, 1.0);
    gl_FrontColor = gl_FrontLightModelProduct.sceneColor + ambient + diffuse + specular;
    gl_BackColor = gl_FrontColor;
    gl_Position = ftransform();
}
)";

} // namespace

RotaryLaminateShader::RotaryLaminateShader(const QString& file0, const QString& file1, float r, float depth1,
                                           float depth2)
    : LaminateShader(RotaryLaminate, RotaryLaminateVertex, file0, file1, depth1, depth2), radius(r)
{}

void RotaryLaminateShader::setup()
{
    LaminateShader::setup();
    if (m_program && gl()) {
        // glUniform calls write to the program in use, so it is selected here before radius is
        // set.
        gl()->glUseProgram(m_program);
        setUniform("radius", radius);
    }
}
