// The file dialog's SVG preview: only drawings that state their size are
// drawn, fitted and centred on white, and nothing they refer to is read.
#include "importers/SvgPreview.h"

#include <QByteArray>
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

namespace svgpreviewtest {
namespace {

TEST(SvgPreview, DrawsOnlyDrawingsThatStateTheirSize)
{
    const QByteArray rect = "<rect width=\"20\" height=\"10\" fill=\"black\"/>";
    struct Case {
        QByteArray bytes;
        bool drawn;
        const char* label;
    } cases[] = {
        {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\">" + rect + "</svg>", true, "width and height"},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 20 10\">" + rect + "</svg>", true, "view box"},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\">" + rect + "</svg>", false, "no size"},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\">" + rect + "</svg>", false, "width only"},
        {"plain words", false, "no XML"},
        {"<html width=\"20\" height=\"10\"/>", false, "another root"},
        {"", false, "empty"},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\"><g>", false, "cut short"},
    };
    for (const Case& c : cases) {
        const QImage picture = SvgPreview::render(c.bytes, QSize(40, 40));
        EXPECT_EQ(!picture.isNull(), c.drawn) << c.label;
        if (picture.isNull())
            continue;
        EXPECT_EQ(picture.size(), QSize(40, 40)) << c.label;
        // 20 x 10 fitted into 40 x 40: 40 x 20, centred, on white.
        EXPECT_EQ(picture.pixelColor(20, 20), QColor(Qt::black)) << c.label;
        EXPECT_EQ(picture.pixelColor(20, 5), QColor(Qt::white)) << c.label;
        EXPECT_EQ(picture.pixelColor(20, 35), QColor(Qt::white)) << c.label;
    }
}

TEST(SvgPreview, PicturesAndEntitiesAreNotFollowed)
{
    // A picture of another file draws nothing of it; an external entity is
    // refused before anything is drawn.
    const QImage withPicture = SvgPreview::render(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"10\" "
        "height=\"10\"><image width=\"10\" height=\"10\" xlink:href=\"/usr/share/pixmaps/debian-logo.png\"/></svg>",
        QSize(10, 10));
    ASSERT_FALSE(withPicture.isNull());
    EXPECT_EQ(withPicture.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_TRUE(SvgPreview::render("<!DOCTYPE svg [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                                   "<svg width=\"10\" height=\"10\"><desc>&e;</desc></svg>",
                                   QSize(10, 10))
                    .isNull());
}

} // namespace
} // namespace svgpreviewtest
