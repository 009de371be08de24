// The saved window rectangle fitted to made-up screen sets, and what the
// window records of its geometry when it closes.
#include "MainFormFixture.h"
#include "mainwindow/WindowSettings.h"

#include "mainwindow/DocumentFilesController.h"
#include "mainwindow/WindowGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <climits>

namespace {

using Frame = WindowGeometry::Frame;

struct FitCase {
    const char* label;
    QRect saved;
    Frame frame;
    QList<QRect> screens;
    int primary;
    QRect expected;
};

} // namespace

TEST(WindowGeometry, FitsTheSavedRectangleToTheScreens)
{
    const QRect fullHd(0, 0, 1920, 1080);
    // A second monitor right of the first, its menu bar taking 25 pixels.
    const QRect right(1920, 25, 2560, 1415);
    const FitCase cases[] = {
        // No saved keys: the default rectangle, moved below the title bar
        // of an unknown frame (34 above, 4 below).
        {"first start", QRect(0, 0, 1024, 768), {}, {fullHd}, 0, QRect(0, 34, 1024, 768)},
        {"known frame", QRect(0, 0, 1024, 768), {22, 1}, {fullHd}, 0, QRect(0, 22, 1024, 768)},
        {"well inside stays", QRect(300, 200, 800, 600), {}, {fullHd}, 0, QRect(300, 200, 800, 600)},
        // Only 150 x 300 pixels on the screen: centred on it.
        {"barely on the screen", QRect(1770, 100, 800, 600), {}, {fullHd}, 0,
         QRect((0 + 1919) / 2 - 799 / 2, (0 + 1079) / 2 - 599 / 2, 800, 600)},
        // The larger overlap of two screens decides where it is centred:
        // 150 x 300 on the first, 120 x 600 on the second.
        {"largest overlap wins", QRect(1770, -400, 270, 700), {}, {fullHd, QRect(1920, -500, 1280, 800)}, 0,
         QRect((1920 + 3199) / 2 - 269 / 2, (-500 + 299) / 2 - 699 / 2, 270, 700)},
        // The monitor it was on is gone: the primary screen takes it.
        {"on a missing screen", QRect(5000, 3000, 800, 600), {}, {fullHd, right}, 1,
         QRect((1920 + 4479) / 2 - 799 / 2, (25 + 1439) / 2 - 599 / 2, 800, 600)},
        // Larger than the screen: 85 % of the available area, centred.
        {"too large", QRect(0, 0, 2500, 1500), {}, {fullHd}, 0,
         QRect((0 + 1919) / 2 - (1632 - 1) / 2, (0 + 1079) / 2 - (918 - 1) / 2, 1632, 918)},
        {"as wide as the screen", QRect(0, 100, 1920, 500), {}, {fullHd}, 0,
         QRect(959 - 815, 539 - 458, 1632, 918)},
        // A window left on the second monitor comes back there, fitted to
        // that monitor (left of it would put it on the first).
        {"stays on the second screen", QRect(2000, 30, 1000, 700), {}, {fullHd, right}, 0,
         QRect(2000, 25 + 34, 1000, 700)},
        {"below the bottom edge", QRect(100, 700, 800, 600), {}, {fullHd}, 0, QRect(100, 1079 - 4 - 599, 800, 600)},
        {"right of the right edge", QRect(1500, 100, 800, 600), {}, {fullHd}, 0, QRect(1120, 100, 800, 600)},
        {"no screens", QRect(-5000, 7, 300, 200), {}, {}, 0, QRect(-5000, 7, 300, 200)},
    };
    for (const FitCase& c : cases) {
        const QRect got = WindowGeometry::fit(c.saved, c.frame, c.screens, c.primary);
        EXPECT_EQ(got, c.expected) << c.label << ": got " << got.x() << "," << got.y() << " " << got.width()
                                   << "x" << got.height();
    }
}

TEST(WindowGeometry, TheResultIsReachableOnEveryScreenSet)
{
    // Whatever was saved, the window lands inside one available area with
    // room for its frame.
    const QList<QList<QRect>> screenSets = {
        {QRect(0, 0, 1280, 800)},
        {QRect(0, 23, 1440, 877), QRect(-1920, -200, 1920, 1080)},
        {QRect(0, 0, 800, 600), QRect(800, 0, 3840, 2160)},
    };
    const QList<QRect> saved = {QRect(0, 0, 1024, 768),    QRect(-3000, -3000, 500, 400), QRect(700, 500, 4000, 3000),
                                QRect(-1900, 850, 900, 700), QRect(1279, 799, 10, 10),     QRect(4000, 100, 1200, 900)};
    for (const QList<QRect>& screens : screenSets) {
        for (const QRect& rect : saved) {
            const QRect got = WindowGeometry::fit(rect, {}, screens, 0);
            const bool inside = std::any_of(screens.begin(), screens.end(), [&](const QRect& screen) {
                return screen.contains(got.adjusted(0, -34, 0, 4));
            });
            EXPECT_TRUE(inside) << rect.x() << "," << rect.y() << " on " << screens.size() << " screens";
        }
    }
}

TEST(WindowGeometry, DamagedSavedNumbersStillGiveAWindow)
{
    const QRect fullHd(0, 0, 1920, 1080);
    const struct {
        const char* label;
        int x, y, width, height;
        QRect saved;
    } rows[] = {
        {"as saved", 10, 20, 800, 600, QRect(10, 20, 800, 600)},
        {"no width", 10, 20, 0, 600, QRect(10, 20, 1024, 768)},
        {"negative height", 10, 20, 800, -5, QRect(10, 20, 1024, 768)},
        {"huge size", 0, 0, INT_MAX, INT_MAX, QRect(0, 0, 1 << 20, 1 << 20)},
        {"far corner", INT_MAX, INT_MIN, 800, 600, QRect(1 << 20, -(1 << 20), 800, 600)},
    };
    for (const auto& row : rows) {
        const QRect saved = WindowGeometry::savedRect(row.x, row.y, row.width, row.height);
        EXPECT_EQ(saved, row.saved) << row.label;
        // Whatever was saved, the window comes up whole on the screen.
        const QRect placed = WindowGeometry::fit(saved, {}, {fullHd}, 0);
        EXPECT_TRUE(fullHd.contains(placed.adjusted(0, -34, 0, 4))) << row.label;
        EXPECT_GT(placed.width(), 0) << row.label;
        EXPECT_GT(placed.height(), 0) << row.label;
    }
}

TEST_F(MainFormTest, ClosingMaximizedRecordsTheNormalGeometry)
{
    MainForm& form = build();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.setGeometry(40, 60, 700, 500);
    const QRect normal = form.geometry();
    form.setWindowState(Qt::WindowMaximized);
    ASSERT_TRUE(form.isMaximized());
    EXPECT_TRUE(form.close());

    TykSettings settings;
    EXPECT_EQ(settings.value(QStringLiteral("/window/x")).toInt(), normal.x());
    EXPECT_EQ(settings.value(QStringLiteral("/window/y")).toInt(), normal.y());
    EXPECT_EQ(settings.value(QStringLiteral("/window/width")).toInt(), normal.width());
    EXPECT_EQ(settings.value(QStringLiteral("/window/height")).toInt(), normal.height());
    EXPECT_TRUE(settings.value(QStringLiteral("/window/maximized")).toBool());
    EXPECT_FALSE(settings.value(QStringLiteral("/window/fullScreen")).toBool());
    EXPECT_EQ(settings.value(QStringLiteral("/window/screen")).toInt(),
              QGuiApplication::screens().indexOf(form.screen()));
    EXPECT_FALSE(settings.value(QStringLiteral("/windowState")).toByteArray().isEmpty());

    // The next start comes back maximized, over the normal rectangle.
    form.show();
    form.windowSettings().restoreGeometry();
    EXPECT_TRUE(form.isMaximized());
    form.setWindowState(Qt::WindowNoState);
    QList<QRect> available;
    for (QScreen* screen : QGuiApplication::screens())
        available.append(screen->availableGeometry());
    const QRect client = form.geometry(), frame = form.frameGeometry();
    const QRect expected = WindowGeometry::fit(normal, {client.top() - frame.top(), frame.bottom() - client.bottom()},
                                               available,
                                               QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen()));
    EXPECT_EQ(form.geometry(), expected);

    // A window closed in its normal state comes back in it.
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(settings.value(QStringLiteral("/window/maximized")).toBool());
    form.show();
    form.windowSettings().restoreGeometry();
    EXPECT_FALSE(form.isMaximized());
}

TEST_F(MainFormTest, AResetRequestRecordsTheDefaultLayout)
{
    MainForm& form = build();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.setGeometry(40, 60, 700, 500);
    form.files().fileReset();
    TykSettings settings;
    EXPECT_EQ(settings.value(QStringLiteral("/window/x")).toInt(), 0);
    EXPECT_EQ(settings.value(QStringLiteral("/window/y")).toInt(), 0);
    EXPECT_EQ(settings.value(QStringLiteral("/window/width")).toInt(), 1024);
    EXPECT_EQ(settings.value(QStringLiteral("/window/height")).toInt(), 768);
    EXPECT_EQ(settings.value(QStringLiteral("/window/screen")).toInt(), 0);
    EXPECT_FALSE(settings.value(QStringLiteral("/window/maximized")).toBool());
    ASSERT_TRUE(settings.contains(QStringLiteral("/windowState")));
    EXPECT_TRUE(settings.value(QStringLiteral("/windowState")).toByteArray().isEmpty());
}
