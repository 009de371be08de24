// Building and using the GLSL programs of the relief looks.
#include "views/Shader.h"

#include <QByteArray>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QtGlobal>

// Builds a GLSL program from two sources and sets its uniforms, asking gl() for the current
// context's functions at each step and doing nothing without one. The derived constructors keep
// loadProgram()'s result in m_program, which the destructor deletes. Their setup() puts the
// program in use before setUniform(), and tearDown() ends that use.
bool Shader::s_initialized = false;

Shader::Shader(int kind) : m_kind(kind)
{
    s_initialized = true;
}

Shader::~Shader()
{
    if (QOpenGLFunctions* f = gl(); f && m_program)
        f->glDeleteProgram(m_program);
}

void Shader::tearDown()
{
    // Program 0 brings back fixed-function shading.
    if (QOpenGLFunctions* f = gl())
        f->glUseProgram(0);
}

QOpenGLFunctions* Shader::gl()
{
    QOpenGLContext* c = QOpenGLContext::currentContext();
    return c ? c->functions() : nullptr;
}

unsigned Shader::loadProgram(const char* vertexSource, const char* fragmentSource)
{
    QOpenGLFunctions* f = gl();
    if (!f)
        return 0;
    auto compile = [f](GLenum type, const char* source) -> GLuint {
        const GLuint s = f->glCreateShader(type);
        f->glShaderSource(s, 1, &source, nullptr);
        f->glCompileShader(s);
        GLint ok = 0;
        f->glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[1024] = {};
            // The zeroed buffer and the size less one keep the log terminated.
            f->glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
            qWarning("shader compile failed: %s", log);
            f->glDeleteShader(s);
            return 0;
        }
        return s;
    };
    // Both stages are compiled before either is checked, so one build logs the errors of both.
    const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
    if (!vs || !fs) {
        if (vs)
            f->glDeleteShader(vs);
        if (fs)
            f->glDeleteShader(fs);
        return 0;
    }
    GLuint program = f->glCreateProgram();
    f->glAttachShader(program, vs);
    f->glAttachShader(program, fs);
    f->glLinkProgram(program);
    // The stages are part of the program now (or of nothing).
    f->glDeleteShader(vs);
    f->glDeleteShader(fs);
    GLint linked = 0;
    f->glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[1024] = {};
        f->glGetProgramInfoLog(program, sizeof log - 1, nullptr, log);
        qWarning("shader link failed: %s", log);
        f->glDeleteProgram(program);
        program = 0;
    }
    return program;
}

void Shader::setUniform(const char* name, float value) const
{
    // An unknown or unused name has location -1, which GL ignores silently. The value goes to the
    // program in use, so m_program must be active.
    if (QOpenGLFunctions* f = gl(); f && m_program)
        f->glUniform1f(f->glGetUniformLocation(m_program, name), value);
}

void Shader::setUniform(const char* name, int value) const
{
    if (QOpenGLFunctions* f = gl(); f && m_program)
        f->glUniform1i(f->glGetUniformLocation(m_program, name), value);
}
