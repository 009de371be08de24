// The relief looks as pixels on flat fields: lithophane greys by depth, the
// rotary lithophane outside its range, the laminate's second wood below its
// transition depth, and programs that fail to build.
#include "TestView.h"

#include "views/LaminateShader.h"
#include "views/Shader.h"

#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTemporaryDir>

#include <GL/gl.h>

#include <vector>

#include <gtest/gtest.h>

namespace {

class ShaderLooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These settings are static and shared by all views. Fixing them makes the expected greys
        // repeatable, and TearDown puts them back to -1 so that they do not reach other tests.
        GLWin::_ambientLight = 2;
        GLWin::_lightPos = 0;
        GLWin::_perspectiveLevel = 3;
        ASSERT_TRUE(view.showAt(128, 128));
    }
    void TearDown() override
    {
        // Removing the shader deletes a GL program, which needs the view's context to be current.
        view.makeCurrent();
        view.disableShader();
        GLWin::_ambientLight = GLWin::_lightPos = GLWin::_perspectiveLevel = -1;
    }
    // The colour at the centre of a flat 64 x 64 field lying `depth` below the top.
    QRgb fieldAt(double depth, float x0 = -32)
    {
        const std::vector<float> grid(64 * 64, float(-depth));
        view.scene = [&grid, x0](TestView& v, int step, bool interruptible) {
            // The shift by -32 centres the 64-unit field on the origin, so the image's middle
            // pixel (64, 64) lies well inside it and away from its edges.
            glPushMatrix();
            glTranslatef(x0, -32.0f, 0.0f);
            const bool done =
                v.drawSurface(grid.data(), 64, 64, 4, 1.0f, 12345.0f, step, step, nullptr, interruptible, false, false);
            glPopMatrix();
            return done;
        };
        // render() switches to the orthographic view and a step of 1, so every colour is read
        // under the same conditions whatever a test did before.
        return view.render().pixel(64, 64);
    }
    QString colourFile(const QColor& c, const char* name)
    {
        // A plain one-colour picture stands for a wood, so a pixel's hue alone tells which wood
        // was drawn. The file goes when the temporary directory does.
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(c);
        const QString path = dir.filePath(QString::fromLatin1(name));
        image.save(path);
        return path;
    }

    TestView view;
    QTemporaryDir dir;
};

// All three channels are checked against one level, so a tint fails as well as a wrong brightness;
// one level is allowed for rounding.
void expectGrey(QRgb p, int level, const char* what)
{
    EXPECT_NEAR(qRed(p), level, 1) << what;
    EXPECT_NEAR(qGreen(p), level, 1) << what;
    EXPECT_NEAR(qBlue(p), level, 1) << what;
}

} // namespace

TEST_F(ShaderLooks, LithophaneGreysByDepthAndRedBeyondThePanel)
{
    view.makeCurrent();
    // The grey rises linearly from 102 at the top to 255 at depth 96. Halfway, 102 + 153 * 48 / 96
    // = 178.5, which is expected as 179.
    view.configureLithopaneShader(96);
    ASSERT_NE(view.shader(), nullptr);
    ASSERT_NE(view.shader()->program(), 0u);
    EXPECT_EQ(view.shader()->kind(), Shader::Lithophane);
    expectGrey(fieldAt(0), 102, "depth 0");
    expectGrey(fieldAt(48), 179, "depth 48");
    expectGrey(fieldAt(96), 255, "depth 96");
    // Just past the panel's 96 the colour jumps to pure red instead of staying at white.
    const QRgb deeper = fieldAt(100);
    EXPECT_EQ(qRed(deeper), 255);
    EXPECT_EQ(qGreen(deeper), 0);
    EXPECT_EQ(qBlue(deeper), 0);
}

TEST_F(ShaderLooks, RotaryLithophaneIsGreyOutsideItsRange)
{
    view.makeCurrent();
    view.configureRotaryLithopaneShader(10, 100);
    ASSERT_NE(view.shader()->program(), 0u);
    EXPECT_EQ(view.shader()->kind(), Shader::RotaryLithophane);
    // Far from the cylinder's surface: the brightness grey, not red.
    expectGrey(fieldAt(0), 102, "outside");
}

TEST_F(ShaderLooks, LaminateShowsTheSecondWoodBelowTheTransition)
{
    const QString red = colourFile(Qt::red, "first.png"), blue = colourFile(Qt::blue, "second.png");
    view.makeCurrent();
    view.configureLaminateShader(red, blue, 3, 0);
    ASSERT_NE(view.shader()->program(), 0u);
    // The light dims the woods, so a channel needs only to exceed 20, not reach 255, while the
    // other wood's channel must stay near zero.
    auto isFirst = [](QRgb p) { return qRed(p) > 20 && qBlue(p) < 5; };
    auto isSecond = [](QRgb p) { return qBlue(p) > 20 && qRed(p) < 5; };
    // Depths 2 and 4 lie on either side of the transition at 3.
    EXPECT_TRUE(isFirst(fieldAt(2)));
    EXPECT_TRUE(isSecond(fieldAt(4)));
    view.makeCurrent();
    // With 6 as the last argument the second wood becomes a layer: depth 4 is still inside it,
    // while at 7 the first wood shows again. With 0, above, no such lower end was given.
    view.configureLaminateShader(red, blue, 3, 6);
    EXPECT_TRUE(isSecond(fieldAt(4)));
    EXPECT_TRUE(isFirst(fieldAt(7)));
}

TEST_F(ShaderLooks, LaminateFollowsTheViewsLight)
{
    // Depth 1 is above the transition and shows the white wood, whose red channel serves as the
    // brightness.
    const QString white = colourFile(Qt::white, "first.png"), blue = colourFile(Qt::blue, "second.png");
    view.makeCurrent();
    view.configureLaminateShader(white, blue, 3, 0);
    GLWin::_ambientLight = 0;
    const int dim = qRed(fieldAt(1));
    // Only the static setting changes and the shader is not configured again, so the new light has
    // to be picked up by the render itself.
    GLWin::_ambientLight = 4;
    const int bright = qRed(fieldAt(1));
    EXPECT_GT(bright, dim + 10);
}

TEST_F(ShaderLooks, ReconfiguringReplacesAndDisablingRemoves)
{
    view.makeCurrent();
    view.configureLithopaneShader(96);
    const unsigned first = view.shader()->program();
    view.configureLithopaneShader(48);
    ASSERT_NE(view.shader(), nullptr);
    view.makeCurrent();
    QOpenGLFunctions* f = QOpenGLContext::currentContext()->functions();
    // GL may give a deleted program's number to the next one. If both numbers are equal,
    // glIsProgram would be asking about the new program, so the check is made only when they
    // differ.
    if (view.shader()->program() != first) {
        EXPECT_FALSE(f->glIsProgram(first));
    }
    view.disableShader();
    EXPECT_EQ(view.shader(), nullptr);
    // Fixed-function drawing again: the flat field is no grey of the look.
    const QRgb p = fieldAt(0);
    // 102 is the lithophane's grey at depth 0, so finding it here would mean that the look is
    // still in use.
    EXPECT_FALSE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && std::abs(qRed(p) - 102) <= 1);
}

TEST_F(ShaderLooks, ProgramsThatDoNotBuildAreZero)
{
    view.makeCurrent();
    const char* fragment = "#version 120\nvoid main() { gl_FragColor = gl_Color; }\n";
    EXPECT_EQ(Shader::loadProgram("#version 120\nvoid main() { syntax error }\n", fragment), 0u);
    // Compiles, but the function it calls is never defined: the link fails.
    const char* unlinked = "#version 120\nvec4 missing();\nvoid main() { gl_Position = missing(); }\n";
    EXPECT_EQ(Shader::loadProgram(unlinked, fragment), 0u);
    // The same fragment source builds with a valid vertex source, which shows that the zeros above
    // come from the vertex sources.
    EXPECT_NE(Shader::loadProgram("#version 120\nvoid main() { gl_Position = ftransform(); }\n", fragment), 0u);
}

TEST(ShaderGate, VersionsCompareByMajorAndMinor)
{
    struct Case {
        const char* text;
        bool available;
    };
    // "3.0" guards against comparing the minor number alone, where 0 is less than the 1 of "2.1".
    // Text after the number is ignored, and an empty or null version counts as unavailable.
    const Case cases[] = {{"2.1 Mesa 22.3", true}, {"2.0", false},  {"3.0", true},
                          {"1.5", false},          {"4.5 (Core)", true}, {"", false}, {nullptr, false}};
    for (const Case& c : cases)
        EXPECT_EQ(GLWin::shadersAvailable(c.text), c.available) << (c.text ? c.text : "null");
}
