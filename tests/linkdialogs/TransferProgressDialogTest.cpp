/*
 * Checks that a click on Abort during a flash write makes the write fail and closes the dialog.
 * The test formats a simulated card and installs a progress display that wraps the real dialog.
 * The write then calls the display's start, which notes the texts and clicks Abort before any data
 * can finish.
 */
#include "link/dialogs/TransferProgressDialog.h"

#include "link/CardFileSystem.h"
#include "link/FlashUtil.h"
#include "link/HidUtil.h"
#include "platform/cardwriter/SimulatedCardWriter.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Presses the dialog's abort button as soon as it shows.
class AbortingDialog final : public TransferProgress {
public:
    TransferProgressDialog inner;
    QString title, label, button;
    int maximum = -1;

    void start(const QString& text, int max) override
    {
        // The inner dialog has to exist first, since the lines below read it through dialog().
        inner.start(text, max);
        title = inner.dialog()->windowTitle();
        label = inner.dialog()->labelText();
        maximum = inner.dialog()->maximum();
        QPushButton* abort = inner.dialog()->findChild<QPushButton*>();
        button = abort ? abort->text() : QString();
        if (abort)
            QTest::mouseClick(abort, Qt::LeftButton);
    }
    void setMaximum(int max) override { inner.setMaximum(max); }
    void setValue(int value) override { inner.setValue(value); }
    void stop() override { inner.stop(); }
};

TEST(TransferProgressDialog, AbortStopsTheWrite)
{
    SimulatedCardWriter card(1024 * 1024, 16 * 1024);
    CardWriterTransport::setInstance(&card);
    ASSERT_EQ(flash_format(0), 0);
    AbortingDialog display;
    TransferProgress::setInstance(&display);
    {
        FlashUtil flash;
        EXPECT_EQ(flash.write(FlashUtil::getFlashDevice(), QStringLiteral("HB:/x"), QByteArray(9000, 'x')), -1);
        EXPECT_EQ(FlashUtil::hidUtil()->lastError(), QStringLiteral("HID Err 12: Unable to write to flash"));
        EXPECT_EQ(display.title, QStringLiteral("Working..."));
        EXPECT_EQ(display.label, QStringLiteral("Writing file..."));
        EXPECT_EQ(display.button, QStringLiteral("Abort"));
        EXPECT_EQ(display.maximum, 9000);
        EXPECT_EQ(display.inner.dialog(), nullptr);
    }
    // Both instances point at locals of this test, so they are cleared before those go out of
    // scope, and after flash is gone.
    TransferProgress::setInstance(nullptr);
    CardWriterTransport::setInstance(nullptr);
}

} // namespace
