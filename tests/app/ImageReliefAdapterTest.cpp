// The image wizard as the library's image import and the board view's picture
// drop: the relief of the size typed when accepted, nothing when cancelled,
// and the drop's SVG members: the catalogue's folder, no "my:" downloads.
#include "app/ImageReliefAdapter.h"
#include "mesh/dialogs/AImportDialog.h"
#include "panels/SvgCatalog.h"

#include <QFile>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Plays the user in the wizard: page 1, a width, then Finish (or Cancel when
// `accept` is false). The wizard is not shown: its relief view needs a GL
// surface the offscreen tests do not have.
void answerWizard(bool accept, const QString& width, QString* title = nullptr)
{
    ImageReliefAdapter::setRunner([accept, width, title](AImportDialog& wizard) {
        if (title)
            *title = wizard.windowTitle();
        if (!accept)
            return int(QDialog::Rejected);
        wizard.restart(); // as showing it does
        wizard.next();
        wizard.ui.widthEdit->setText(width);
        QTest::keyClick(wizard.ui.widthEdit, Qt::Key_Return);
        return int(QDialog::Accepted);
    });
}

QImage picture()
{
    QImage image(256, 128, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// What was installed before is put back after: start-up installs the
// adapter once per process, and a test after this one (the program's seams)
// must still find it.
class ImageReliefAdapterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_library = LibraryImageImporter::instance();
        m_drop = DropImportProvider::instance();
        m_image = ImageImportProvider::instance();
        ImageReliefAdapter::install();
    }
    void TearDown() override
    {
        ImageReliefAdapter::setRunner({});
        LibraryImageImporter::setInstance(m_library);
        DropImportProvider::setInstance(m_drop);
        ImageImportProvider::setInstance(m_image);
        QApplication::clipboard()->clear();
    }

private:
    LibraryImageImporter* m_library = nullptr;
    DropImportProvider* m_drop = nullptr;
    ImageImportProvider* m_image = nullptr;
};

TEST_F(ImageReliefAdapterTest, TheLibraryGetsTheAcceptedReliefAndNothingOnCancel)
{
    ASSERT_TRUE(LibraryImageImporter::instance());
    answerWizard(true, QStringLiteral("1"));
    std::unique_ptr<Pattern> made(LibraryImageImporter::instance()->imageToRelief(picture(), nullptr));
    ASSERT_TRUE(made && made->body);
    // 1 in at 128 cells per inch, the height following at the picture's ratio.
    EXPECT_EQ(made->width(), 128);
    EXPECT_EQ(made->height(), 64);

    answerWizard(false, QString());
    EXPECT_EQ(LibraryImageImporter::instance()->imageToRelief(picture(), nullptr), nullptr);
    EXPECT_EQ(LibraryImageImporter::instance()->imageToRelief(QImage(), nullptr), nullptr);
}

TEST_F(ImageReliefAdapterTest, TheDropGetsTheReliefUnderItsTitleAndTheCataloguesFolder)
{
    DropImportProvider* drop = DropImportProvider::instance();
    ASSERT_TRUE(drop);
    QString title;
    answerWizard(true, QStringLiteral("0.5"), &title);
    Pattern out;
    ASSERT_TRUE(drop->importImage(nullptr, QStringLiteral("Import"), picture(), &out));
    EXPECT_EQ(title, QStringLiteral("Import"));
    EXPECT_EQ(out.width(), 64);
    EXPECT_EQ(out.height(), 32);

    answerWizard(false, QString());
    Pattern none;
    EXPECT_FALSE(drop->importImage(nullptr, QStringLiteral("Import"), picture(), &none));
    EXPECT_FALSE(none.body);

    // The catalogue's members: the user's own files are the editor's to
    // read, never a download's, even when the file is there.
    EXPECT_EQ(drop->userSvgFolder(), SvgCatalog::userDir());
    QFile mine(SvgCatalog::userDir() + QStringLiteral("/Rose.svg"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    mine.close();
    EXPECT_TRUE(drop->downloadSvg(QStringLiteral("my:Rose.svg")).isEmpty());
    mine.remove();
    // Without a window (or on a view that is not its active one) nothing is placed.
    EXPECT_FALSE(drop->importSvgFromPath(nullptr, nullptr, 0, QStringLiteral("/tmp/a.svg"), {}, true));
}

TEST_F(ImageReliefAdapterTest, TheWindowsImportStartsOnTheClipboardOrOnNoPicture)
{
    ImageImportProvider* import = ImageImportProvider::instance();
    ASSERT_TRUE(import);
    // An empty clipboard opens no wizard.
    QApplication::clipboard()->clear();
    bool ran = false;
    ImageReliefAdapter::setRunner([&ran](AImportDialog&) {
        ran = true;
        return int(QDialog::Accepted);
    });
    Pattern none;
    EXPECT_FALSE(import->runImageWizard(nullptr, true, &none));
    EXPECT_FALSE(ran);

    // Started for a file the wizard holds no picture until the user opens
    // one in it; accepted without one it makes nothing.
    QString name;
    ImageReliefAdapter::setRunner([&name](AImportDialog& wizard) {
        name = wizard.objectName();
        wizard.restart();
        wizard.next();
        return int(QDialog::Accepted);
    });
    EXPECT_FALSE(import->runImageWizard(nullptr, false, &none));
    EXPECT_EQ(name, QStringLiteral("Import"));
    EXPECT_FALSE(none.body);

    QImage white(256, 128, QImage::Format_RGB32);
    white.fill(Qt::white);
    QApplication::clipboard()->setImage(white);
    answerWizard(true, QStringLiteral("2"));
    Pattern made;
    ASSERT_TRUE(import->runImageWizard(nullptr, true, &made));
    ASSERT_TRUE(made.body);
    EXPECT_EQ(made.width(), 256);
    EXPECT_EQ(made.height(), 128);

    answerWizard(false, QString());
    Pattern cancelled;
    EXPECT_FALSE(import->runImageWizard(nullptr, true, &cancelled));
    EXPECT_FALSE(cancelled.body);
}

// A relief from a pattern file or a probe scan is opened in the wizard and
// comes back at the size typed; cancelled, or without a relief, nothing.
TEST_F(ImageReliefAdapterTest, AnOpenedReliefComesBackAtTheTypedSize)
{
    ImageImportProvider* import = ImageImportProvider::instance();
    ASSERT_TRUE(import);
    std::vector<float> heights(64 * 32);
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = 1 + float(i % 64) / 8;
    const Pattern relief(QStringLiteral("Scan"), 64, 32, heights.data(), 8, 0, 0, 64, 64 * 32);
    ASSERT_TRUE(relief.body);

    answerWizard(true, QStringLiteral("1"));
    Pattern made;
    ASSERT_TRUE(import->runPatternWizard(nullptr, relief, &made));
    ASSERT_TRUE(made.body);
    // 1 in at 128 cells per inch, the height at the relief's ratio.
    EXPECT_EQ(made.width(), 128);
    EXPECT_EQ(made.height(), 64);

    answerWizard(false, QString());
    Pattern cancelled;
    EXPECT_FALSE(import->runPatternWizard(nullptr, relief, &cancelled));
    EXPECT_FALSE(cancelled.body);
    answerWizard(true, QStringLiteral("1"));
    EXPECT_FALSE(import->runPatternWizard(nullptr, Pattern(), &cancelled));
    EXPECT_FALSE(cancelled.body);
}

} // namespace
