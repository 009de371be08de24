#include "core/dialogs/TykMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

// Presses the button with `text` on the modal box once it is showing, and
// remembers what the box said.
struct Presser {
    explicit Presser(QString t) : text(std::move(t)) {}
    QString text;
    QString seenTitle;
    QString seenText;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    bool shown = false;
    // The polls end with the presser: one left waiting for a box that never
    // came must not press the next test's boxes.
    QObject context;

    void arm()
    {
        QTimer::singleShot(0, &context, [this] { poll(); });
    }

    void poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, &context, [this] { poll(); });
            return;
        }
        shown = true;
        seenTitle = box->windowTitle();
        seenText = box->text();
        seenIcon = box->icon();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == text) {
                b->click();
                return;
            }
        box->reject();
    }
};

} // namespace

TEST(TykMessageBox, ReturnsTheIndexOfThePressedButton)
{
    for (int pick = 0; pick < 2; ++pick) {
        Presser p(pick == 0 ? "Yes" : "No");
        p.arm();
        EXPECT_EQ(TykMessageBox::question(nullptr, 95, "3", "Yes", "No"), pick);
        EXPECT_TRUE(p.shown);
        EXPECT_EQ(p.seenTitle, "Delete everything selected?");
        EXPECT_EQ(p.seenText, "This will delete 3 items from the board.\n\nDelete them?");
        EXPECT_EQ(p.seenIcon, QMessageBox::Question);
    }
    Presser third("Carve It Anyway");
    third.arm();
    EXPECT_EQ(TykMessageBox::warning(nullptr, 96, "1.2:4:", "Go Back", "Carve It Anyway"), 1);
    EXPECT_EQ(third.seenIcon, QMessageBox::Warning);

    // With no button texts the box still offers one button to close it.
    Presser ok("OK");
    ok.arm();
    EXPECT_EQ(TykMessageBox::information(nullptr, 21, "", "", "", "", 0, -1), 0);
    EXPECT_TRUE(ok.shown);
    EXPECT_EQ(ok.seenText, "No previous file exists.");
}

TEST(TykMessageBox, NoBoxForAnIdWithoutMessage)
{
    Presser p("OK");
    p.arm();
    EXPECT_EQ(TykMessageBox::critical(nullptr, 97, "", "OK"), 0);
    EXPECT_EQ(TykMessageBox::critical(nullptr, 9, "", "OK"), 0);
    EXPECT_EQ(TykMessageBox::critical(nullptr, -1, "", "OK"), 0);
    QApplication::processEvents();
    EXPECT_FALSE(p.shown);
}

// A box whose parent goes while it waits (a popup closed meanwhile) ends
// unanswered instead of freeing itself twice.
TEST(TykMessageBox, AParentClosedWhileTheBoxWaitsEndsItUnanswered)
{
    auto* parent = new QWidget;
    parent->setAttribute(Qt::WA_DeleteOnClose);
    parent->show();
    QTimer::singleShot(100, parent, [parent] { parent->close(); });
    EXPECT_EQ(TykMessageBox::question(parent, 95, "3", "Yes", "No", "", 0, 1), 1);
    // Message boxes still work afterwards.
    Presser ok("OK");
    ok.arm();
    EXPECT_EQ(TykMessageBox::information(nullptr, 21, "", "", "", "", 0, -1), 0);
    EXPECT_TRUE(ok.shown);
}

// A box with a short text is still wide enough for a title bar to show its
// whole title ("Read Error", not "Rea... ror").
TEST(TykMessageBox, AShortMessageLeavesRoomForItsTitle)
{
    int width = 0;
    int need = 0;
    QString title;
    QObject context;
    std::function<void()> poll = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            QTimer::singleShot(10, &context, poll);
            return;
        }
        width = box->width();
        need = TykMessageBox::titleWidth(box);
        title = box->windowTitle();
        box->done(0);
    };
    QTimer::singleShot(0, &context, poll);
    TykMessageBox::critical(nullptr, 43, QStringLiteral("x"), QStringLiteral("OK"));
    EXPECT_EQ(title, QStringLiteral("Read Error"));
    EXPECT_GT(need, 160);
    EXPECT_GE(width, need);
}
