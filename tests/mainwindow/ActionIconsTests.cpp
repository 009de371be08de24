// The drawn stand-in icons: drawn when first shown, then answering as an
// icon made from the one drawn tile would.
#include "mainwindow/ActionIcons.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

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
