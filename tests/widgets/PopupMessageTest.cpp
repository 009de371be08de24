/*
 * Checks the balloon that points at a widget: its link text, its placement, and what closes it.
 * richText and place are static and are tested on plain values; the other tests show real balloons
 * and send them input. A closed balloon is deleted later, so the tests hold it in a QPointer and
 * ask gone() whether it went. Balloons that must stay open are deleted by hand.
 */
#include "widgets/PopupMessage.h"
#include "widgets/PopupMessageHelper.h"

#include <QCoreApplication>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Counts how often a balloon reports to its helper. The text starts as "unset" so that a call with
// an empty text can be told from no call at all.
struct CountingHelper : PopupMessageHelper {
    void advance(const QString& text) override
    {
        ++calls;
        lastText = text;
    }
    int calls = 0;
    QString lastText = QStringLiteral("unset");
};

// Program buttons derive with their own class name.
class PushButtonSubclass : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
};

// Closing deletes the balloon later; let that happen.
bool gone(const QPointer<PopupMessage>& balloon)
{
    // The null receiver covers the pending deletions of all objects, not of one balloon.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return balloon.isNull();
}

} // namespace

TEST(PopupMessage, PercentWordsBecomeLinksAndNewLinesBreaks)
{
    // A percent sign with no partner stays as text, and so does the doubled one in "%%x%". A word
    // that appears twice is linked both times.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Open %Settings% now", "Open <a href=\"Settings\">Settings</a> now"},
        {"%a% and %a% and %b%", "<a href=\"a\">a</a> and <a href=\"a\">a</a> and <a href=\"b\">b</a>"},
        {"one\ntwo", "one<br/>two"},
        {"no links", "no links"},
        {"100%", "100%"},
        {"%%x%", "%%x%"},
        {"50% off", "50% off"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PopupMessage::richText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(PopupMessage, PlacementByPosition)
{
    // Target at (100, 200), 50 x 20; message body 80 x 40.
    const QPoint at(100, 200);
    const QSize target(50, 20), body(80, 40);
    // The arrow adds 10 pixels on the side facing the target, so the window is 80 x 50 above or
    // below and 90 x 40 beside it. Above is centred: x = 100 + (50 - 80) / 2 = 85 and y = 200 - 50
    // = 150. Left gives x = 100 - 90 = 10 and y = 200 + (20 - 40) / 2 = 190.
    const struct {
        PopupMessage::PositionEnum pos;
        QRect geometry;
        QPoint arrow, bodyAt;
    } cases[] = {
        {PopupMessage::Above, QRect(85, 150, 80, 50), QPoint(34, 41), QPoint(1, 1)},
        {PopupMessage::AboveLeft, QRect(45, 150, 80, 50), QPoint(54, 41), QPoint(1, 1)},
        {PopupMessage::AboveRight, QRect(130, 150, 80, 50), QPoint(25, 41), QPoint(1, 1)},
        {PopupMessage::Below, QRect(85, 220, 80, 50), QPoint(34, 9), QPoint(1, 10)},
        {PopupMessage::BelowLeft, QRect(45, 220, 80, 50), QPoint(54, 9), QPoint(1, 10)},
        {PopupMessage::BelowRight, QRect(130, 220, 80, 50), QPoint(25, 9), QPoint(1, 10)},
        {PopupMessage::Left, QRect(10, 190, 90, 40), QPoint(81, 14), QPoint(1, 1)},
        {PopupMessage::Right, QRect(150, 190, 90, 40), QPoint(9, 14), QPoint(10, 1)},
    };
    for (const auto& c : cases) {
        const auto p = PopupMessage::place(c.pos, at, target, body);
        EXPECT_EQ(p.position, c.pos);
        EXPECT_EQ(p.geometry, c.geometry) << c.pos;
        EXPECT_EQ(p.arrowOffset, c.arrow) << c.pos;
        // The body starts 10 pixels in where the arrow strip lies, at the top for Below and at the
        // left for Right, and 1 pixel in otherwise.
        EXPECT_EQ(p.bodyOffset, c.bodyAt) << c.pos;
    }
    // Odd halves truncate toward zero: (50 - 81) / 2 = -15.
    EXPECT_EQ(PopupMessage::place(PopupMessage::Below, at, target, QSize(81, 40)).geometry.x(), 85);
}

TEST(PopupMessage, AutomaticPlacement)
{
    // With its arrow the balloon is 50 high, so y = 60 leaves room above the target and y = 30
    // does not. A target 200 wide is wider than the balloon, which is then centred on it. A target
    // 50 wide gets a side form: to the left at x = 500, but to the right at x = 10, where the left
    // form would leave the screen.
    const struct {
        QPoint at;
        QSize target, body;
        PopupMessage::PositionEnum chosen;
    } cases[] = {
        // 30 pixels from the top with a 40-pixel body: no room above.
        {QPoint(300, 30), QSize(200, 20), QSize(100, 40), PopupMessage::Below},
        {QPoint(300, 60), QSize(200, 20), QSize(100, 40), PopupMessage::Above},
        // Narrower than the balloon near the left edge: extend to the right.
        {QPoint(10, 30), QSize(50, 20), QSize(100, 40), PopupMessage::BelowRight},
        {QPoint(10, 300), QSize(50, 20), QSize(100, 40), PopupMessage::AboveRight},
        {QPoint(500, 300), QSize(50, 20), QSize(100, 40), PopupMessage::AboveLeft},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PopupMessage::place(PopupMessage::Automatic, c.at, c.target, c.body).position, c.chosen)
            << c.at.x() << "," << c.at.y();
}

TEST(PopupMessage, LineEditWithoutValidatorClosesOnFirstKeystroke)
{
    QLineEdit edit;
    edit.show();
    QPointer<PopupMessage> balloon =
        new PopupMessage(QStringLiteral("Type here"), 0, &edit, PopupMessage::Below);
    EXPECT_TRUE(balloon->isVisible());
    EXPECT_EQ(balloon->position(), PopupMessage::Below);
    // With no validator, a single key counts as the user having followed the message.
    QTest::keyClick(&edit, Qt::Key_A);
    EXPECT_TRUE(gone(balloon));
}

TEST(PopupMessage, LineEditWithValidatorClosesOnlyWhenEditingFinishes)
{
    QLineEdit edit;
    edit.setValidator(new QIntValidator(0, 99, &edit));
    edit.show();
    CountingHelper helper;
    QPointer<PopupMessage> balloon =
        new PopupMessage(QStringLiteral("A number"), 0, &edit, PopupMessage::Right, &helper);
    // The validator means a whole value is expected, so one digit must not close the balloon yet.
    QTest::keyClick(&edit, Qt::Key_4);
    EXPECT_FALSE(gone(balloon));
    // 4 lies within 0 to 99, so Return ends the editing; with input the validator refuses,
    // QLineEdit would not report it as finished.
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_TRUE(gone(balloon));
    EXPECT_EQ(helper.calls, 1);
    // The helper is called with an empty text here, which differs from the "unset" it started
    // with.
    EXPECT_EQ(helper.lastText, "");
}

TEST(PopupMessage, ButtonSubclassDoesNotAutoAdvance)
{
    QPushButton plain(QStringLiteral("Go"));
    // Its Q_OBJECT macro gives it a class name of its own in the meta-object; without the macro it
    // would still report QPushButton.
    PushButtonSubclass sub(QStringLiteral("Go"));
    plain.show();
    sub.show();
    QPointer<PopupMessage> onPlain = new PopupMessage(QStringLiteral("Press"), 0, &plain);
    QPointer<PopupMessage> onSub = new PopupMessage(QStringLiteral("Press"), 0, &sub);
    QTest::mouseClick(&plain, Qt::LeftButton);
    QTest::mouseClick(&sub, Qt::LeftButton);
    EXPECT_TRUE(gone(onPlain));
    // The click reached this button as well, but its balloon must wait for something else to close
    // it.
    EXPECT_FALSE(gone(onSub));
    delete onSub.data();
}

TEST(PopupMessage, TimeOutTellsTheHelperButAnOutsideCloseDoesNot)
{
    QPushButton target(QStringLiteral("Target"));
    target.show();
    CountingHelper helper;
    QPointer<PopupMessage> timed =
        new PopupMessage(QStringLiteral("Soon gone"), 20, &target, PopupMessage::Automatic, &helper);
    // qWaitFor runs the event loop so that the 20 ms timer can fire. The long limit only matters
    // on a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone(timed); }, 2000));
    EXPECT_EQ(helper.calls, 1);

    QPointer<PopupMessage> closed =
        new PopupMessage(QStringLiteral("Close me"), 0, &target, PopupMessage::Left, &helper);
    closed->close();
    EXPECT_TRUE(gone(closed));
    // Still 1 from the timed balloon, as both balloons share this helper.
    EXPECT_EQ(helper.calls, 1);
}

// A click on the balloon, on its text or beside it, puts it away as its
// time-out would (the helper hears of it).
TEST(PopupMessage, AClickPutsItAway)
{
    QPushButton target(QStringLiteral("Target"));
    target.show();
    for (const bool onText : {true, false}) {
        SCOPED_TRACE(onText ? "on the text" : "on the body");
        // A new helper for each pass keeps the count of one pass out of the next.
        CountingHelper helper;
        QPointer<PopupMessage> balloon =
            new PopupMessage(QStringLiteral("Online"), 0, &target, PopupMessage::Below, &helper);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(balloon));
        QWidget* at = onText ? static_cast<QWidget*>(balloon->label()) : balloon.data();
        // For Below the body starts at (1, 10), so the second case clicks at (5, 14), past the
        // arrow strip at the top.
        const QPoint where = onText ? balloon->label()->rect().center()
                                    : balloon->bodyOffset() + QPoint(4, 4);
        QTest::mouseClick(at, Qt::LeftButton, {}, where);
        EXPECT_TRUE(QTest::qWaitFor([&] { return gone(balloon); }, 2000));
        EXPECT_EQ(helper.calls, 1);
        // Deletes nothing if the balloon has gone. If the check above failed, it removes the
        // balloon before its helper goes out of scope.
        delete balloon.data();
    }
}

TEST(PopupMessage, LinksAcceptOnlyWithAHelper)
{
    QLabel target(QStringLiteral("x"));
    CountingHelper helper;
    QPointer<PopupMessage> withHelper =
        new PopupMessage(QStringLiteral("See %Settings%"), 0, &target, PopupMessage::Below, &helper);
    EXPECT_EQ(withHelper->label()->text(), "See <a href=\"Settings\">Settings</a>");
    // Emitting the label's signal takes the place of a click on the link.
    emit withHelper->label()->linkActivated(QStringLiteral("Settings"));
    EXPECT_TRUE(gone(withHelper));
    EXPECT_EQ(helper.calls, 1);

    QPointer<PopupMessage> without = new PopupMessage(QStringLiteral("See %Settings%"), 0, &target);
    emit without->label()->linkActivated(QStringLiteral("Settings"));
    // With no helper to act on the link, the balloon stays open.
    EXPECT_FALSE(gone(without));
    delete without.data();
}

TEST(PopupMessage, NoTargetPointsAtAFixedScreenPoint)
{
    QPointer<PopupMessage> balloon =
        new PopupMessage(QStringLiteral("Hello"), 0, nullptr, PopupMessage::Below);
    // Works like a target of no size at (200, 200): centred on it across, with its top at that
    // height.
    EXPECT_EQ(balloon->pos(), QPoint(200 - balloon->width() / 2, 200));
    balloon->close();
    EXPECT_TRUE(gone(balloon));
}

#include "PopupMessageTest.moc"
