// A special look that replaces the fixed-function shading of a board's relief
// while a surface is drawn: a GLSL program with its uniforms and textures.
// The view installs at most one; the surface drawing calls setup() before and
// tearDown() after each surface.
#pragma once

class QOpenGLFunctions;

class Shader {
public:
    enum Kind { Lithophane = 1, Laminate = 2, RotaryLaminate = 3, RotaryLithophane = 4 };

    virtual ~Shader();
    virtual void setup() = 0;
    virtual void tearDown();

    int kind() const { return m_kind; }
    // 0 when the program failed to build: the surface is then drawn with
    // fixed-function shading.
    unsigned program() const { return m_program; }

    static void initialize() { s_initialized = true; }
    static bool s_initialized;

    // The linked program, or 0 when a stage fails to compile or the program
    // fails to link (the compiler's or linker's log goes to the log).
    static unsigned loadProgram(const char* vertexSource, const char* fragmentSource);
    // The functions of the current context; null without one.
    static QOpenGLFunctions* gl();

protected:
    explicit Shader(int kind);
    void setUniform(const char* name, float value) const;
    void setUniform(const char* name, int value) const;

    int m_kind;
    unsigned m_program = 0;
};
