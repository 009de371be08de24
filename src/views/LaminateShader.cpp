// The flat laminate look.
#include "views/LaminateShader.h"

#include <QImage>
#include <QOpenGLFunctions>

namespace {

// Lit by light 1, the light the views set up from the user's light direction
// and ambient level.
const char* const LaminateVertex = R"(#version 120
varying float zDepth;
void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    zDepth = -gl_Vertex.z;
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

// Blends nothing: a fragment takes either one wood or the other, and its texel multiplies the lit
// vertex colour. The second texture shows strictly between the two depths, and a transitionDepth2
// of exactly 0 means there is no lower limit. With depths 0.25 and 0.5, zDepth 0.3 takes
// textureUnit1 and 0.6 is back on textureUnit0; with 0.25 and 0, 0.6 also takes textureUnit1.
const char* const LaminateFragment = R"(#version 120
uniform sampler2D textureUnit0;
uniform sampler2D textureUnit1;
uniform float transitionDepth1;
uniform float transitionDepth2;
varying float zDepth;
void main()
{
    bool second = zDepth > transitionDepth1 && (transitionDepth2 == 0.0 || zDepth < transitionDepth2);
    vec4 texel = second ? texture2D(textureUnit1, gl_TexCoord[0].st) : texture2D(textureUnit0, gl_TexCoord[0].st);
    gl_FragColor = gl_Color * texel;
}
)";

LaminateShader::LaminateShader(const QString& file0, const QString& file1, float depth1, float depth2)
    : LaminateShader(Laminate, LaminateVertex, file0, file1, depth1, depth2)
{}

// Lets a derived look supply its own vertex stage, which must write zDepth, gl_TexCoord[0] and the
// front and back colours, because the shared fragment stage reads them. Construct it with the GL
// context current; otherwise the program and both textures stay 0.
LaminateShader::LaminateShader(int kind, const char* vertexSource, const QString& file0, const QString& file1,
                               float depth1, float depth2)
    : Shader(kind), transitionDepth1(depth1), transitionDepth2(depth2)
{
    m_program = loadProgram(vertexSource, LaminateFragment);
    texture0 = loadTexture(file0);
    texture1 = loadTexture(file1);
}

LaminateShader::~LaminateShader()
{
    // The textures belong to this object and can be deleted only while a context is current. The
    // base destructor deletes the program afterwards.
    if (QOpenGLFunctions* f = gl()) {
        for (unsigned t : {texture0, texture1})
            if (t) {
                const GLuint id = t;
                f->glDeleteTextures(1, &id);
            }
    }
}

unsigned LaminateShader::loadTexture(const QString& file)
{
    QOpenGLFunctions* f = gl();
    if (!f)
        return 0;
    GLuint id = 0;
    f->glGenTextures(1, &id);
    f->glBindTexture(GL_TEXTURE_2D, id);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Only level 0 is uploaded, and the default minifying filter expects mipmaps, so without this
    // line the texture would be incomplete.
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // Four bytes per pixel keep each row on GL's default 4-byte alignment. The vertical flip puts
    // the image's bottom row first, where GL has t = 0.
    const QImage image = QImage(file).convertToFormat(QImage::Format_RGBA8888).mirrored(false, true);
    if (!image.isNull())
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                        image.constBits());
    f->glBindTexture(GL_TEXTURE_2D, 0);
    return id;
}

void LaminateShader::setup()
{
    QOpenGLFunctions* f = gl();
    if (!f || !m_program)
        return;
    // The program must be in use before the uniforms are set, since glUniform calls write to the
    // program in use.
    f->glUseProgram(m_program);
    f->glActiveTexture(GL_TEXTURE1);
    f->glBindTexture(GL_TEXTURE_2D, texture0);
    // A sampler takes the number of the texture unit, not the texture id, so this 1 goes with
    // GL_TEXTURE1 above.
    setUniform("textureUnit0", 1);
    f->glActiveTexture(GL_TEXTURE2);
    f->glBindTexture(GL_TEXTURE_2D, texture1);
    setUniform("textureUnit1", 2);
    setUniform("transitionDepth1", transitionDepth1);
    setUniform("transitionDepth2", transitionDepth2);
    // Later texture calls that don't select a unit act on unit 0 again.
    f->glActiveTexture(GL_TEXTURE0);
}
