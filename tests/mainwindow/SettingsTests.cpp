// The saved settings the window reads when it is built.
#include "MainFormFixture.h"
#include "mainwindow/MainFormBuilder.h"
#include "mainwindow/WindowSettings.h"

#include "core/Cache.h"
#include "mainwindow/BoardSetupController.h"
#include "mainwindow/DocumentFilesController.h"
#include "mainwindow/MainFormStartWizardHost.h"
#include "platform/ribbon/RibbonRecentFilesPage.h"
#include "views/GLWin.h"
#include "widgets/StartWizard.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>

TEST_F(MainFormTest, RenderQualityPicksTheButtonsDefaultAction)
{
    MainForm& form = build();
    struct Row {
        int saved;
        const char* expected; // null: left as it was
    };
    // The saved numbers do not follow the quality: 0 is medium, 1 best, 2 high and 3 low. Numbers
    // outside 0 to 3 must leave the button alone.
    const Row rows[] = {
        {0, "Render Medium"}, {1, "Render Best"}, {2, "Render High"}, {3, "Render Low"}, {4, nullptr}, {-1, nullptr},
    };
    QAction* before = form.commands().action(QStringLiteral("Render Medium"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.saved);
        // Puts a known action on the button, so that the rows with null can tell that the restore
        // did not touch it.
        form.viewSettings().controls().renderQuality->setDefaultAction(before);
        setSetting("/state/view/renderquality", row.saved);
        form.windowSettings().restoreSettings();
        QAction* expected = row.expected ? form.commands().action(QLatin1String(row.expected)) : before;
        EXPECT_EQ(form.viewSettings().controls().renderQuality->defaultAction(), expected);
        before = form.commands().action(QStringLiteral("Render High"));
    }
}

TEST_F(MainFormTest, RenderCacheBudgetOnlyForZeroOrMore)
{
    MainForm& form = build();
    // renderCache is a global pointer. The test lends it a cache of its own and must put the old
    // one back before that local object goes.
    Cache* const kept = renderCache;
    Cache local(5000);
    renderCache = &local;
    setSetting("/state/general/renderCache", -1);
    form.windowSettings().restoreSettings();
    // A negative number means no budget was saved, so the 5000 the cache was made with stays.
    EXPECT_EQ(local.maxSize, 5000u);
    setSetting("/state/general/renderCache", 0);
    form.windowSettings().restoreSettings();
    // Zero is a real budget and is taken over, unlike -1.
    EXPECT_EQ(local.maxSize, 0u);
    renderCache = kept;
}

TEST_F(MainFormTest, TextureModeAndItsDefault)
{
    MainForm& form = build();
    struct Row {
        QVariant useTexture;
        QVariant mode;
        const char* checked;
    };
    // A saved mode goes before useTexture: with false and 1 the board texture is still chosen.
    // Without a mode useTexture decides, and when that is missing too it counts as true. The
    // unknown mode 7 ends as no texture.
    const Row rows[] = {
        {QVariant(), QVariant(), "Board Texture"},
        {false, QVariant(), "No Texture"},
        {true, 2, "Lithopane Texture"},
        {false, 1, "Board Texture"},
        {true, 7, "No Texture"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.checked);
        TykSettings settings;
        // An invalid QVariant in a row stands for a missing key, which is not the same as false.
        // Both keys are removed first so that nothing remains from the row before.
        settings.remove(QStringLiteral("/settings/useTexture"));
        settings.remove(QStringLiteral("/settings/textureMode"));
        if (row.useTexture.isValid())
            settings.setValue(QStringLiteral("/settings/useTexture"), row.useTexture);
        if (row.mode.isValid())
            settings.setValue(QStringLiteral("/settings/textureMode"), row.mode);
        form.windowSettings().restoreSettings();
        EXPECT_TRUE(form.commands().action(QLatin1String(row.checked))->isChecked());
    }
}

TEST_F(MainFormTest, ViewAndGeneralKeys)
{
    setSetting("/state/view/ambient", 3);
    setSetting("/state/view/perspective", 4);
    setSetting("/state/view/use_perspective", false);
    setSetting("/state/view/autorender", false);
    setSetting("/state/general/resetTool", false);
    setSetting("/state/general/standard", false);
    setSetting("/state/profile/dockPreference", 2);
    // Built after the settings are written, because they are read while the window is being built.
    MainForm& form = build();
    // These are static members of GLWin, so the values are checked there and again on the sliders
    // that show them.
    EXPECT_EQ(GLWin::_ambientLight, 3);
    EXPECT_EQ(GLWin::_perspectiveLevel, 4);
    EXPECT_EQ(form.viewSettings().controls().ambient->value(), 3);
    EXPECT_EQ(form.viewSettings().controls().perspective->value(), 4);
    EXPECT_FALSE(form.commands().action(QStringLiteral("Toggle Perspective"))->isChecked());
    EXPECT_FALSE(form.commands().action(QStringLiteral("#autoRender"))->isChecked());
    EXPECT_FALSE(form.windowSettings().resetToolAfterUse());
    EXPECT_FALSE(form.builder().resetToolBox()->isChecked());
    EXPECT_FALSE(form.boardSetup().standardUnits());
    EXPECT_EQ(form.sideDock().profileDockPreference(), 2);
}

TEST_F(MainFormTest, StartWizardOnlyWithoutFilesAndWhenWanted)
{
    struct Row {
        bool withoutFiles;
        QVariant startup;
        bool wizard;
    };
    // A missing setting counts as wanting the wizard, as the first row shows. Started with files,
    // the window leaves it out even when the setting is true.
    const Row rows[] = {{true, QVariant(), true}, {true, false, false}, {false, true, false}, {false, QVariant(), false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.withoutFiles);
        TykSettings().remove(QStringLiteral("/startwizard/startup"));
        if (row.startup.isValid())
            setSetting("/startwizard/startup", row.startup);
        MainForm& form = build(row.withoutFiles);
        EXPECT_EQ(form.startWizardHost().startWizard() != nullptr, row.wizard);
        if (form.startWizardHost().startWizard()) {
            EXPECT_EQ(form.startWizardHost().startWizard()->objectName(), QStringLiteral("startWizard"));
        }
        // The wizard is decided on when a window is built, so each row needs a new one.
        m_form.reset();
    }
}

TEST_F(MainFormTest, WorkingFolderWrittenAndVanishedRecentFilesPruned)
{
    QTemporaryDir dir;
    const QString kept = dir.filePath(QStringLiteral("kept.hbp"));
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An empty file will do, since the list is pruned by whether a file exists.
    file.close();
    const QString gone = dir.filePath(QStringLiteral("gone.hbp"));
    setSetting("/files/recent", QStringList({gone, kept}));
    MainForm& form = build();
    TykSettings settings;
    // The folder is written while the window is built, in the platform's own form of the path.
    EXPECT_EQ(settings.value(QStringLiteral("plankwisepath")).toString(),
              QDir::toNativeSeparators(QDir::current().absolutePath()));
    EXPECT_EQ(settings.recentFilesList(), QStringList({kept}));
    // The vanished file must be gone from both places: the stored list and the page that shows it.
    EXPECT_EQ(form.files().recentFilesPage()->files(), QStringList({kept}));
}

TEST_F(MainFormTest, RecordedSettingsReadBackTheSame)
{
    MainForm& first = build();
    first.commands().action(QStringLiteral("Lithopane Texture"))->setChecked(true);
    first.commands().action(QStringLiteral("Toggle Perspective"))->setChecked(false);
    first.commands().action(QStringLiteral("#autoRender"))->setChecked(false);
    first.builder().resetToolBox()->setChecked(false);
    first.viewSettings().controls().renderQuality->setDefaultAction(first.commands().action(QStringLiteral("Render Low")));
    first.startWizardHost().setShowOnStartup(false);
    GLWin::_ambientLight = 3; // within the slider's 0 to 4
    GLWin::_lightPos = 3;
    GLWin::_perspectiveLevel = 1;
    // Nothing above has been stored for the next window until this call.
    first.windowSettings().recordSettings();
    m_form.reset();

    // The static members outlive the first window. Without clearing them the checks below would
    // pass even if nothing had been saved or read.
    GLWin::_ambientLight = GLWin::_lightPos = GLWin::_perspectiveLevel = 0;
    // Built without files, the case in which the wizard would normally appear, so its absence
    // below is due to the recorded choice.
    MainForm& second = build(true);
    EXPECT_TRUE(second.commands().action(QStringLiteral("Lithopane Texture"))->isChecked());
    EXPECT_FALSE(second.commands().action(QStringLiteral("Toggle Perspective"))->isChecked());
    EXPECT_FALSE(second.commands().action(QStringLiteral("#autoRender"))->isChecked());
    EXPECT_FALSE(second.windowSettings().resetToolAfterUse());
    // The render quality is a board view's: without one it is not recorded.
    EXPECT_EQ(second.viewSettings().controls().renderQuality->defaultAction(), second.commands().action(QStringLiteral("Render Best")));
    EXPECT_FALSE(second.startWizardHost().showOnStartup());
    EXPECT_EQ(second.startWizardHost().startWizard(), nullptr);
    EXPECT_EQ(GLWin::_ambientLight, 3);
    EXPECT_EQ(GLWin::_lightPos, 3);
    EXPECT_EQ(GLWin::_perspectiveLevel, 1);
    // Only "Board Texture" counts as using the board texture.
    EXPECT_EQ(TykSettings().value(QStringLiteral("/settings/useTexture")).toBool(), false);
}
