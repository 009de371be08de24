/*
 * Checks three kinds of widget without running an event loop: a button that blinks and carries a
 * status menu, a button that accepts dropped files, and a box of whole numbers that shows them
 * scaled. Blinking is advanced by calling tick() directly, and drops are judged from hand-made
 * mime data, so no test waits for a timer or a real drag.
 */
#include "widgets/StatusButton.h"
#include "widgets/DoubleBox.h"
#include "widgets/DropButton.h"

#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

TEST(StatusButton, BlinkContinuesOnTheSameTimerAndEndsReleased)
{
    QMainWindow window;
    StatusButton button(&window);
    EXPECT_EQ(StatusButton::_pInstance, &button);
    QIcon icon;
    button.setIcon(&icon, 10);
    EXPECT_TRUE(button.blinking());
    QList<bool> down;
    for (int i = 0; i < 5; ++i) {
        button.tick();
        down << button.isDown();
    }
    EXPECT_EQ(down, (QList<bool>{true, false, true, false, true}));
    // The new count replaces the old one: after five of 10 ticks, 4 more end the blinking, where
    // the first run would still have one left.
    button.setIcon(&icon, 4);
    for (int i = 0; i < 3; ++i)
        button.tick();
    EXPECT_TRUE(button.blinking());
    button.tick();
    EXPECT_FALSE(button.blinking());
    EXPECT_FALSE(button.isDown());
}

TEST(StatusButton, StatusTextGoesToActionAndMenu)
{
    QMainWindow window;
    StatusButton button(&window);
    button.setStatus("Signed out", QIcon(), true); // not shown yet: no balloon
    EXPECT_EQ(button.defaultAction()->text(), "Signed out");
    EXPECT_EQ(button.menu()->actions().first()->text(), "Signed out");
    EXPECT_TRUE(window.findChildren<QDialog*>().isEmpty());
    QAction extra("Install Update");
    button.addMenuAction(&extra);
    EXPECT_TRUE(button.menu()->actions().contains(&extra));
    button.removeMenuAction(&extra);
    EXPECT_FALSE(button.menu()->actions().contains(&extra));
}

// An extension is compared with the plain end of the path, case included: fwmwm passes without a
// dot, fw.MWM does not. One file that does not match refuses the whole drop.
TEST(DropButton, AcceptsOnlyWhenEveryFileMatches)
{
    DropButton button;
    button.setAcceptedExts({"mwm", "mwm"});
    EXPECT_EQ(button.acceptedExts(), QStringList{"mwm"});
    const struct {
        QStringList files;
        bool accepted;
    } cases[] = {
        {{"/tmp/fw.mwm"}, true},
        {{"/tmp/fwmwm"}, true},
        {{"/tmp/fw.MWM"}, false},
        {{"/tmp/fw.mwm", "/tmp/notes.txt"}, false},
    };
    for (const auto& c : cases) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& f : c.files)
            urls << QUrl::fromLocalFile(f);
        data.setUrls(urls);
        EXPECT_EQ(button.accepts(&data), c.accepted) << c.files.join(',').toStdString();
    }
    QMimeData text;
    text.setText("x");
    EXPECT_FALSE(button.accepts(&text));
    button.setAcceptedMimes({"text/plain"});
    EXPECT_TRUE(button.accepts(&text));
    EXPECT_EQ(convertFilename("/home/a/b.mwm"), "/home/a/b.mwm");

    button.clear();
    EXPECT_TRUE(button.text().isEmpty());
    button.setText("Update");
    button.clear();
    EXPECT_TRUE(button.text().isEmpty());
}

TEST(DoubleBox, ShowsTheScaledValue)
{
    DoubleBox box(0, 1000, 5, nullptr, "box");
    EXPECT_EQ(box.objectName(), "box");
    QSignalSpy spy(&box, &DoubleBox::dblValueChanged);
    // The stored value stays a whole number; the scale applies to the signal and the text. 10 x
    // 0.25 gives 2.5, and 7 x 0.25 = 1.75 shows as 1.8 with one place.
    box.setScalar(0.25);
    box.setValue(10);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_DOUBLE_EQ(spy.at(0).at(0).toDouble(), 2.5);
    EXPECT_EQ(box.mapValueToText(10), "2.500");
    box.setPlaces(1);
    EXPECT_EQ(box.mapValueToText(7), "1.8");
    EXPECT_EQ(box.mapTextToValue(nullptr), 0);
    DoubleBox plain(nullptr, nullptr);
    EXPECT_EQ(plain.minimum(), 1);
    EXPECT_EQ(plain.maximum(), 1);
}
