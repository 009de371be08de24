// The text reader shows its file and closes by a button of its own, with no
// window manager's title bar to close it by.
#include "widgets/TextReader.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

// openReader() blocks until its dialog closes, so a timer started beforehand reads the text and
// clicks Close from inside the dialog's event loop.
TEST(TextReader, ShowsTheFileAndClosesByItsOwnButton)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Hobbelstane 6.000.00055\n\nWhat is new\n");
    // Writes the buffered text to disk before the reader opens the file.
    file.close();

    QString shown;
    bool clicked = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Skips ticks before the dialog is up and after the click, so the button is pressed once.
        if (!dialog || clicked)
            return;
        shown = dialog->findChild<QTextBrowser*>()->toPlainText();
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QPushButton* close = buttons ? buttons->button(QDialogButtonBox::Close) : nullptr;
        if (!close) {
            // Ends the dialog with a result other than Rejected, so without a Close button the
            // test fails instead of hanging.
            dialog->done(99);
            return;
        }
        clicked = true;
        QTest::mouseClick(close, Qt::LeftButton);
    });
    poll.start();
    EXPECT_EQ(openReader(nullptr, "Readme", path, false), QDialog::Rejected);
    EXPECT_TRUE(clicked) << "the reader has no Close button";
    EXPECT_EQ(shown, "Hobbelstane 6.000.00055\n\nWhat is new\n");
}
