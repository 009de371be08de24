// Blocking the user's input while a board renders.
#include "MainFormFixture.h"
#include "mainwindow/StatusController.h"

#include "mainwindow/DocumentTabWidget.h"
#include "widgets/ViewArea.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// Sends key and mouse events to a separate window and reads the cursor, the status label and the
// flags, to show that blocking covers the whole application. Blocking is a switch and not a
// counter, so one release ends repeated blocks. The second test shows that each call also sets the
// flag of the current page's host, even when the block is already on.
TEST_F(MainFormTest, BlockingTwiceInstallsOnceAndReleaseRemovesAll)
{
    MainForm& form = build();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* button = new QPushButton(QStringLiteral("Go"), &window);
    column->addWidget(field);
    column->addWidget(button);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    field->setFocus();
    QSignalSpy clicks(button, &QPushButton::clicked);

    form.status().blockInput(true);
    form.status().blockInput(true);
    EXPECT_TRUE(form.status().inputBlocked());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    EXPECT_EQ(form.status().statusLabel()->text(), QStringLiteral("Rendering..."));
    QTest::keyClick(field, Qt::Key_A);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(clicks.count(), 0);

    // One release undoes both blocks: the second block added nothing.
    form.status().blockInput(false);
    EXPECT_FALSE(form.status().inputBlocked());
    // Override cursors form a stack, so a null result also proves that the second block pushed no
    // second cursor.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(form.status().statusLabel()->text().isEmpty());
    QTest::keyClick(field, Qt::Key_A);
    QTest::mouseClick(button, Qt::LeftButton);
    // Exactly one letter arrives: the key pressed during the block was dropped, not held back for
    // later.
    EXPECT_EQ(field->text(), QStringLiteral("a"));
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(MainFormTest, CurrentPagesHostFollowsEveryCall)
{
    MainForm& form = build();
    auto* host = new ViewArea;
    form.documentTabs().tabWidget()->addTab(host, QStringLiteral("Board"));
    // The area is registered as its own page and has no second host.
    form.documentTabs().registerView(host, host, nullptr);
    form.documentTabs().tabWidget()->setCurrentWidget(host);

    form.status().blockInput(true);
    EXPECT_TRUE(host->inputBlocked());
    // A repeated block changes nothing but the host's flag.
    host->setInputBlocked(false);
    form.status().blockInput(true);
    EXPECT_TRUE(host->inputBlocked());
    form.status().blockInput(false);
    EXPECT_FALSE(host->inputBlocked());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    form.documentTabs().unregisterView(host);
}
