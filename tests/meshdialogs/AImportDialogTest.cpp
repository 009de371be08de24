// The image-to-relief wizard driven with pictures, reliefs and height maps
// made here: the first sizes, the locked edits, opened reliefs, height-map
// resolutions, Return in the edits, the full extent and a picture that does
// not load.
#include "MeshDialogsTestSupport.h"

#include "mesh/dialogs/AImportDialog.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

// Compares what the wizard shows in its edits with the relief and picture it holds, so a wrong
// size is caught on either side. The fixture gives every test a fresh dialog on page 0; a picture,
// an opened relief or a height map then takes it to page 1, where sizes are typed and the relief
// is read back. This probe reaches the state the tests do not name directly, such as the units per
// inch and the opened relief, while _pattern and ui are read without it.
struct AImportDialogProbe {
    static const Pattern& opened(AImportDialog& d) { return d._openedPattern; }
    static double unitsPerInch(AImportDialog& d) { return d._unitsPerInch; }
    static double depth(AImportDialog& d) { return d._depth; }
    static const QImage& image(AImportDialog& d) { return d._image; }
    static bool openImageFile(AImportDialog& d, const QString& path) { return d.openImageFile(path); }
};

namespace {

using Wizard = AImportDialogProbe;

// A disc on a transparent ground, darkest (highest) at its centre.
QImage disc(int w, int h)
{
    // The alpha channel is what sets the ground apart from the disc: the fill leaves alpha 0, and
    // qRgb writes each disc pixel with alpha 255.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // A quarter of the shorter side, so the disc covers half of it and leaves wide margins. For
    // 640 by 480 the radius is 120, which gives the trimming test something to cut away.
    const double radius = std::min(w, h) / 4.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (const double r = std::hypot(x - w / 2.0, y - h / 2.0); r < radius) {
                // The grey runs from 20 at the centre to 199 at most, as r stays below the radius.
                // Halfway out it is 20 + 90 = 110.
                const int grey = 20 + int(180 * r / radius);
                image.setPixel(x, y, qRgb(grey, grey, grey));
            }
    return image;
}

QString savePng(const QString& name, const QImage& image)
{
    // The same name gives the same path, so a later picture replaces an earlier one. A failed save
    // returns an empty path, and the load that follows then fails in the calling test.
    const QString path = QDir::temp().filePath(name);
    return image.save(path, "PNG") ? path : QString();
}

// Every cell is 500 on a scale given as 1000, with a rise of 0.5. A resolution of 0 stands for a
// relief that has none of its own.
Pattern flatRelief(int w, int h, int resolution)
{
    std::vector<float> values(size_t(w) * size_t(h), 500.0f);
    Pattern p(QStringLiteral("opened"), w, h, values.data(), 1000, 0, 0, w, w * h);
    p.body->resolution = resolution;
    p.setRise(0.5f);
    return p;
}

class ImageImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialog = std::make_unique<AImportDialog>(nullptr, nullptr, false);
        dialog->show();
        // A failed ASSERT here keeps the test body from running, so no test sends keys to a window
        // that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    // Leaves the wizard on page 1 with the relief made from the picture. The ASSERT returns only
    // from this helper, so the test itself goes on after a failure.
    void takePicture(QImage image)
    {
        dialog->set2dImage(image);
        dialog->next();
        ASSERT_EQ(dialog->currentId(), 1);
    }

    // Typing into an edit and leaving it with Return.
    void type(QLineEdit* edit, const QString& text)
    {
        // setText alone does not emit editingFinished; the Return that follows is what makes the
        // wizard read the value.
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    std::unique_ptr<AImportDialog> dialog;
};

TEST_F(ImageImport, AWhollySelectedLargePictureIsCappedButShowsItsOwnSize)
{
    // The relief shrinks by about 0.707 on both sides, from 12,000,000 cells to 2828 * 2121 =
    // 5,998,188. The edits still count the picture's own pixels at 128 to the inch: 4000 / 128 =
    // 31.25 and 3000 / 128 = 23.44.
    takePicture(disc(4000, 3000));
    EXPECT_EQ(dialog->_pattern.width(), 2828);
    EXPECT_EQ(dialog->_pattern.height(), 2121);
    EXPECT_EQ(dialog->ui.widthEdit->text(), QStringLiteral("31.25"));
    EXPECT_EQ(dialog->ui.heightEdit->text(), QStringLiteral("23.44"));
    EXPECT_EQ(dialog->ui.depthEdit->text(), QStringLiteral("0.25"));
}

TEST_F(ImageImport, ALockedWidthCarriesTheHeightAndSizesTheReliefInCells)
{
    takePicture(disc(640, 480));
    // With the lock on, the height follows as 5 * 480 / 640 = 3.75. At 128 cells an inch that is
    // 640 by 480 again, the picture's own size.
    type(dialog->ui.widthEdit, QStringLiteral("5"));
    EXPECT_EQ(dialog->ui.heightEdit->text(), QStringLiteral("3.75"));
    EXPECT_EQ(dialog->_pattern.width(), 640);
    EXPECT_EQ(dialog->_pattern.height(), 480);
    // Unlocked, the height is its own: 2 in gives 256 rows at the same width.
    dialog->ui.lockAspectButton->setChecked(!dialog->ui.lockAspectButton->isChecked());
    // 2 in * 128 = 256 rows. The lock was toggled from whatever state it had, so this relies on
    // the wizard starting locked, as the 3.75 above shows.
    type(dialog->ui.heightEdit, QStringLiteral("2"));
    EXPECT_EQ(dialog->ui.widthEdit->text(), QStringLiteral("5"));
    EXPECT_EQ(dialog->_pattern.width(), 640);
    EXPECT_EQ(dialog->_pattern.height(), 256);
    // makePattern trims the white margins; keepFullExtent keeps them.
    const Pattern trimmed = dialog->makePattern();
    // The disc is about 240 of the 640 columns wide, so trimming must give far less than the full
    // width.
    EXPECT_LT(trimmed.width(), 640);
    dialog->keepFullExtent = true;
    dialog->patternName = QStringLiteral("Picture relief");
    const Pattern full = dialog->makePattern();
    EXPECT_EQ(full.width(), 640);
    EXPECT_EQ(full.height(), 256);
    EXPECT_EQ(full.name, QStringLiteral("Picture relief"));
}

TEST_F(ImageImport, SizesOutsideTheLimitsShowTheirRedMessageAndKeepTheRelief)
{
    takePicture(disc(256, 128));
    // The picture is 2 by 1 in at 128 to the inch, and the values put back for each row are those
    // same sizes, so a relief of 256 columns means the refused value was not applied. The "nan"
    // row matters because NaN compares false with every limit, and a plain "less than" test would
    // let it pass.
    const struct {
        QLineEdit* edit;
        const char* text;
        const char* message;
    } rows[] = {
        {dialog->ui.widthEdit, "100", "Pattern Too Large For Import"},
        {dialog->ui.widthEdit, "0.001", "Pattern Too Small For Import"},
        {dialog->ui.depthEdit, "0", "Pattern Too Shallow For Import"},
        {dialog->ui.depthEdit, "3", "Pattern Too Deep For Import"},
        {dialog->ui.depthEdit, "nan", "Pattern Too Shallow For Import"},
    };
    for (const auto& r : rows) {
        // All three edits are put back first. Otherwise the refused text of the previous row would
        // still be there and could raise its own message instead of this row's.
        dialog->ui.widthEdit->setText(QStringLiteral("2"));
        dialog->ui.heightEdit->setText(QStringLiteral("1"));
        dialog->ui.depthEdit->setText(QStringLiteral("0.25"));
        type(r.edit, QString::fromLatin1(r.text));
        // Only part of the label is compared, so any markup or further text around the message
        // does not matter.
        EXPECT_TRUE(dialog->ui.errorTextLabel->text().contains(QLatin1String(r.message))) << r.text;
        EXPECT_EQ(dialog->_pattern.width(), 256) << r.text;
        EXPECT_EQ(Wizard::depth(*dialog), 0.25) << r.text;
    }
}

TEST_F(ImageImport, ReturnInTheDepthAppliesItWithoutFinishing)
{
    takePicture(disc(256, 128));
    type(dialog->ui.depthEdit, QStringLiteral("0.5"));
    EXPECT_EQ(Wizard::depth(*dialog), 0.5);
    EXPECT_FLOAT_EQ(dialog->_pattern.body->rise, 0.5f);
    // A Return that an edit does not keep to itself reaches the dialog and can press its default
    // button. These two checks show that the wizard stayed open and did not finish.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    // Leaving the edit applies it too.
    dialog->ui.depthEdit->setText(QStringLiteral("0.75"));
    // The event is sent straight to the edit and handled before sendEvent returns, so the next
    // line already sees the new depth. The reason counts: QLineEdit does not emit editingFinished
    // when focus is lost to a popup or a change of active window.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(dialog->ui.depthEdit, &out);
    EXPECT_EQ(Wizard::depth(*dialog), 0.75);
}

TEST_F(ImageImport, AnOpenedReliefWithoutResolutionIsCopiedAt128)
{
    // With 128 filled in for the missing resolution, 256 by 64 cells become 2 by 0.5 in, and the
    // rise of 0.5 becomes the depth.
    const Pattern relief = flatRelief(256, 64, 0);
    dialog->openPattern(relief);
    EXPECT_EQ(dialog->currentId(), 1);
    EXPECT_EQ(Wizard::unitsPerInch(*dialog), 128);
    EXPECT_EQ(Wizard::opened(*dialog).body->resolution, 128);
    // Writing 128 into a body shared with the caller would show up here, so the wizard has to set
    // it on a copy of its own.
    EXPECT_EQ(relief.body->resolution, 0) << "the caller's relief is not changed";
    EXPECT_EQ(dialog->ui.widthEdit->text(), QStringLiteral("2"));
    EXPECT_EQ(dialog->ui.heightEdit->text(), QStringLiteral("0.5"));
    EXPECT_EQ(dialog->ui.depthEdit->text(), QStringLiteral("0.5"));
    EXPECT_FALSE(dialog->ui.roundEdgesCheckBox->isChecked());
    // A relief with its own resolution keeps it: sizes are its cells over it.
    AImportDialog other(nullptr, nullptr, false);
    // 300 cells / 100 per inch = 3 in. Had 128 been forced on it, the width would read 2.344.
    other.openPattern(flatRelief(300, 150, 100));
    EXPECT_EQ(Wizard::unitsPerInch(other), 100);
    EXPECT_EQ(other.ui.widthEdit->text(), QStringLiteral("3"));
}

TEST_F(ImageImport, HeightMapsOpenAtTheirResolution)
{
    // Size 0 means none was given, and the map opens at 64 units an inch: 512 / 64 = 8. In the
    // second row 100 pixels over 8 in would be only 12.5 an inch, so 48 is used instead and the
    // width becomes 100 / 48 = 2.083, not the 8 asked for.
    const struct {
        int w, h;
        double size;
        const char *width, *height;
        double upi;
    } rows[] = {
        {512, 256, 0, "8", "4", 64},
        {100, 100, 8, "2.083", "2.083", 48},
    };
    for (const auto& r : rows) {
        AImportDialog wizard(nullptr, nullptr, false);
        QImage map(r.w, r.h, QImage::Format_Grayscale8);
        map.fill(128);
        const QString path = savePng(QStringLiteral("map.png"), map);
        ASSERT_TRUE(wizard.loadHeightmapPng(path, r.size)) << r.w;
        EXPECT_EQ(wizard.currentId(), 1);
        EXPECT_EQ(Wizard::unitsPerInch(wizard), r.upi) << r.w;
        EXPECT_EQ(wizard.ui.widthEdit->text(), QString::fromLatin1(r.width)) << r.w;
        EXPECT_EQ(wizard.ui.heightEdit->text(), QString::fromLatin1(r.height)) << r.w;
        EXPECT_EQ(wizard.ui.depthEdit->text(), QStringLiteral("0.4")) << r.w;
    }
    // A map that does not load leaves the dialog as it was.
    QFile bad(QDir::temp().filePath(QStringLiteral("bad.png")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The file starts with the PNG signature and goes on with junk, so it looks like a PNG by its
    // first bytes and fails only when it is decoded.
    bad.write("\x89PNG\r\n\x1a\n broken");
    bad.close();
    // This is the fixture's own dialog, which has loaded nothing yet, so page 0 and a null body
    // are the state it must keep.
    EXPECT_FALSE(dialog->loadHeightmapPng(bad.fileName(), 0));
    EXPECT_EQ(dialog->currentId(), 0);
    EXPECT_FALSE(Wizard::opened(*dialog).body);
}

TEST_F(ImageImport, AnOpenedReliefWinsOverAPictureOnPageOneAndWhenSized)
{
    // The two sources differ in size on purpose: a relief 640 wide would come from the picture,
    // one 256 wide from the opened relief.
    QImage picture = disc(640, 480);
    dialog->set2dImage(picture);
    dialog->openPattern(flatRelief(256, 128, 128));
    ASSERT_EQ(dialog->currentId(), 1);
    EXPECT_EQ(dialog->_pattern.width(), 256);
    type(dialog->ui.widthEdit, QStringLiteral("1"));
    // The opened relief resampled (flat, every cell raised), not the picture's disc.
    EXPECT_EQ(dialog->_pattern.width(), 128);
    EXPECT_EQ(dialog->_pattern.height(), 64);
    // The corner tells the sources apart. In the picture it is transparent ground and would give
    // 0, while the flat relief is raised there too.
    EXPECT_GT(dialog->_pattern.body->cell(0, 0), 0);
}

TEST_F(ImageImport, APictureThatDoesNotLoadShowsTheFormatErrorAndKeepsThePicture)
{
    const QString good = savePng(QStringLiteral("good.png"), disc(64, 48));
    ASSERT_TRUE(Wizard::openImageFile(*dialog, good));
    QFile whole(good);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(QDir::temp().filePath(QStringLiteral("cut.png")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Half the bytes keep the signature but lose the end of the image data, so the loader starts
    // on a real PNG and runs out.
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();
    // It has to exist before the call: a modal box runs its own event loop inside openImageFile,
    // and only the timer firing in that loop closes it.
    BoxAnswerer boxes;
    EXPECT_FALSE(Wizard::openImageFile(*dialog, cut.fileName()));
    ASSERT_EQ(boxes.seen.size(), 1);
    EXPECT_EQ(boxes.seen[0],
              QStringLiteral("Format Error|The file you selected is not a recognized graphic format."));
    // The earlier picture is still in use after the failure: going on to page 1 sizes it as 64 /
    // 128 = 0.5 in.
    EXPECT_EQ(Wizard::image(*dialog).size(), QSize(64, 48));
    dialog->next();
    EXPECT_EQ(dialog->ui.widthEdit->text(), QStringLiteral("0.5"));
}

TEST_F(ImageImport, InvertKeepsTheRaisedPartAndSmoothingOnlyChangesThePreview)
{
    takePicture(disc(128, 128));
    // Without trimming, cell (64, 64) stays the disc's centre, its highest point, and (0, 0) stays
    // background in every relief made below.
    dialog->keepFullExtent = true;
    const float top = dialog->makePattern().body->cell(64, 64);
    dialog->doLower();
    const int step = dialog->ui.raiseLowerSlider->singleStep();
    // A step of 0 would let the checks below pass without anything having moved.
    ASSERT_GT(step, 0);
    EXPECT_EQ(dialog->ui.raiseLowerSlider->value(), step);
    // The slider counts downwards: lowering makes its value positive, and makePattern takes that
    // value off the raised cells.
    EXPECT_EQ(dialog->makePattern().body->cell(64, 64), top - step);
    // Inverting flips the sign of the slider, so a relief lowered by one step is raised by one,
    // and a second call brings the first value back.
    dialog->doInvert();
    EXPECT_EQ(dialog->ui.raiseLowerSlider->value(), -step);
    dialog->doInvert();
    dialog->doCenter();
    dialog->ui.smoothStepsSlider->setValue(2);
    const Pattern smoothed = dialog->makePattern();
    EXPECT_EQ(smoothed.body->cell(0, 0), 0) << "background stays";
    // Smoothing goes into the relief that makePattern returns. If it were written back to
    // _pattern, every further call would smooth an already smoothed relief.
    EXPECT_EQ(dialog->_pattern.body->cell(64, 64), top) << "the source relief is not smoothed";
}

} // namespace
