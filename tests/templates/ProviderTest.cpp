// The catalogue as the main window reaches it once the application has
// installed its adapter: a packed template opens as a new untitled project,
// scaled to the size asked for.
#include "TemplateFixtures.h"

#include "app/TemplateCatalogAdapter.h"
#include "core/TykSettings.h"
#include "mainwindow/DocumentTabWidget.h"
#include "mainwindow/providers/FileProviders.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/PanelRegistry.h"
#include "mainwindow/ScriptedPrompts.h"
#include "render/BoardRenderer.h"
#include "views/BoardWin.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace TemplateFixtures;

namespace {

// Opens templates through a real main window. The settings, the panel registry and the catalogue
// provider are global, so they are put back around each test.
class Provider : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TykSettings().clear();
        PanelRegistry::clear();
        BoardRenderer::install();
        // Installs the provider that the window asks for templates; without it the open command
        // has no catalogue to turn to.
        TemplateCatalogAdapter::install();
        prompts = std::make_unique<ScriptedPrompts>();
    }
    void TearDown() override
    {
        // The window goes first, while the prompts and the provider it may still use are alive;
        // only then are those taken down.
        form.reset();
        prompts.reset();
        TemplateCatalogProvider::setInstance(nullptr);
        PanelRegistry::clear();
        TykSettings().clear();
    }
    QTemporaryDir dir;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<MainForm> form;
};

TEST_F(Provider, APackedTemplateOpensUntitledAtTheSizeAsked)
{
    EXPECT_TRUE(TemplateCatalogProvider::isAvailable());
    const QString file = dir.filePath(QStringLiteral("welcome.tvt"));
    {
        auto board = sign();
        QString error;
        ASSERT_TRUE(TemplateCatalog::writeFile(file, welcome(), {}, board.get(), error));
    }
    form = std::make_unique<MainForm>(false);
    // The third argument asks for scaling to the 24 x 16 that follow. The template is 12 x 8, so
    // both sides double.
    ASSERT_TRUE(form->fileOpen(file, false, true, 24, 16));
    BoardWin* view = form->activeWin();
    ASSERT_NE(view, nullptr);
    Board* board = view->board();
    // An empty path marks the project as untitled: a later save must ask for a name instead of
    // overwriting the template.
    EXPECT_TRUE(board->filePath().isEmpty());
    // 24 inches at 128 units are 3072, and 16 are 2048.
    EXPECT_EQ(board->faceWidthUnits(0), 24 * 128);
    EXPECT_EQ(board->faceHeightUnits(0), 16 * 128);
    EXPECT_EQ(board->rootList(0).size(), 2);
}

TEST_F(Provider, OpenedAsItIsWithoutASize)
{
    const QString file = dir.filePath(QStringLiteral("plain.tvt"));
    {
        auto board = sign();
        QString error;
        ASSERT_TRUE(TemplateCatalog::writeFile(file, welcome(), {}, board.get(), error));
    }
    form = std::make_unique<MainForm>(false);
    // With the flag off, the two zeros are not taken as a size, and the board keeps its 12 inches,
    // 1536 units.
    ASSERT_TRUE(form->fileOpen(file, false, false, 0, 0));
    Board* board = form->activeWin()->board();
    EXPECT_TRUE(board->filePath().isEmpty());
    EXPECT_EQ(board->faceWidthUnits(0), 12 * 128);
}

TEST_F(Provider, SwitchedOffTheOpenCommandRefusesTemplates)
{
    const QString file = dir.filePath(QStringLiteral("off.tvt"));
    {
        auto board = sign();
        QString error;
        ASSERT_TRUE(TemplateCatalog::writeFile(file, welcome(), {}, board.get(), error));
    }
    // Set after SetUp installed the adapter, so the switch has to be read at each question and not
    // once at installation.
    qputenv("HB_TEMPLATES", "0");
    EXPECT_FALSE(TemplateCatalogProvider::isAvailable());
    form = std::make_unique<MainForm>(false);
    // EXPECT is used from the switch on, because an ASSERT would leave the test before the
    // variable is unset and turn templates off for the tests after it.
    EXPECT_FALSE(form->fileOpen(file, false, false, 0, 0));
    qunsetenv("HB_TEMPLATES");
}

} // namespace
