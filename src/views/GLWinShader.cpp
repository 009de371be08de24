// Installing and removing the relief looks of a view.
#include "views/GLWin.h"

#include "views/LaminateShader.h"
#include "views/LithopaneShader.h"
#include "views/RotaryLaminateShader.h"
#include "views/RotaryLithopaneShader.h"

#include <cstdio>

// Keeps at most one relief shader in m_shader, owned by the view; replacing it tears down and
// deletes the old one with the context current. Surface drawing brackets its geometry with the
// shader's setup and tearDown, or does without when the pointer is null.
void GLWin::installShader(Shader* shader)
{
    if (m_shader) {
        makeCurrent();
        m_shader->tearDown();
        delete m_shader;
    }
    m_shader = shader;
}

void GLWin::configureLithopaneShader(double thickness)
{
    installShader(nullptr);
    // Needed even after the call above, which leaves the context alone when no shader was
    // installed.
    makeCurrent();
    installShader(new LithopaneShader(float(thickness), 1.0f, 0.4f));
}

void GLWin::configureRotaryLithopaneShader(double thickness, double radius)
{
    installShader(nullptr);
    makeCurrent();
    // The constructor takes the radius first, the reverse of this method's parameters.
    installShader(new RotaryLithopaneShader(float(radius), float(thickness), 1.0f, 0.4f));
}

void GLWin::configureLaminateShader(const QString& file0, const QString& file1, double depth1, double depth2)
{
    installShader(nullptr);
    makeCurrent();
    installShader(new LaminateShader(file0, file1, float(depth1), float(depth2)));
}

void GLWin::configureRotaryLaminateShader(const QString& file0, const QString& file1, double radius, double depth1,
                                          double depth2)
{
    installShader(nullptr);
    makeCurrent();
    installShader(new RotaryLaminateShader(file0, file1, float(radius), float(depth1), float(depth2)));
}

void GLWin::disableShader()
{
    installShader(nullptr);
}

bool GLWin::shadersAvailable(const char* versionText)
{
    int major = 0, minor = 0;
    // A missing minor stays 0, so "2" is refused while "2.1.0" and "3" pass; null, empty or
    // non-numeric beginnings give false.
    if (!versionText || std::sscanf(versionText, "%d.%d", &major, &minor) < 1)
        return false;
    return major > 2 || (major == 2 && minor >= 1);
}
