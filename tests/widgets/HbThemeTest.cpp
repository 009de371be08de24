/*
 * Checks the light and dark themes: the palette per role, the style sheet colours, the installed
 * style and the mode kept in the settings. apply() is the centre: it sets the application palette,
 * records the mode, calls the registered hook and, if a style factory is set, installs a style of
 * the matching shade. These effects are application-wide, so the fixture undoes them after each
 * test.
 */
#include "widgets/HbTheme.h"
#include "core/TykSettings.h"
#include "widgets/HbOfficeStyle.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>

#include <gtest/gtest.h>

namespace {

// Returns a new style on each call and keeps no hold on it; the application owns the style it is
// given.
HbOfficeStyle* makeStyle()
{
    return new HbOfficeStyle;
}

int storedMode()
{
    TykSettings settings(QStringLiteral("Board Editor"));
    // The fallback -1 keeps a missing entry apart from 0 for light and 1 for dark.
    return settings.value(QStringLiteral("ui/themeMode"), -1).toInt();
}

class Theme : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The hook goes first because a test may have registered a lambda that refers to a local
        // variable now gone, and the apply() below would call it. The factory goes before that
        // call too, so that no further style is built.
        HbTheme::setOnApply({});
        HbTheme::setStyleFactory(nullptr);
        HbTheme::apply(HbTheme::Light);
    }
};

} // namespace

TEST_F(Theme, PalettesByRole)
{
    const QPalette base;
    const struct {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        const char* dark;
        const char* light;
    } rows[] = {
        {QPalette::Active, QPalette::Window, "#5d5d5c", "#e2edf7"},
        {QPalette::Active, QPalette::Button, "#5d5d5c", "#c2d8f0"},
        {QPalette::Active, QPalette::Base, "#252626", "#ffffff"},
        {QPalette::Active, QPalette::AlternateBase, "#303131", "#e2edf7"},
        {QPalette::Inactive, QPalette::WindowText, "#e6e6e6", "#1a1a1a"},
        {QPalette::Active, QPalette::ButtonText, "#e6e6e6", "#1a1a1a"},
        {QPalette::Active, QPalette::Text, "#e6e6e6", "#1a1a1a"},
        {QPalette::Active, QPalette::ToolTipBase, "#252626", "#ffffff"},
        {QPalette::Active, QPalette::ToolTipText, "#e6e6e6", "#1a1a1a"},
        {QPalette::Active, QPalette::Highlight, "#2e75b6", "#2e75b6"},
        {QPalette::Active, QPalette::HighlightedText, "#ffffff", "#ffffff"},
        {QPalette::Active, QPalette::PlaceholderText, "#b4b4b4", "#707070"},
        {QPalette::Disabled, QPalette::Text, "#adadad", "#767676"},
        {QPalette::Disabled, QPalette::WindowText, "#adadad", "#767676"},
        {QPalette::Disabled, QPalette::ButtonText, "#adadad", "#767676"},
    };
    const QPalette dark = HbTheme::palette(HbTheme::Dark, base);
    const QPalette light = HbTheme::palette(HbTheme::Light, base);
    for (const auto& r : rows) {
        // QColor::name() gives lower-case "#rrggbb", so the table has to be written in lower case
        // to match.
        EXPECT_EQ(dark.color(r.group, r.role).name(), r.dark) << r.role;
        EXPECT_EQ(light.color(r.group, r.role).name(), r.light) << r.role;
    }
    // Light, Mid and Dark are set for the dark shade only.
    EXPECT_EQ(dark.color(QPalette::Mid).name(), "#414042");
    // The light palette passes this role through from the base palette, so it is compared with
    // base and not with a fixed colour.
    EXPECT_EQ(light.color(QPalette::Mid), base.color(QPalette::Mid));
}

TEST_F(Theme, StyleSheetColoursFollowTheMode)
{
    HbTheme::apply(HbTheme::Dark);
    // These are strings compared letter by letter, in upper case unlike the palette names. They
    // follow the mode applied last.
    EXPECT_EQ(HbTheme::outlineColor(), "#414042");
    EXPECT_EQ(HbTheme::fieldBg(), "#252626");
    EXPECT_EQ(HbTheme::fieldText(), "#E6E6E6");
    HbTheme::apply(HbTheme::Light);
    EXPECT_EQ(HbTheme::outlineColor(), "#94B3CF");
    EXPECT_EQ(HbTheme::fieldBg(), "#FFFFFF");
    EXPECT_EQ(HbTheme::fieldText(), "#1A1A1A");
}

TEST_F(Theme, ApplyWithoutFactoryKeepsTheStyle)
{
    QStyle* before = QApplication::style();
    int calls = 0;
    // The lambda refers to a local counter, so it must not be called after this test; TearDown
    // removes it.
    HbTheme::setOnApply([&calls] { ++calls; });
    HbTheme::apply(HbTheme::Dark);
    EXPECT_EQ(QApplication::style(), before);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).name(), "#5d5d5c");
    EXPECT_EQ(HbTheme::currentMode(), HbTheme::Dark);
    EXPECT_EQ(storedMode(), 1);
    // One apply() has to call the hook exactly once, after a change of mode as a whole and not per
    // changed part.
    EXPECT_EQ(calls, 1);
}

TEST_F(Theme, ApplyWithFactoryInstallsTheShadedStyle)
{
    HbTheme::setStyleFactory(makeStyle);
    HbTheme::apply(HbTheme::Dark);
    auto* style = qobject_cast<HbOfficeStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->theme(), HbOfficeStyle::Dark);
    EXPECT_EQ(style->accentColor().name(), "#2e75b6");
    HbTheme::apply(HbTheme::Light);
    // The style is fetched again because installing a new one deletes the one before, which would
    // leave the earlier pointer dangling.
    style = qobject_cast<HbOfficeStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->theme(), HbOfficeStyle::Light);
    EXPECT_EQ(QApplication::palette().color(QPalette::Button).name(), "#c2d8f0");
}

TEST_F(Theme, ToggleTwiceReturnsAndSaves)
{
    // toggle() starts from the current mode, so the test fixes that first. Each toggle is also
    // stored, as 1 and then 0.
    HbTheme::apply(HbTheme::Light);
    HbTheme::toggle();
    EXPECT_EQ(HbTheme::currentMode(), HbTheme::Dark);
    EXPECT_EQ(storedMode(), 1);
    HbTheme::toggle();
    EXPECT_EQ(HbTheme::currentMode(), HbTheme::Light);
    EXPECT_EQ(storedMode(), 0);
}

TEST_F(Theme, SavedModeReadsOnlyOneAsDark)
{
    // Only the exact value 1 means dark. A test for non-zero would wrongly turn 2 and -1 into
    // dark.
    const struct {
        int stored;
        HbTheme::Mode mode;
    } cases[] = {{0, HbTheme::Light}, {1, HbTheme::Dark}, {2, HbTheme::Light}, {-1, HbTheme::Light}};
    for (const auto& c : cases) {
        {
            // The inner block ends this settings object before savedMode() reads, so the value has
            // to be found in the store itself.
            TykSettings settings(QStringLiteral("Board Editor"));
            settings.setValue(QStringLiteral("ui/themeMode"), c.stored);
        }
        EXPECT_EQ(HbTheme::savedMode(), c.mode) << c.stored;
    }
    {
        TykSettings settings;
        settings.remove(QStringLiteral("ui/themeMode"));
    }
    EXPECT_EQ(HbTheme::savedMode(), HbTheme::Light);
}
