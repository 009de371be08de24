/*
 * Calls the progress object as a copy would, with files done, the total and a file name, and
 * follows the window it keeps between calls. The first call opens the window, and reaching the
 * total or a cancel ends it.
 */
#include "app/LibraryCopyProgress.h"

#include <QProgressDialog>

#include <gtest/gtest.h>

TEST(LibraryCopyProgress, ShowsProgressAndClosesWhenComplete)
{
    LibraryCopyProgress progress;
    EXPECT_TRUE(progress(0, 3, "a.ptn"));
    QProgressDialog* dialog = progress.dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Plankwise 6 First-Time Setup");
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(progress(2, 3, "b.ptn"));
    EXPECT_EQ(dialog->value(), 2);
    EXPECT_EQ(dialog->labelText(), "Copying: b.ptn");
    // At 3 of 3 the answer is still true but dialog() is null, so `dialog` is not used again.
    EXPECT_TRUE(progress(3, 3, "c.ptn"));
    EXPECT_EQ(progress.dialog(), nullptr);
}

TEST(LibraryCopyProgress, CancelAnswersFalseOnceAndALaterCopyGetsANewWindow)
{
    LibraryCopyProgress progress;
    ASSERT_TRUE(progress(0, 10, "a.ptn"));
    QProgressDialog* first = progress.dialog();
    ASSERT_NE(first, nullptr);
    first->cancel();
    // The cancel is reported by the next call, which also drops the window.
    EXPECT_FALSE(progress(1, 10, "b.ptn"));
    EXPECT_EQ(progress.dialog(), nullptr);

    EXPECT_TRUE(progress(0, 5, "c.ptn"));
    ASSERT_NE(progress.dialog(), nullptr);
    EXPECT_FALSE(progress.dialog()->wasCanceled());
    EXPECT_EQ(progress.dialog()->maximum(), 5);
}
