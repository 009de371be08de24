#include "app/HobbelstaneStyle.h"
#include "core/LogStream.h"
#include "mainwindow/ComboToolButton.h"
#include "platform/ribbon/RibbonSystemButton.h"

#include <QComboBox>
#include <QTemporaryFile>
#include <QImage>
#include <QPainter>
#include <QStyleOption>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

std::unique_ptr<HobbelstaneStyle> style(int theme)
{
    auto s = std::unique_ptr<HobbelstaneStyle>(static_cast<HobbelstaneStyle*>(hobbelstaneStyleFactory()));
    s->setTheme(theme);
    return s;
}

QImage drawn(const std::function<void(QPainter*)>& draw, QSize size = QSize(40, 40))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(&painter);
    painter.end();
    return image;
}

// The bounding box of the pixels that are not transparent.
QRect inked(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(HobbelstaneStyle, FactoryGivesTheAccentColour)
{
    const auto s = style(HbOfficeStyle::Light);
    EXPECT_EQ(s->accentColor(), QColor(0x2E, 0x75, 0xB6));
}

TEST(HobbelstaneStyle, ComboBoxGetsOneDropDownRuleAfterItsOwn)
{
    const auto s = style(HbOfficeStyle::Light);
    QComboBox combo;
    const QString own = "QComboBox { color: red; }";
    combo.setStyleSheet(own);
    s->polish(&combo);
    s->polish(&combo);
    const QString sheet = combo.styleSheet();
    EXPECT_TRUE(sheet.startsWith(own));
    EXPECT_EQ(sheet.count("QComboBox::drop-down"), 1);
    EXPECT_TRUE(sheet.endsWith("QComboBox::drop-down {    subcontrol-origin: border;    subcontrol-position: bottom "
                               "right;    width: 20px;    height: 12px;}"));
}

TEST(HobbelstaneStyle, ToolButtonPanelOnlyOnHoverPressOrOn)
{
    struct Case {
        int theme;
        QStyle::State state;
        QColor fill; // invalid: nothing drawn
    };
    const Case cases[] = {
        {HbOfficeStyle::Dark, QStyle::State_Enabled, QColor()},
        {HbOfficeStyle::Dark, QStyle::State_Enabled | QStyle::State_MouseOver, QColor(0x3A, 0x3A, 0x3A)},
        {HbOfficeStyle::Light, QStyle::State_Enabled | QStyle::State_Sunken, QColor(0xC2, 0xD8, 0xF0)},
        {HbOfficeStyle::Light, QStyle::State_Enabled | QStyle::State_On, QColor(0xC2, 0xD8, 0xF0)},
        {HbOfficeStyle::Light, QStyle::State_MouseOver, QColor()}, // disabled
    };
    for (const Case& c : cases) {
        const auto s = style(c.theme);
        QStyleOptionToolButton option;
        option.rect = QRect(0, 0, 40, 40);
        option.state = c.state;
        const QImage image = drawn([&](QPainter* p) { s->drawPrimitive(QStyle::PE_PanelButtonTool, &option, p); });
        if (c.fill.isValid())
            EXPECT_EQ(QColor(image.pixel(20, 20)), c.fill);
        else
            EXPECT_TRUE(inked(image).isNull());
    }
}

TEST(HobbelstaneStyle, IconOnlyButtonsOfLargeIconsGrowTo48)
{
    const auto s = style(HbOfficeStyle::Light);
    HbOfficeStyle kit;
    for (int icon : {32, 40}) {
        QStyleOptionToolButton option;
        option.iconSize = QSize(icon, icon);
        option.toolButtonStyle = Qt::ToolButtonIconOnly;
        const QSize contents(icon, icon);
        const QSize own = s->sizeFromContents(QStyle::CT_ToolButton, &option, contents);
        const QSize base = kit.sizeFromContents(QStyle::CT_ToolButton, &option, contents, nullptr);
        if (icon == 32) {
            EXPECT_EQ(own, base);
        } else {
            EXPECT_GE(own.width(), 48);
            EXPECT_GE(own.height(), 48);
        }
    }
    QStyleOption plain;
    EXPECT_EQ(s->sizeFromContents(HobbelstaneStyle::CT_RibbonSquareButton, &plain, QSize(30, 20)).width(),
              s->sizeFromContents(HobbelstaneStyle::CT_RibbonSquareButton, &plain, QSize(30, 20)).height());
}

TEST(HobbelstaneStyle, ComboToolButtonArrowInTheCornerWhenTall)
{
    const auto s = style(HbOfficeStyle::Light);
    ComboToolButton tall(QList<QAction*>{}, nullptr);
    tall.resize(20, 40);
    QStyleOption option;
    option.initFrom(&tall);
    option.rect = QRect(0, 0, 10, 30); // narrower than tall
    const int m = s->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, &tall);
    const QImage corner = drawn([&](QPainter* p) { s->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, p, &tall); });
    const QRect ink = inked(corner);
    ASSERT_FALSE(ink.isNull());
    EXPECT_TRUE(QRect(20 - m, 40 - m, m, m).contains(ink)) << ink.x() << "," << ink.y();

    // Wider than tall: the kit's own arrow.
    HbOfficeStyle kit;
    option.rect = QRect(0, 0, 30, 10);
    const QImage own = drawn([&](QPainter* p) { s->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, p, &tall); });
    const QImage base = drawn([&](QPainter* p) { kit.drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, p, &tall); });
    EXPECT_EQ(own, base);
}

TEST(HobbelstaneStyle, MenuArrowOverlapsTheButton)
{
    const auto s = style(HbOfficeStyle::Light);
    QStyleOptionToolButton option;
    option.rect = QRect(0, 0, 40, 30);
    option.features = QStyleOptionToolButton::HasMenu;
    const int m = s->pixelMetric(QStyle::PM_MenuButtonIndicator, &option);
    EXPECT_EQ(s->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton), option.rect);
    EXPECT_EQ(s->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu),
              QRect(QPoint(40 - m, 30 - m), QPoint(39, 29)));
}

TEST(HobbelstaneStyle, HintsAndIconButtons)
{
    const auto s = style(HbOfficeStyle::Dark);
    QWidget plain;
    EXPECT_EQ(s->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, &plain), 250);
    EXPECT_EQ(s->styleHint(QStyle::SH_ToolTip_FallAsleepDelay, nullptr, &plain), 1000);
    EXPECT_EQ(s->styleHint(HobbelstaneStyle::SH_RibbonTabShadow), 0);
    RibbonSystemButton system(nullptr);
    EXPECT_EQ(s->styleHint(QStyle::SH_ToolButtonStyle, nullptr, &system), int(Qt::ToolButtonIconOnly));

    // An icon-only ribbon button without an icon draws nothing; with one, only the icon, centred.
    HobbelstaneStyle::ToolButtonOption option;
    option.rect = QRect(0, 0, 40, 40);
    option.state = QStyle::State_Enabled;
    EXPECT_TRUE(inked(drawn([&](QPainter* p) { s->drawComplexControl(HobbelstaneStyle::CC_RibbonIconButton, &option, p); }))
                    .isNull());
    QPixmap red(16, 16);
    red.fill(Qt::red);
    option.icon = QIcon(red);
    const QRect ink =
        inked(drawn([&](QPainter* p) { s->drawComplexControl(HobbelstaneStyle::CC_RibbonIconButton, &option, p); }));
    // Left (0 + 39 - 16) / 2, top (0 + 39 + 1 - 16) / 2.
    EXPECT_EQ(ink, QRect(11, 12, 16, 16));
}

TEST(HobbelstaneStyle, ExitHookWritesTheLastLineWhenALogIsOpen)
{
    FILE* const before = logStream();
    setLogStream(nullptr);
    hobbelstaneExitHook(); // no log: nothing happens

    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    FILE* stream = std::fopen(QFile::encodeName(file.fileName()).constData(), "w");
    ASSERT_NE(stream, nullptr);
    setLogStream(stream);
    hobbelstaneExitHook();
    setLogStream(before);
    std::fclose(stream);
    EXPECT_EQ(file.readAll(), QByteArray("shutdown: process exit complete\n"));
}
