// The progress bar's own text, the square side-panel tabs and the document
// tab widget.
#include "mainwindow/DocumentTabWidget.h"
#include "mainwindow/MyProgressBar.h"
#include "mainwindow/SquareTabStyle.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOptionTab>
#include <QTabBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Puts either bar type into the same state: 40 of 0 to 100, 200 by 20 pixels, the base class's own
// text hidden. Two images can then differ only by what the classes paint themselves. The settings
// stay on the bar, and a repeat call simply sets them again.
template <class Bar> QImage paintedBar(Bar& bar)
{
    bar.setRange(0, 100);
    bar.setValue(40);
    bar.setTextVisible(false);
    bar.resize(200, 20);
    return bar.grab().toImage();
}

std::unique_ptr<SquareTabStyle> squareStyle()
{
    // Fusion is named as the base so that sizes and painting do not follow the desktop's default
    // style.
    return std::make_unique<SquareTabStyle>(QStyleFactory::create(QStringLiteral("Fusion")));
}

QIcon squareIcon()
{
    // Larger than every icon size in the cases below, because QIcon scales a pixmap down but never
    // up.
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::darkGreen);
    return QIcon(pixmap);
}

} // namespace

TEST(ProgressBarText, WithoutTextItPaintsLikeThePlainBar)
{
    QProgressBar plain;
    MyProgressBar own(nullptr, 100);
    own.font = QFont(QStringLiteral("Helvetica"), 8, QFont::Bold, true);
    // The font is set but the text is not, so a font alone must not change a single pixel.
    EXPECT_EQ(paintedBar(own), paintedBar(plain));

    // With a text, black glyphs appear over the bar.
    own.setOwnText(QStringLiteral("Working..."));
    const QImage withText = paintedBar(own);
    EXPECT_NE(withText, paintedBar(plain));
    bool black = false;
    // Both loops test the flag, so the first black pixel ends the search and no later pixel can
    // overwrite the result.
    for (int y = 0; y < withText.height() && !black; ++y)
        for (int x = 0; x < withText.width() && !black; ++x)
            black = withText.pixelColor(x, y) == QColor(Qt::black);
    EXPECT_TRUE(black);
}

TEST(SquareTabs, TabsAreSquaresOfTheIconSize)
{
    const struct {
        QSize icon;
        QSize tab;
    } cases[] = {
        {{40, 40}, {40, 40}},
        {{32, 24}, {32, 32}},
        {{16, 30}, {30, 30}},
    };
    auto style = squareStyle();
    for (const auto& c : cases) {
        QTabBar bar;
        // A widget does not own a style set this way. The style is declared outside the loop and
        // so outlives every bar.
        bar.setStyle(style.get());
        // An expanding bar would stretch its tabs to fill the width and hide the size the style
        // asked for.
        bar.setExpanding(false);
        bar.setIconSize(c.icon);
        bar.addTab(squareIcon(), QString());
        bar.addTab(squareIcon(), QString());
        EXPECT_EQ(bar.tabRect(0).size(), c.tab) << c.icon.width() << "x" << c.icon.height();
        EXPECT_EQ(bar.tabRect(1).size(), c.tab);
    }
    // Not drawn for a tab bar: the side panel's size.
    QStyleOptionTab option;
    // With no widget there is no icon size to ask for, so the answer is 40 by 40 and not the 10 by
    // 10 passed in.
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_TabBarTab, &option, QSize(10, 10), nullptr), QSize(40, 40));
    EXPECT_EQ(style->pixelMetric(QStyle::PM_TabBarTabHSpace), 0);
    EXPECT_EQ(style->pixelMetric(QStyle::PM_TabBarTabVSpace), 0);
}

TEST(SquareTabs, ATabGetsAOnePixelOutlineInTheMidColour)
{
    auto style = squareStyle();
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QStyleOptionTab option;
    option.rect = QRect(0, 0, 40, 40);
    option.palette.setColor(QPalette::Mid, QColor(255, 0, 255));
    option.shape = QTabBar::RoundedWest;
    {
        // The block ends the painter before the image is read.
        QPainter painter(&image);
        style->drawControl(QStyle::CE_TabBarTabShape, &option, &painter, nullptr);
    }
    // The last pixel of a 40 pixel side is 39, so an outline drawn one pixel too wide would miss
    // the right and bottom corners.
    for (QPoint corner :
         {QPoint(0, 0), QPoint(39, 0), QPoint(0, 39), QPoint(39, 39), QPoint(20, 0), QPoint(0, 20)})
        EXPECT_EQ(image.pixelColor(corner), QColor(255, 0, 255)) << corner.x() << "," << corner.y();
}

TEST(SquareTabs, NoFocusRectangle)
{
    auto style = squareStyle();
    QImage image(30, 30, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The copy shares its pixels only until the painter writes to the other image, so it stays
    // empty.
    const QImage blank = image;
    QStyleOptionFocusRect option;
    option.rect = QRect(2, 2, 26, 26);
    // Fusion draws the rectangle when the keyboard state is set, so an empty image must be the
    // doing of SquareTabStyle.
    option.state = QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    {
        QPainter painter(&image);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, nullptr);
    }
    EXPECT_EQ(image, blank);
}

TEST(DocumentTabs, SetCurrentTabIgnoresWidgetsThatAreNoPage)
{
    DocumentTabWidget tabs(nullptr);
    // The tab widget becomes the parent of its pages and deletes them, so they are not deleted
    // here.
    auto* first = new QLabel(QStringLiteral("one"));
    auto* second = new QLabel(QStringLiteral("two"));
    tabs.addTab(first, QStringLiteral("One"));
    tabs.addTab(second, QStringLiteral("Two"));
    // The first page added becomes current by itself, so choosing the second one shows a real
    // switch.
    tabs.setCurrentTab(second);
    EXPECT_EQ(tabs.currentWidget(), second);

    QLabel stranger;
    tabs.setCurrentTab(&stranger);
    tabs.setCurrentTab(nullptr);
    EXPECT_EQ(tabs.currentWidget(), second);
}
