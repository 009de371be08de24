// The laser material editor: every value through load and collect, the dot
// rate and tone warnings, the refusals and the test-burn photo.
#include "laser/dialogs/LaserMaterialDialog.h"

#include "ScriptedPrompts.h"

#include "core/TykSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The line edit of a form row, found by its group's title and the row's label.
QLineEdit* field(QDialog& d, const QString& group, const QString& label)
{
    // Boxes are tried in findChildren order and the first one with a matching row wins. Boxes
    // whose layout is not a QFormLayout are passed over.
    for (QGroupBox* box : d.findChildren<QGroupBox*>()) {
        // An empty group name switches the title filter off, so the label alone decides.
        if (!group.isEmpty() && box->title() != group)
            continue;
        auto* form = qobject_cast<QFormLayout*>(box->layout());
        if (!form)
            continue;
        for (int row = 0; row < form->rowCount(); ++row) {
            // itemAt() gives null for a row with no label cell, and a label cell need not hold a
            // QLabel, so both are checked before the text is read.
            auto* l = form->itemAt(row, QFormLayout::LabelRole);
            auto* text = l ? qobject_cast<QLabel*>(l->widget()) : nullptr;
            if (!text || text->text() != label)
                continue;
            QLayoutItem* item = form->itemAt(row, QFormLayout::FieldRole);
            // The field cell holds either the edit itself or a nested layout. For a layout only
            // item 0 is looked at, so an edit that shares its row with other widgets has to come
            // first in it.
            if (item->widget())
                return qobject_cast<QLineEdit*>(item->widget());
            if (item->layout())
                return qobject_cast<QLineEdit*>(item->layout()->itemAt(0)->widget());
        }
    }
    return nullptr;
}

// The warning label is recognised by its exact style sheet, because its text is empty while there
// is nothing to warn about. Changing the colour in the dialog means changing this string too.
QLabel* toneLabel(QDialog& d)
{
    for (QLabel* l : d.findChildren<QLabel*>())
        if (l->styleSheet() == QStringLiteral("color: #c04000;"))
            return l;
    return nullptr;
}

QPushButton* button(QDialog& d, const QString& text)
{
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Power, speed and pass count differ between etching, cutting and rastering, so a value loaded
// into or read from the wrong group shows up in the comparison.
LaserMaterial unusual()
{
    LaserMaterial m;
    m.name = QStringLiteral("Walnut 1/4");
    m.description = QStringLiteral("Measured on the 10 W head");
    m.thickness = 0.25f;
    m.kerf = 0.006f;
    // The braces hold power in percent, then speed in inches per second.
    m.etch = {35, 2.5f};
    m.cut = {90, 0.2f};
    m.cutPasses = 4;
    m.raster = {70, 1.5f};
    m.stepOver = 0.004f;
    m.rasterPasses = 2;
    // A negative depth checks that the sign survives the trip through the text field.
    m.focusDepth = -0.05f;
    m.overscan = 0.2f;
    m.minPower = 12;
    return m;
}

QString writeImage(const QString& path, int w, int h, bool alpha)
{
    // With alpha the fill is half transparent (128 of 255), which needs a format that has an alpha
    // channel.
    QImage image(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(alpha ? QColor(200, 120, 40, 128) : QColor(200, 120, 40));
    // EXPECT_TRUE and not ASSERT_TRUE: gtest's fatal assertions return without a value, so they do
    // not compile in a function that returns a string.
    EXPECT_TRUE(image.save(path));
    return path;
}

} // namespace

TEST(LaserMaterialDialog, LoadThenCollectKeepsEveryValue)
{
    const LaserMaterial m = unusual();
    LaserMaterialDialog d(m, nullptr);
    // collect() reads the fields as they stand, so the dialog is neither shown nor accepted here.
    const LaserMaterial back = d.collect();
    EXPECT_EQ(back.name, m.name);
    EXPECT_EQ(back.description, m.description);
    EXPECT_FLOAT_EQ(back.thickness, m.thickness);
    EXPECT_FLOAT_EQ(back.kerf, m.kerf);
    EXPECT_EQ(back.etch.power, 35);
    EXPECT_FLOAT_EQ(back.etch.speed, 2.5f);
    EXPECT_EQ(back.cut.power, 90);
    EXPECT_FLOAT_EQ(back.cut.speed, 0.2f);
    EXPECT_EQ(back.cutPasses, 4);
    EXPECT_EQ(back.raster.power, 70);
    EXPECT_FLOAT_EQ(back.raster.speed, 1.5f);
    // The step-over is shown as a resolution, 1 / 0.004 = 250 dpi, and comes back through the
    // reciprocal, hence a tolerance in place of a float comparison.
    EXPECT_NEAR(back.stepOver, 0.004f, 1e-7);
    EXPECT_EQ(back.rasterPasses, 2);
    EXPECT_FLOAT_EQ(back.focusDepth, -0.05f);
    EXPECT_FLOAT_EQ(back.overscan, 0.2f);
    EXPECT_EQ(back.minPower, 12);

    EXPECT_EQ(field(d, QStringLiteral("Rastering"), QStringLiteral("Resolution (dpi)"))->text(), QStringLiteral("250"));
    // A default material shows what the fields open with: 200 dpi is a dot spacing of 0.005 in,
    // and a focus depth of zero is written as "0", not left blank.
    LaserMaterial zero;
    zero.focusDepth = 0;
    LaserMaterialDialog plain(zero, nullptr);
    EXPECT_EQ(field(plain, QStringLiteral("Rastering"), QStringLiteral("Resolution (dpi)"))->text(), QStringLiteral("200"));
    EXPECT_EQ(field(plain, QStringLiteral("Rastering"), QStringLiteral("Focus depth (in)"))->text(), QStringLiteral("0"));
    EXPECT_EQ(field(plain, QStringLiteral("Stock"), QStringLiteral("Kerf (in)"))->text(), QStringLiteral("0.008"));
    // Out-of-range entries are pulled to the nearest limit on reading: 0 passes become 1, and 150%
    // becomes 100%.
    field(plain, QStringLiteral("Cutting"), QStringLiteral("Passes"))->setText(QStringLiteral("0"));
    field(plain, QStringLiteral("Rastering"), QStringLiteral("Marks above (%)"))->setText(QStringLiteral("150"));
    const LaserMaterial read = plain.collect();
    EXPECT_EQ(read.cutPasses, 1);
    EXPECT_EQ(read.minPower, 100);
}

TEST(LaserMaterialDialog, DotRateAndToneWarnings)
{
    LaserMaterialDialog d(LaserMaterial(), nullptr);
    QLabel* warning = toneLabel(d);
    ASSERT_NE(warning, nullptr);
    // The edits are changed with setText(), which emits textChanged but not textEdited, and the
    // label is read straight afterwards without running the event loop. The warning therefore has
    // to follow programmatic changes at once.
    QLineEdit* speed = field(d, QStringLiteral("Rastering"), QStringLiteral("Speed (ips)"));
    QLineEdit* dpi = field(d, QStringLiteral("Rastering"), QStringLiteral("Resolution (dpi)"));
    QLineEdit* power = field(d, QStringLiteral("Rastering"), QStringLiteral("Power (%)"));
    QLineEdit* floor = field(d, QStringLiteral("Rastering"), QStringLiteral("Marks above (%)"));
    // At 200 dpi the dots are 0.005 in apart, so 1000 dots a second give a ceiling of 5 ips and
    // the 6 ips asked for is too fast. At 100 dpi the spacing doubles to 0.01 in and the ceiling
    // to 10 ips.
    dpi->setText(QStringLiteral("200"));
    speed->setText(QStringLiteral("6"));
    EXPECT_EQ(warning->text(),
              QStringLiteral("6.00 ips will run at 5.00 ips: at 200 dpi the machine needs a point every 0.0050\", and it "
                             "can only take about a thousand a second.  Ask for 5.00 ips or less, or use a coarser "
                             "resolution -- the ceiling is 1000 x the dot spacing, so 100 dpi would allow 10.00 ips."));
    // A speed exactly at the ceiling is allowed.
    speed->setText(QStringLiteral("5"));
    EXPECT_TRUE(warning->text().isEmpty());
    power->setText(QStringLiteral("60"));
    // The tone limit is the floor as a share of the power: 15 / 60 = 25%.
    floor->setText(QStringLiteral("15"));
    EXPECT_TRUE(warning->text().startsWith(QStringLiteral("At 60% power, tones below 25% of full will not mark")))
        << warning->text().toStdString();
    // A floor equal to the power already counts as nothing marking.
    floor->setText(QStringLiteral("60"));
    EXPECT_EQ(warning->text(),
              QStringLiteral("At 60% power nothing will mark at all -- the whole beam is under the 60% floor."));
    floor->setText(QStringLiteral("0"));
    EXPECT_TRUE(warning->text().isEmpty());
}

TEST(LaserMaterialDialog, RefusalsFocusTheirField)
{
    struct Row {
        const char* group;
        const char* label;
        const char* text;
        const char* refusal;
    };
    // The name row is all spaces, so blanks must not pass as a name, and the last row shows that
    // an emptied speed is refused just like a zero.
    const Row rows[] = {
        {"", "Name:", "   ", "Give the material a name before saving it."},
        {"Rastering", "Resolution (dpi)", "0", "Resolution must be greater than zero."},
        {"Cutting", "Speed (ips)", "0", "Speeds must be greater than zero."},
        {"Etching", "Speed (ips)", "", "Speeds must be greater than zero."},
    };
    for (const Row& r : rows) {
        // Prompts and dialog are made anew for each row, so exactly one recorded question belongs
        // to that row's refusal.
        ScriptedPrompts prompts;
        LaserMaterialDialog d(unusual(), nullptr);
        d.show();
        // The row without a group is found by the name that unusual() put in the field, so the
        // search must run before setText() replaces it.
        QLineEdit* edit = *r.group ? field(d, QLatin1String(r.group), QLatin1String(r.label)) : nullptr;
        if (!edit)
            for (QLineEdit* e : d.findChildren<QLineEdit*>())
                if (e->text() == QStringLiteral("Walnut 1/4"))
                    edit = e;
        ASSERT_NE(edit, nullptr) << r.label;
        edit->setText(QLatin1String(r.text));
        d.accept();
        ASSERT_EQ(prompts.asked.size(), 1) << r.label;
        EXPECT_EQ(prompts.asked[0].text, QLatin1String(r.refusal));
        EXPECT_EQ(prompts.asked[0].title, QStringLiteral("Laser Material"));
        EXPECT_NE(d.result(), QDialog::Accepted);
        // d.focusWidget() remembers the child that was given focus even if the window never became
        // active, which keeps the check working where the platform does not activate test windows.
        EXPECT_TRUE(edit->hasFocus() || QApplication::focusWidget() == edit || edit == d.focusWidget()) << r.label;
    }
    // One valid edit takes the accepting path: material() then holds the new kerf and the
    // untouched name.
    ScriptedPrompts prompts;
    LaserMaterialDialog d(unusual(), nullptr);
    field(d, QStringLiteral("Stock"), QStringLiteral("Kerf (in)"))->setText(QStringLiteral("0.01"));
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(d.material().kerf, 0.01f);
    EXPECT_EQ(d.material().name, QStringLiteral("Walnut 1/4"));
}

TEST(LaserMaterialDialog, PhotoOfTheTestBurn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString wide = writeImage(dir.filePath(QStringLiteral("burn.png")), 4000, 1000, true);
    const QString text = dir.filePath(QStringLiteral("x.png"));
    {
        // The inner block closes the file, and so flushes it, before the dialog tries to read it.
        // Only the suffix says PNG; the content is plain text.
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    ScriptedPrompts prompts;
    LaserMaterialDialog d(LaserMaterial(), nullptr);
    QPushButton* remove = button(d, QStringLiteral("Remove"));
    ASSERT_NE(remove, nullptr);
    EXPECT_FALSE(remove->isEnabled());

    // The answer is queued first, because choosePhoto() asks for the file while it runs.
    prompts.answer(wide);
    d.choosePhoto();
    EXPECT_TRUE(remove->isEnabled());
    const QImage stored = QImage::fromData(d.material().photo);
    // 4000 x 1000 is scaled by 0.4 to 1600 x 400, so the width is cut down and the proportions
    // stay.
    EXPECT_EQ(stored.size(), QSize(1600, 400));
    // The stored bytes start with the PNG signature, a format that keeps the transparency of the
    // source.
    EXPECT_TRUE(d.material().photo.startsWith("\x89PNG"));
    EXPECT_EQ(d.material().photoName, QStringLiteral("burn.png"));
    EXPECT_EQ(prompts.asked.last().title, QStringLiteral("Photo of the Test Burn"));
    // The next chooser starts where this one ended.
    EXPECT_EQ(QDir(TykSettings().getLastDir(TykSettings::Image)).canonicalPath(), QDir(dir.path()).canonicalPath());

    prompts.answer(text);
    d.choosePhoto();
    // The last recorded prompt is now the message box, which came after the file chooser.
    EXPECT_EQ(prompts.asked.last().what, QStringLiteral("box"));
    EXPECT_EQ(prompts.asked.last().text, QStringLiteral("\"x.png\" is not an image this build can read."));
    EXPECT_EQ(d.material().photoName, QStringLiteral("burn.png")) << "the old photo stays";

    d.removePhoto();
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_TRUE(d.material().photo.isEmpty());
}
