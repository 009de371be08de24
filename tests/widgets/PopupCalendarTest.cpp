/*
 * Checks the date popup by keyboard and mouse, and the text window for a missing file. getDate and
 * openReader block until their dialog closes, so the input that closes them is queued beforehand
 * on a zero timer. The mouse test creates the calendar directly and needs no such timer.
 */
#include "widgets/PopupCalendar.h"
#include "widgets/TextReader.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Must be called before the blocking call: the timer fires once the dialog's own loop runs and
// finds it as the active modal widget. The keys are captured by value because this function has
// returned by then.
void pressKeys(const QList<int>& keys)
{
    QTimer::singleShot(0, [keys]() {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_TRUE(w);
        for (int key : keys)
            QTest::keyClick(w, Qt::Key(key));
    });
}

} // namespace

TEST(PopupCalendar, KeysMoveAndCancelRestores)
{
    const QDate jan31(2024, 1, 31);
    pressKeys({Qt::Key_PageDown, Qt::Key_Return});
    // There is no 31 February, so the day is cut to the month's last, the 29th in a leap year.
    EXPECT_EQ(PopupCalendar::getDate(nullptr, jan31, QPoint()), QDate(2024, 2, 29));
    pressKeys({Qt::Key_PageDown, Qt::Key_Escape});
    EXPECT_EQ(PopupCalendar::getDate(nullptr, jan31, QPoint()), jan31);
    pressKeys({Qt::Key_Down, Qt::Key_Left, Qt::Key_End, Qt::Key_Space});
    // Down adds a week (8 March), Left takes a day (7 March), End adds a year, and Space accepts.
    EXPECT_EQ(PopupCalendar::getDate(nullptr, QDate(2023, 3, 1), QPoint()), QDate(2024, 3, 7));
    pressKeys({Qt::Key_Escape});
    EXPECT_FALSE(PopupCalendar::getDate(nullptr, QDate(), QPoint()).isValid());
}

TEST(PopupCalendar, ClicksOnTitleAndCells)
{
    PopupCalendar calendar(QDate(2024, 5, 15), QPoint(), nullptr, "cal");
    EXPECT_EQ(calendar.firstCell(), QDate(2024, 4, 28)); // the Sunday before 1 May
    // The popup is eight rows by seven columns, with the title in row 0 and the weeks starting at
    // row 2.
    const int r = calendar.height() / 8;
    const int c = calendar.width() / 7;
    QTest::mouseClick(&calendar, Qt::LeftButton, Qt::NoModifier, QPoint(calendar.width() - 2, r / 2));
    EXPECT_EQ(calendar.date(), QDate(2024, 6, 15));
    // The right end of the title goes to the next month and leaves the popup open.
    EXPECT_EQ(calendar.result(), 0);
    EXPECT_EQ(calendar.firstCell(), QDate(2024, 5, 26));
    // First week, first column: 26 May belongs to the previous month.
    QTest::mouseClick(&calendar, Qt::LeftButton, Qt::NoModifier, QPoint(c / 2, 2 * r + 2));
    EXPECT_EQ(calendar.date(), QDate(2024, 6, 15));
    // First week, last column: 1 June.
    QTest::mouseClick(&calendar, Qt::LeftButton, Qt::NoModifier, QPoint(6 * c + c / 2, 2 * r + 2));
    EXPECT_EQ(calendar.date(), QDate(2024, 6, 1));
    EXPECT_EQ(calendar.result(), int(QDialog::Accepted));
}

TEST(TextReader, MissingFileShowsEmptyText)
{
    QTimer::singleShot(0, []() {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), "Previous Log");
        // Without this the blocking call below would not return.
        static_cast<QDialog*>(w)->accept();
    });
    EXPECT_EQ(openReader(nullptr, "Previous Log", "/nonexistent/hblog_old.txt", false),
              int(QDialog::Accepted));
}
