// Taking a burned cell's settings: the heading, the two targets, the photo,
// and a material without a name, which must be given one to be saved.
#include "laser/dialogs/LaserUseSettingsDialog.h"

#include "ScriptedPrompts.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Matches on the start of the label, so a caller can leave out a part that varies, such as the
// quoted material name. Gives the first match in child order, or null when no button fits.
QRadioButton* radio(QDialog& d, const QString& startsWith)
{
    for (QRadioButton* r : d.findChildren<QRadioButton*>())
        if (r->text().startsWith(startsWith))
            return r;
    return nullptr;
}

// Builds an equal value on each call, so a test can hand one copy to the dialog and compare the
// heading with describe() of another.
LaserSettings raster()
{
    LaserSettings s;
    s.op = LaserSettings::Raster;
    s.raster = {70, 1.5f};
    return s;
}

} // namespace

TEST(LaserUseSettingsDialog, HeadingTargetsAndPhoto)
{
    LaserMaterial named;
    named.name = QStringLiteral("Cherry");
    LaserUseSettingsDialog d(raster(), named, true, nullptr);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Use These Settings"));
    bool heading = false;
    // The heading has no object name here, so it is found by its exact text, bold markup included.
    for (QLabel* l : d.findChildren<QLabel*>())
        heading = heading || l->text() == QStringLiteral("<b>%1</b>").arg(raster().describe());
    EXPECT_TRUE(heading);
    ASSERT_NE(radio(d, QStringLiteral("Save into the material \"Cherry\"")), nullptr);
    EXPECT_TRUE(d.findChildren<QLineEdit*>().isEmpty()) << "a named material needs no name field";
    // Target 0 is saving into the material and is chosen from the start; target 1 is applying to
    // the selection.
    EXPECT_EQ(d.target(), 0);
    EXPECT_EQ(d.materialName(), QStringLiteral("Cherry"));

    // The first button found is only a starting value. The loop replaces it with the one labelled
    // "Choose Photo...", on which the enabled checks below rely.
    QPushButton* choose = d.findChild<QPushButton*>();
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Choose Photo..."))
            choose = b;
    radio(d, QStringLiteral("Apply to what is selected"))->setChecked(true);
    EXPECT_EQ(d.target(), 1);
    // A photo goes with a saved material, so its button is off while the target is the selection
    // and comes back with the other target.
    EXPECT_FALSE(choose->isEnabled());
    radio(d, QStringLiteral("Save into"))->setChecked(true);
    EXPECT_TRUE(choose->isEnabled());

    // With the third argument false the apply choice is still present, but disabled.
    LaserUseSettingsDialog noApply(raster(), named, false, nullptr);
    EXPECT_FALSE(radio(noApply, QStringLiteral("Apply to what is selected"))->isEnabled());

    // Accepted without a new photo: the material's photo stays.
    ScriptedPrompts prompts;
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.photoChanged());

    QTemporaryDir dir;
    // An image suffix on a file of plain text, so the refusal has to come from decoding the
    // content.
    const QString bad = dir.filePath(QStringLiteral("x.png"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("text");
    f.close();
    // The answer is queued before choosePhoto(), which asks for the file during the call.
    prompts.answer(bad);
    d.choosePhoto();
    EXPECT_EQ(prompts.asked.last().text, QStringLiteral("\"x.png\" is not an image this build can read."));
    EXPECT_FALSE(d.photoChanged());
    const QString good = dir.filePath(QStringLiteral("burn.jpg"));
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    ASSERT_TRUE(image.save(good));
    prompts.answer(good);
    d.choosePhoto();
    EXPECT_TRUE(d.photoChanged());
    EXPECT_EQ(d.photoName(), QStringLiteral("burn.jpg"));
    EXPECT_FALSE(QImage::fromData(d.photoData()).isNull());
}

TEST(LaserUseSettingsDialog, AnUnnamedMaterialIsSavedOnlyUnderATypedName)
{
    ScriptedPrompts prompts;
    LaserUseSettingsDialog d(raster(), LaserMaterial(), true, nullptr);
    ASSERT_NE(radio(d, QStringLiteral("Save into the material")), nullptr);
    // radio() compares only the start, so the lookup above would also accept a label with a quoted
    // name behind it. The equality rules that out.
    EXPECT_EQ(radio(d, QStringLiteral("Save into the material"))->text(), QStringLiteral("Save into the material"));
    auto* name = d.findChild<QLineEdit*>();
    ASSERT_NE(name, nullptr);
    d.accept();
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].text, QStringLiteral("Give the material a name before saving it."));
    // The refused accept() leaves the same dialog usable, and it goes through once a name is
    // typed.
    EXPECT_NE(d.result(), QDialog::Accepted);
    name->setText(QStringLiteral("  Poplar  "));
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Blanks around the typed name are dropped: "  Poplar  " becomes "Poplar".
    EXPECT_EQ(d.materialName(), QStringLiteral("Poplar"));
    // Applying to the selection needs no name.
    LaserUseSettingsDialog apply(raster(), LaserMaterial(), true, nullptr);
    radio(apply, QStringLiteral("Apply"))->setChecked(true);
    apply.accept();
    EXPECT_EQ(apply.result(), QDialog::Accepted);
}
