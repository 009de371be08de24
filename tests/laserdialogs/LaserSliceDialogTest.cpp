// The slicing settings: the live layer count, millimetres on metric boards,
// what OK returns, and the board editor's launcher over the dialog.
#include "laser/dialogs/LaserSliceDialog.h"

#include "ScriptedPrompts.h"

#include "carving/LaserMaterial.h"
#include "editor/LayerSliceDialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// The tests index this list by position: 0 thickness, 1 kerf, 2 smallest piece area, 3 layer gap.
// Reordering the dialog's edits breaks them.
QList<QLineEdit*> fields(LaserSliceDialog& d)
{
    return d.findChildren<QLineEdit*>();
}

// Both forms of the line, with and without a layer count, share this prefix. An empty string means
// no such label exists.
QString summary(LaserSliceDialog& d)
{
    for (QLabel* l : d.findChildren<QLabel*>())
        if (l->text().startsWith(QStringLiteral("Relief height")))
            return l->text();
    return {};
}

} // namespace

TEST(LaserSliceDialog, TheLayerCountFollowsTheThickness)
{
    struct Row {
        double height;
        const char* thickness;
        const char* text;
    };
    // The count is rounded up: 1 / 0.3 = 3.33 gives 4 layers, which stack to 4 x 0.3 = 1.2 in. A
    // blank or zero thickness gives no count, just the height.
    const Row rows[] = {
        {1, "0.125", "Relief height 1.000 in  \u2192  8 layers, 1.000 in tall stacked."},
        {1, "0.3", "Relief height 1.000 in  \u2192  4 layers, 1.200 in tall stacked."},
        {0.1, "0.125", "Relief height 0.100 in  \u2192  1 layer, 0.125 in tall stacked."},
        {1, "", "Relief height: 1.000 in"},
        {1, "0", "Relief height: 1.000 in"},
    };
    for (const Row& r : rows) {
        LaserSliceDialog d(nullptr, r.height, false, nullptr);
        fields(d)[0]->setText(QLatin1String(r.thickness));
        // The expected text contains an arrow outside Latin-1, so it goes through fromUtf8.
        EXPECT_EQ(summary(d), QString::fromUtf8(r.text)) << r.thickness;
    }
}

TEST(LaserSliceDialog, MetricBoardsShowMillimetresAndReturnInches)
{
    LaserSliceDialog d(nullptr, 1, true, nullptr);
    const QList<QLineEdit*> f = fields(d);
    ASSERT_EQ(f.size(), 4);
    // Lengths are multiplied by 25.4 (0.125 in = 3.175 mm), but the area by 25.4 squared: 0.01 x
    // 645.16 = 6.4516, shown as 6.452.
    EXPECT_EQ(f[0]->text(), QStringLiteral("3.175"));
    EXPECT_EQ(f[1]->text(), QStringLiteral("0.2032"));
    EXPECT_EQ(f[2]->text(), QStringLiteral("6.452"));
    EXPECT_EQ(f[3]->text(), QStringLiteral("6.35"));
    EXPECT_EQ(summary(d), QString::fromUtf8("Relief height 25.40 mm  \u2192  8 layers, 25.40 mm tall stacked."));
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_NEAR(d.thickness(), 0.125, 1e-9);
    EXPECT_NEAR(d.kerf(), 0.008, 1e-9);
    // The rounded 6.452 converts back to about 0.0100006, so the area needs a wider tolerance than
    // the lengths.
    EXPECT_NEAR(d.minPieceArea(), 0.01, 1e-6);
    EXPECT_NEAR(d.layerGap(), 0.25, 1e-9);
    EXPECT_TRUE(d.engraveGuides());
    EXPECT_TRUE(d.hideSource());
}

TEST(LaserSliceDialog, OkNeedsAThicknessAndClampsNegatives)
{
    LaserSliceDialog d(nullptr, 1, false, nullptr);
    QList<QLineEdit*> f = fields(d);
    // An empty thickness is refused, and the same dialog can then be corrected and accepted.
    f[0]->clear();
    d.accept();
    EXPECT_NE(d.result(), QDialog::Accepted);
    f[0]->setText(QStringLiteral("0.2"));
    f[1]->setText(QStringLiteral("-1"));
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.kerf(), 0);
    EXPECT_DOUBLE_EQ(d.thickness(), 0.2);

    // A material with zero thickness falls back to 0.125, while its kerf is still used.
    LaserMaterial thin;
    thin.thickness = 0;
    thin.kerf = 0.006f;
    LaserSliceDialog fromMaterial(nullptr, 1, false, &thin);
    EXPECT_EQ(fields(fromMaterial)[0]->text(), QStringLiteral("0.125"));
    EXPECT_EQ(fields(fromMaterial)[1]->text(), QStringLiteral("0.006"));
}

TEST(LaserSliceDialog, TheEditorsLauncherRunsTheDialog)
{
    LaserSliceDialog::installLauncher();
    ScriptedPrompts prompts;
    // The callback works on the dialog while the launcher runs it, so the edits are in place
    // before the values are copied out.
    prompts.answer(int(QDialog::Accepted), [](QDialog* d) {
        auto* slice = qobject_cast<LaserSliceDialog*>(d);
        ASSERT_NE(slice, nullptr);
        slice->findChildren<QLineEdit*>()[0]->setText(QStringLiteral("0.25"));
        slice->findChildren<QCheckBox*>()[1]->setChecked(false);
        slice->accept();
    });
    LaserSliceValues values;
    ASSERT_NE(LaserSliceDialogLauncher::instance(), nullptr);
    EXPECT_TRUE(LaserSliceDialogLauncher::instance()->run(nullptr, 1, false, nullptr, &values));
    EXPECT_DOUBLE_EQ(values.thickness, 0.25);
    EXPECT_TRUE(values.guides);
    EXPECT_FALSE(values.hideSource);
    // The launcher instance is shared by the whole process, so it is cleared to keep it out of
    // later tests.
    LaserSliceDialogLauncher::setInstance(nullptr);
}
