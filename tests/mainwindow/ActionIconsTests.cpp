// The drawn stand-in icons: drawn when first shown, then answering as an
// icon made from the one drawn tile would.
#include "mainwindow/ActionIcons.h"

#include "widgets/HbTheme.h"

#include <QColor>
#include <QDir>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
           && std::abs(a.blue() - b.blue()) <= 2;
}

} // namespace

TEST(ActionIcons, ANameWithoutAPictureGetsItsTintedTile)
{
    const QString name = QStringLiteral(":/No Such Picture Anywhere");
    ASSERT_FALSE(ActionIcons::hasPicture(name));
    const QIcon icon = ActionIcons::icon(name);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(64, 64)});
    EXPECT_EQ(icon.actualSize(QSize(128, 128)), QSize(64, 64));
    EXPECT_EQ(icon.actualSize(QSize(32, 32)), QSize(32, 32));

    const QImage full = icon.pixmap(QSize(64, 64)).toImage();
    ASSERT_EQ(full.size(), QSize(64, 64));
    // The tile's face, left of the initials, in the name's tint; the corner
    // outside the rounded tile stays clear.
    const QColor tint = QColor::fromHsv(int(qHash(QStringLiteral("No Such Picture Anywhere")) % 360), 90, 200);
    EXPECT_TRUE(near(full.pixelColor(10, 32), tint)) << qPrintable(full.pixelColor(10, 32).name());
    EXPECT_EQ(full.pixelColor(0, 0).alpha(), 0);

    const QImage small = icon.pixmap(QSize(16, 16)).toImage();
    EXPECT_EQ(small.size(), QSize(16, 16));
    // A disabled command shows its tile greyed, as any icon's picture is.
    const QImage disabled = icon.pixmap(QSize(64, 64), QIcon::Disabled).toImage();
    EXPECT_NE(disabled, full);
}

TEST(ActionIcons, EachNameIsDrawnOnceAndEmptyNamesGetNoIcon)
{
    const QString name = QStringLiteral(":/Another Missing Picture");
    EXPECT_EQ(ActionIcons::icon(name).cacheKey(), ActionIcons::icon(name).cacheKey());
    EXPECT_NE(ActionIcons::icon(name).cacheKey(), ActionIcons::icon(QStringLiteral(":/Yet Another")).cacheKey());
    EXPECT_TRUE(ActionIcons::icon(QString()).isNull());
}

namespace {

double luminance(QColor c)
{
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(QColor a, QColor b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor over(QColor c, QColor bar)
{
    const double a = c.alphaF();
    return QColor::fromRgbF(float(c.redF() * a + bar.redF() * (1 - a)), float(c.greenF() * a + bar.greenF() * (1 - a)),
                            float(c.blueF() * a + bar.blueF() * (1 - a)));
}

QImage drawing(const QIcon& icon)
{
    return icon.pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The pixels a picture's light drawing lays in ink (its outlines and lines):
// what must read on a tool bar for the picture to be seen at all.
QList<QPoint> inkPixels(const QImage& light)
{
    const QColor ink(QStringLiteral("#33414e"));
    QList<QPoint> pixels;
    for (int y = 0; y < light.height(); ++y) {
        for (int x = 0; x < light.width(); ++x) {
            const QColor c = light.pixelColor(x, y);
            if (c.alpha() >= 200 && std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) +
                                            std::abs(c.blue() - ink.blue()) <= 40)
                pixels << QPoint(x, y);
        }
    }
    return pixels;
}

// The share of those pixels that a drawing shows with a clear contrast to the
// tool bar's colour.
double inkThatReads(const QImage& shown, const QList<QPoint>& ink, QColor bar)
{
    int reads = 0;
    for (const QPoint& p : ink) {
        if (contrast(over(shown.pixelColor(p), bar), bar) >= 3)
            ++reads;
    }
    return ink.isEmpty() ? 1 : double(reads) / ink.size();
}

QStringList drawnPictureNames()
{
    QStringList names;
    for (const QString& file : QDir(QStringLiteral(":/dark")).entryList(QDir::Files))
        names << QStringLiteral(":/") + file;
    return names;
}

} // namespace

// Each theme's tool bars show the drawing made for them: the outlines that
// are dark ink on the light bars are light on the dark ones, so no picture is
// dark on dark; switching back gives the light drawing again, to the same
// icon objects the buttons hold.
TEST(ActionIcons, EveryDrawnPicturesInkReadsOnTheToolBarsOfEitherTheme)
{
    const QStringList names = drawnPictureNames();
    ASSERT_GT(names.size(), 100);
    const HbTheme::Mode start = HbTheme::currentMode();
    const QColor lightBar(QStringLiteral("#C2D8F0")), darkBar(QStringLiteral("#3A3A3A"));

    HbTheme::apply(HbTheme::Light);
    QHash<QString, QImage> lightDrawings;
    int vanishOnDark = 0, inked = 0;
    for (const QString& name : names) {
        const QImage light = drawing(ActionIcons::icon(name));
        lightDrawings.insert(name, light);
        const QList<QPoint> ink = inkPixels(light);
        if (ink.size() < 8)
            continue;
        ++inked;
        EXPECT_GE(inkThatReads(light, ink, lightBar), 0.9) << qPrintable(name) << " on the light tool bar";
        if (inkThatReads(light, ink, darkBar) < 0.5)
            ++vanishOnDark;
    }
    ASSERT_GT(inked, names.size() / 2);
    // What the dark drawings are for: the light ones' ink is lost on the dark bars.
    EXPECT_EQ(vanishOnDark, inked);

    HbTheme::apply(HbTheme::Dark);
    for (const QString& name : names) {
        const QList<QPoint> ink = inkPixels(lightDrawings.value(name));
        if (ink.size() < 8)
            continue;
        EXPECT_GE(inkThatReads(drawing(ActionIcons::icon(name)), ink, darkBar), 0.9)
            << qPrintable(name) << " on the dark tool bar";
    }

    HbTheme::apply(HbTheme::Light);
    for (const QString& name : names)
        EXPECT_EQ(drawing(ActionIcons::icon(name)), lightDrawings.value(name)) << qPrintable(name);
    HbTheme::apply(start);
}
