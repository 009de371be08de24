// The surface dialog over a materials collection of its own (one read-only and
// one writable material): the tabs, the material editor's conversions, clone,
// save and OK writing to the collection, and the surface it hands out.
#include "DialogRun.h"
#include "HoleDialogFixture.h"
#include "LogCapture.h"

#include "library/LibraryCollection.h"
#include "library/dialogs/ColWidget.h"
#include "library/dialogs/DragList.h"
#include "patterns/Material.h"
#include "shapes/dialogs/SurfaceDialog.h"
#include "views/PatternWin.h"
#include "widgets/Help.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// Runs the surface dialog against a temporary materials file, so that what it saves can be read
// back apart from any other collection. SetUp stores a read-only Oak and a writable Pine and
// closes the file; tests then set the type, load or choose a surface, work the widgets, and look
// at both the surface handed out and what reached the file. ColWidget::materialsPath is the state
// that dialog, fixture and helpers share, so it is redirected before anything opens the collection
// and put back at the end.
Surface* materialSurface(const QString& name, bool readOnly, double density = 0.015625,
                         double persistence = 0.25)
{
    auto* s = new Surface(Surface::TypeMaterial);
    s->setMaterial(new Material(density, density, 4, true, persistence, 0, 20, 0, false));
    s->itemName = name;
    s->readOnly = readOnly;
    return s;
}

class SurfaceDialogTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Read when the fixture is constructed, which is before SetUp overwrites the path, so TearDown
    // can restore it.
    QString oldPath = ColWidget::materialsPath;
    // The ids are given out by the collection as SetUp adds the two materials; stored and choose
    // find them by these.
    int oak = 0;
    int pine = 0;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ColWidget::materialsPath = dir.filePath("materials.mpn5");
        // The directory is new and holds no such file yet, hence true here where the readers below
        // pass false.
        LibraryCollection* c = LibraryCollection::open(QUrl::fromLocalFile(ColWidget::materialsPath), true);
        ASSERT_NE(c, nullptr);
        const int woods = c->addCategory(0, "Woods");
        // The collection is handed a plain pointer and the test keeps ownership, so this object is
        // freed when SetUp ends. Later reads go through the id.
        std::unique_ptr<Surface> a(materialSurface("Oak", true));
        oak = c->addItem(a.get(), woods);
        // These values fall between whole steps on purpose of the conversion test: 0.01 x 256 =
        // 2.56 samples and 24.5 percent.
        std::unique_ptr<Surface> b(materialSurface("Pine", false, 0.01, 0.245));
        pine = c->addItem(b.get(), woods);
        c->close();
        LibraryCollection::closeCurrent();
    }

    void TearDown() override
    {
        // Closed while the file's directory still exists: the temporary directory is removed when
        // the fixture is destroyed, which comes after TearDown.
        LibraryCollection::closeCurrent();
        ColWidget::materialsPath = oldPath;
    }

    // A fresh copy of a stored item with its detail, as the panel hands out.
    static std::unique_ptr<Surface> stored(int id)
    {
        LibraryCollection* c = LibraryCollection::open(QUrl::fromLocalFile(ColWidget::materialsPath), false);
        if (!c)
            return nullptr;
        std::unique_ptr<CollectionItem> item(c->item(id));
        if (!item)
            return nullptr;
        // Needed before the material is looked at, because the item is fetched first and its
        // detail is loaded in this separate step.
        item->itemLoadDetail();
        auto* surface = dynamic_cast<Surface*>(item.get());
        if (!surface)
            return nullptr;
        // Ownership moves to the pointer returned below. Without the release two owners would
        // delete the same object.
        item.release();
        return std::unique_ptr<Surface>(surface);
    }

    // Names in the order in which the collection lists its ids. A collection that cannot be opened
    // gives an empty list, and an id without an item is passed over.
    static QStringList storedNames()
    {
        QStringList names;
        LibraryCollection* c = LibraryCollection::open(QUrl::fromLocalFile(ColWidget::materialsPath), false);
        if (!c)
            return names;
        for (int id : c->itemList()) {
            std::unique_ptr<CollectionItem> item(c->item(id));
            if (item)
                names << item->itemName;
        }
        return names;
    }

    // A dialog shown on the Material tab with the stored material chosen.
    static void choose(SurfaceDialog& d, int id)
    {
        std::unique_ptr<Surface> item = stored(id);
        ASSERT_TRUE(item);
        // The copy is freed as this helper returns, so the dialog has to take what it needs from
        // it during the call.
        d.itemSelected(nullptr, item.get());
    }

    // The name of the panel's current entry.
    static QString currentEntry(const SurfaceDialog& d)
    {
        const QTreeWidgetItem* entry = d.ui.colWidget->itemList->currentItem();
        return entry ? entry->text(0) : QString();
    }

    static void openOnMaterials(SurfaceDialog& d)
    {
        d.setType(Surface::TypeMaterial);
        d.show();
        // No surface was set, so a material here means that the dialog chose one from the
        // collection when shown. A failed ASSERT leaves only this helper; the calling test goes
        // on.
        ASSERT_EQ(d.surface()->type, Surface::TypeMaterial);
    }
};

TEST_F(SurfaceDialogTest, TypesSelectTheirTabsAndOthersChangeNothing)
{
    SurfaceDialog d;
    const struct {
        Surface::Type type;
        int tab;
        const char* view;
    } cases[] = {
        {Surface::TypeTexture, 1, "SelectTexture"},   {Surface::TypeExtrude, 1, "SelectTexture"},
        {Surface::TypeMaterial, 2, "SelectMaterial"}, {Surface::TypePuff, 2, "SelectMaterial"},
        {Surface::TypeContour, 0, "SelectSurface"},   {Surface::TypeNone, 0, "SelectSurface"},
    };
    // One dialog takes the types in turn, so a case also checks that the tab before it was left
    // properly: going from Extrude to Material has to hide the interval frame and show the perlin
    // frame.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        d.setType(c.type);
        EXPECT_EQ(d.ui.tabBar->currentIndex(), c.tab);
        EXPECT_EQ(d.previewView()->viewName(), c.view);
        EXPECT_EQ(d.previewView()->objectName(), c.view);
        // The dialog is never shown here, so isVisible would be false for both frames. isHidden
        // tells whether a frame itself was hidden.
        EXPECT_EQ(d.ui.perlinFrame->isHidden(), c.tab != 2);
        EXPECT_EQ(d.ui.intervalFrame->isHidden(), c.tab != 1);
    }
}

TEST_F(SurfaceDialogTest, ATextureOpensOnTheTextureTabAndShowsInThePreview)
{
    TykPtr<Surface> seed(new Surface(Surface::TypeTexture));
    seed->style = 1;
    seed->interval = 0.5f;
    SurfaceDialog d;
    // The type goes in before the surface and before show, as it decides which tab the dialog
    // opens on.
    d.setType(Surface::Type(seed->type));
    d.setSurface(seed);
    d.show();
    EXPECT_EQ(d.ui.tabBar->currentIndex(), 1);
    EXPECT_FALSE(d.ui.intervalFrame->isHidden());
    EXPECT_TRUE(d.ui.perlinFrame->isHidden());
    EXPECT_EQ(d.ui.intervalEdit->text(), "0.500");
    TykPtr<Surface> out = d.surface();
    EXPECT_EQ(out->type, Surface::TypeTexture);
    EXPECT_NE(out.get(), seed.get()) << "the dialog edits a copy";
    const Pattern& shown = d.previewView()->pattern();
    ASSERT_EQ(shown.width(), SurfaceDialog::PreviewSide);
    ASSERT_EQ(shown.height(), SurfaceDialog::PreviewSide);
    // Checked before the raw grid pointer is read below. The two size checks make sure that side x
    // side values may be scanned.
    ASSERT_TRUE(shown.body && shown.body->grid);
    const float* grid = shown.body->grid;
    EXPECT_GT(*std::max_element(grid, grid + SurfaceDialog::PreviewSide * SurfaceDialog::PreviewSide), 0.0f)
        << "the texture's relief, not the flat patch";

    // A typed interval reaches the surface handed out; one that is no length does not.
    d.ui.intervalEdit->setText("0.25");
    EXPECT_FLOAT_EQ(d.surface()->interval, 0.25f);
    d.ui.intervalEdit->setText("oak");
    // A text that does not parse leaves the last good value in place instead of turning it into
    // zero.
    EXPECT_FLOAT_EQ(d.surface()->interval, 0.25f);

    // A texture chosen from the list brings its own spacing into the field
    // and out with the surface, whatever the field held before.
    Surface hammered(Surface::TypeTexture);
    hammered.style = 3;
    hammered.interval = 0.4f;
    // The field still holds the unusable text at this point, so the 0.4 has to come from the
    // chosen texture.
    d.itemSelected(nullptr, &hammered);
    EXPECT_EQ(d.ui.intervalEdit->text(), "0.400");
    EXPECT_FLOAT_EQ(d.surface()->interval, 0.4f);
}

TEST_F(SurfaceDialogTest, AMaterialMissingFromTheCollectionIsAddedAndSelected)
{
    TykPtr<Surface> seed(materialSurface("Walnut", false, 0.03125));
    SurfaceDialog d;
    d.setType(Surface::TypeMaterial);
    d.setSurface(seed);
    d.show();
    // Showing the dialog is enough to store the missing material; nothing has been pressed yet.
    EXPECT_EQ(storedNames(), QStringList({"Oak", "Pine", "Walnut"}));
    EXPECT_EQ(currentEntry(d), "Walnut");
    EXPECT_EQ(d.surface()->itemName, "Walnut");

    // Opening on one the collection holds adds nothing.
    SurfaceDialog again;
    again.setType(Surface::TypeMaterial);
    // stored returns a temporary that is freed at the end of this statement, so the dialog is
    // given a copy of its own.
    again.setSurface(TykPtr<Surface>(new Surface(*stored(oak))));
    again.show();
    EXPECT_EQ(storedNames().size(), 3);
}

TEST_F(SurfaceDialogTest, TheEditorConvertsSamplesAndPercentsBothWays)
{
    SurfaceDialog d;
    openOnMaterials(d);
    // Pine is used because it is writable and because its values are no whole numbers in the
    // editor's units.
    choose(d, pine);
    EXPECT_EQ(d.ui.gridHDensitySpinBox->value(), 3) << "0.01 x 256 = 2.56, rounded up";
    EXPECT_EQ(d.ui.gridVDensitySpinBox->value(), 3);
    EXPECT_EQ(d.ui.persistencePercentSpinBox->value(), 25) << "24.5 rounds half up";
    EXPECT_FALSE(d.ui.saveButton->isEnabled()) << "showing a selection edits nothing";

    // Points into the surface that the dialog itself edits, so each widget change below can be
    // read through it without asking again.
    const Material* m = d.surface()->material;
    ASSERT_NE(m, nullptr);
    d.ui.gridHDensitySpinBox->setValue(4);
    // 4 / 256 = 0.015625.
    EXPECT_DOUBLE_EQ(m->gridHDensity, 0.015625);
    // The vertical box shows 3, yet the field keeps 0.01. Had the rounded display been written
    // back, it would be 3 / 256 = 0.01171875.
    EXPECT_DOUBLE_EQ(m->gridVDensity, 0.01) << "each spin box its own field";
    // The box already shows 25, and a spin box sends no change when set to the value it has. Going
    // by way of 24 makes the 25 a real edit; otherwise 0.245 would stay.
    d.ui.persistencePercentSpinBox->setValue(24);
    d.ui.persistencePercentSpinBox->setValue(25);
    EXPECT_DOUBLE_EQ(m->persistence, 0.25);
    d.ui.thresholdPercentSpinBox->setValue(40);
    EXPECT_DOUBLE_EQ(m->threshold, 0.4);
    d.ui.useCosFilterCheckBox->setChecked(true);
    EXPECT_TRUE(m->useCosFilter);
    d.ui.blurSpinBox->setValue(3);
    EXPECT_EQ(m->blur, 3);
    EXPECT_TRUE(m->dirty);
    EXPECT_TRUE(d.ui.saveButton->isEnabled());
    EXPECT_FALSE(d.ui.cloneButton->isEnabled());
}

TEST_F(SurfaceDialogTest, AReadOnlyMaterialIsLockedAndItsCloneIsEditable)
{
    SurfaceDialog d;
    openOnMaterials(d);
    // Oak is the entry stored as read-only, so it may be cloned but not edited or saved.
    choose(d, oak);
    EXPECT_FALSE(d.ui.noiseOptionsGroupBox->isEnabled());
    EXPECT_FALSE(d.ui.outputFiltersGroupBox->isEnabled());
    EXPECT_TRUE(d.ui.cloneButton->isEnabled());
    EXPECT_FALSE(d.ui.saveButton->isEnabled());

    QTest::mouseClick(d.ui.cloneButton, Qt::LeftButton);
    EXPECT_EQ(d.surface()->itemName, "Clone of Oak");
    EXPECT_FALSE(d.surface()->readOnly);
    EXPECT_TRUE(d.ui.noiseOptionsGroupBox->isEnabled());
    EXPECT_TRUE(d.ui.outputFiltersGroupBox->isEnabled());
    // The clone is in the collection as soon as the button is pressed, without a save.
    EXPECT_TRUE(storedNames().contains("Clone of Oak"));
    EXPECT_EQ(currentEntry(d), "Clone of Oak");

    // Save and Clone take turns: an edit enables Save, a save Clone.
    d.ui.octaveSpinBox->setValue(6);
    EXPECT_TRUE(d.ui.saveButton->isEnabled());
    EXPECT_FALSE(d.ui.cloneButton->isEnabled());
    QTest::mouseClick(d.ui.saveButton, Qt::LeftButton);
    EXPECT_FALSE(d.ui.saveButton->isEnabled());
    EXPECT_TRUE(d.ui.cloneButton->isEnabled());
    // Read back from the collection by the clone's own id, so the 6 below proves that the save got
    // there and not just into the dialog's copy.
    std::unique_ptr<Surface> saved = stored(d.surface()->itemId);
    ASSERT_TRUE(saved && saved->material);
    EXPECT_EQ(saved->material->octaves, 6);
}

TEST_F(SurfaceDialogTest, CloneWithoutAMaterialMakesTheDefault)
{
    SurfaceDialog d;
    d.setType(Surface::TypeMaterial);
    d.show();
    // Needed first because the shown dialog has already picked a material, and Clone would copy
    // that one.
    QTest::mouseClick(d.ui.clearButton, Qt::LeftButton);
    EXPECT_EQ(d.surface()->type, Surface::TypeNone);
    QTest::mouseClick(d.ui.cloneButton, Qt::LeftButton);
    const TykPtr<Surface> s = d.surface();
    EXPECT_EQ(s->type, Surface::TypeMaterial);
    EXPECT_EQ(s->itemName, "Default");
    ASSERT_NE(s->material, nullptr);
    // Compares the parameters by value. They are the same ones that materialSurface uses by
    // default.
    EXPECT_TRUE(*s->material == Material(0.015625, 0.015625, 4, true, 0.25, 0, 20, 0, false));
}

TEST_F(SurfaceDialogTest, OkSavesTheEditedMaterialAndCancelDoesNot)
{
    // Cancel has to go first: it expects the stored scale of 20, which the OK pass then overwrites
    // with 33. The 44 typed before Cancel differs from both, so it would show if it were saved.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        SurfaceDialog d;
        d.setType(Surface::TypeMaterial);
        // The release hands the object over, so that it has the smart pointer as its single owner.
        d.setSurface(TykPtr<Surface>(stored(pine).release()));
        // Shown first, so that the modal loop is running when the timer acts.
        d.show();
        onNextModal<SurfaceDialog>([&](SurfaceDialog* shown) {
            shown->ui.scaleSpinBox->setValue(ok ? 33 : 44);
            QTest::mouseClick(ok ? shown->ui.buttonOk : shown->ui.buttonCancel, Qt::LeftButton);
        });
        EXPECT_EQ(d.exec(), ok ? QDialog::Accepted : QDialog::Rejected);
        std::unique_ptr<Surface> saved = stored(pine);
        ASSERT_TRUE(saved && saved->material);
        EXPECT_EQ(saved->material->scale, ok ? 33 : 20);
    }
}

// The dialog runs the window's events while it fills itself after being
// shown: an OK pressed then ends it, rather than the modal loop showing it
// again and waiting for another answer.
TEST_F(SurfaceDialogTest, AnAnswerWhileTheDialogFillsItselfEndsIt)
{
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        SurfaceDialog d;
        d.setType(Surface::TypeMaterial);
        d.setSurface(TykPtr<Surface>(stored(pine).release()));
        bool answered = false;
        // Queued before exec, so it fires the first time events are run. If the dialog were not
        // visible by then, answered would stay false and the test would fail. With the dialog as
        // context, the timers end with it and cannot reach the next pass.
        QTimer::singleShot(0, &d, [&] {
            if (!d.isVisible())
                return;
            answered = true;
            QTest::mouseClick(ok ? d.ui.buttonOk : d.ui.buttonCancel, Qt::LeftButton);
        });
        // Should the loop wait after all, it is ended with a third answer.
        QTimer::singleShot(3000, &d, [&d] { d.done(7); });
        // The fallback's 7 is neither Accepted (1) nor Rejected (0), so a dialog that waits for
        // another answer fails here instead of hanging the run.
        EXPECT_EQ(d.exec(), ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_TRUE(answered);
        EXPECT_FALSE(d.isVisible());
    }
}

TEST_F(SurfaceDialogTest, ClearOnTheSurfaceTabHandsOutNoSurface)
{
    TykPtr<Surface> seed(new Surface(Surface::TypeContour));
    SurfaceDialog d;
    d.setType(Surface::TypeContour);
    d.setSurface(seed);
    d.show();
    QTest::mouseClick(d.ui.clearButton, Qt::LeftButton);
    // Cleared means a surface of type None, not a null pointer, so callers can read the type
    // without a check.
    EXPECT_EQ(d.surface()->type, Surface::TypeNone);
    EXPECT_EQ(d.previewView()->pattern().width(), 0) << "the preview shows nothing";
}

TEST_F(SurfaceDialogTest, EveryCallHandsOutTheSameSurface)
{
    SurfaceDialog d;
    openOnMaterials(d);
    TykPtr<Surface> first = d.surface();
    TykPtr<Surface> second = d.surface();
    EXPECT_EQ(first.get(), second.get());
    Surface* kept = first.get();
    // Both of the test's references are dropped, leaving the dialog's own. The plain pointer kept
    // above is used for its address only.
    first = TykPtr<Surface>();
    second = TykPtr<Surface>();
    EXPECT_EQ(d.surface().get(), kept) << "the dialog still holds it";
}

TEST_F(SurfaceDialogTest, AMissingCollectionLogsAndLeavesAnEmptyMaterial)
{
    // The folder in this path is never created, so there is no collection to open. The path has to
    // be set before the dialog is built.
    ColWidget::materialsPath = dir.filePath("gone/materials.mpn5");
    // Constructed ahead of the dialog so that a message logged at any point of its setup is
    // caught.
    LogCapture log;
    SurfaceDialog d;
    d.setType(Surface::TypeMaterial);
    d.show();
    EXPECT_TRUE(log.contains("The materials database is missing or empty — skipping default material"));
    EXPECT_EQ(d.surface()->type, Surface::TypeNone);
    d.ui.octaveSpinBox->setValue(7); // nothing to edit: no crash, nothing stored
    EXPECT_EQ(d.surface()->material, nullptr);
}

TEST_F(SurfaceDialogTest, HelpOpensTheSurfaceTopic)
{
    UrlCatcher catcher;
    // Both schemes are caught, so the test does not depend on which one the help address uses, and
    // no browser is opened.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    SurfaceDialog d;
    QTest::mouseClick(d.ui.buttonHelp, Qt::LeftButton);
    // Taken off before the checks: a failed ASSERT returns at once and would leave the handlers
    // pointing at a catcher that is gone.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.first(), Help::urlFor(Help::Surface));
}

} // namespace
