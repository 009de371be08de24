// The seams of the program: every interface a lower library declares and
// calls, with the implementation start-up installs. Built as start-up builds
// the program (its services, its panels, then the main window), each
// interface has an implementation installed, the main window's own hosts are
// the host objects it made, and every call of theirs that has a do-nothing
// default has the host object's own body: a seam left to its default would make the
// command behind it do nothing in the program while the libraries' tests,
// with their stand-in hosts, pass.
#include "app/AppServices.h"
#include "mainwindow/StatusController.h"
#include "app/AppWindow.h"
#include "app/MainFormWindow.h"
#include "../mainwindow/ScriptedPrompts.h"
#include "board/Board.h"
#include "core/TykSettings.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/ToolsController.h"
#include "mainwindow/MainFormActiveView.h"
#include "mainwindow/MainFormBoardHost.h"
#include "mainwindow/MainFormCarvingHost.h"
#include "mainwindow/MainFormEditorHost.h"
#include "mainwindow/MainFormLibraryHost.h"
#include "mainwindow/PanelRegistry.h"
#include "account/AccountDialogOpener.h"
#include "bits/BoardBitInfo.h"
#include "board/BoardHost.h"
#include "board/BoardLayerSlicer.h"
#include "board/BoardMessages.h"
#include "board/BoardRenderService.h"
#include "carving/CarvingHost.h"
#include "carving/CarvingPathOps.h"
#include "carving/CarvingShapeOps.h"
#include "compiler/dialogs/VectorGroupHost.h"
#include "core/AccountService.h"
#include "core/OfflineTask.h"
#include "core/CrashUploader.h"
#include "editor/CommandDialogs.h"
#include "editor/DropImport.h"
#include "editor/EditorHost.h"
#include "editor/HoleDialogs.h"
#include "editor/LayerSliceDialogs.h"
#include "editor/PlacementDialog.h"
#include "editor/PuffSurfaces.h"
#include "generators/EdgeProfileMaker.h"
#include "library/dialogs/ActiveBoardView.h"
#include "library/dialogs/ColWidget.h"
#include "library/dialogs/PatternTools.h"
#include "library/dialogs/LibraryHost.h"
#include "library/dialogs/LibraryPrompts.h"
#include "link/CardFileSources.h"
#include "mainwindow/AccountDialogProvider.h"
#include "mainwindow/providers/AiProviders.h"
#include "mainwindow/CarvingDialogs.h"
#include "mainwindow/providers/FileProviders.h"
#include "mainwindow/providers/GCodeImportProvider.h"
#include "mainwindow/providers/GeneratorProvider.h"
#include "mainwindow/providers/ImportProviders.h"
#include "mainwindow/providers/LaserProvider.h"
#include "mainwindow/providers/NewProjectProvider.h"
#include "mainwindow/OperationDialogs.h"
#include "mainwindow/providers/ProgramUpdateProvider.h"
#include "mainwindow/providers/SvgImportProviders.h"
#include "mainwindow/providers/TilingPanelProvider.h"
#include "mesh/MeshDocumentHost.h"
#include "panels/LibrariesPanel.h"
#include "panels/ProjectGroupsHost.h"
#include "panels/SvgLibraryHost.h"
#include "platform/cardwriter/CardWriterTransport.h"
#include "templates/dialogs/TemplatePublishHook.h"
#include "views/BoardViewData.h"
#include "views/TextPreview.h"
#include "views/ViewHost.h"
#include "web/NetworkManager.h"
#include "web/dialogs/FileRevealer.h"
#include "web/dialogs/InstallerLauncher.h"
#include "web/dialogs/PatternThumbLoader.h"
#include "widgets/AccountSignIn.h"
#include "widgets/ConstraintVariables.h"
#include "widgets/spelling/SpellChecker.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <type_traits>

namespace seamstest {

namespace {

struct Seam {
    const char* name;
    bool real;
};

// The interface's member pointer type moved onto a host object: the type the
// host's own body of that call has when it overrides it exactly.
template <typename Pointer, typename Window>
struct OnWindow;
template <typename R, typename Base, typename Window, typename... Args>
struct OnWindow<R (Base::*)(Args...), Window> {
    using type = R (Window::*)(Args...);
};
template <typename R, typename Base, typename Window, typename... Args>
struct OnWindow<R (Base::*)(Args...) const, Window> {
    using type = R (Window::*)(Args...) const;
};

// Whether a host object the window made gives the call a body of its own
// with exactly the interface's signature: an inherited member keeps the
// base's class, and a body that differs in a const or an argument has
// another type (it would hide the call instead of overriding it).
#define OWN_ON(Host, Base, member)                                                                \
    {                                                                                            \
        #Base "::" #member, std::is_same_v<decltype(&Host::member), OnWindow<decltype(&Base::member), Host>::type> \
    }

// What an interface with a built-in answer gives when nothing is installed:
// the answer start-up leaves is compared with it.
template <typename Interface>
Interface* builtIn()
{
    Interface* installed = Interface::instance();
    Interface::setInstance(nullptr);
    Interface* fallback = Interface::instance();
    Interface::setInstance(installed == fallback ? nullptr : installed);
    return fallback;
}

template <typename T>
T* firstWidget()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* t = qobject_cast<T*>(w))
            return t;
    return nullptr;
}

} // namespace

TEST(Seams, StartUpInstallsARealImplementationOfEveryInterface)
{
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QFileInfo(HB_PROGRAM).absolutePath()));
    TykSettings().clear();
    PanelRegistry::clear();
    AppServices::installAccountServices();
    AppServices::installModelServices();
    AppServices::installPanels();
    MainFormWindow::install();
    AppWindow* window = AppWindow::create(true);
    ASSERT_NE(window, nullptr);
    auto* form = qobject_cast<MainForm*>(window->widget());
    ASSERT_NE(form, nullptr);

    const Seam installed[] = {
        {"PuffSurfaces", PuffSurfaces::instance() != nullptr},
        {"HoleDialogs", HoleDialogs::instance() != nullptr},
        {"PlacementDialogs", PlacementDialogs::instance() != nullptr},
        {"DropImportProvider", DropImportProvider::instance() != nullptr},
        {"LaserSliceDialogLauncher", LaserSliceDialogLauncher::instance() != nullptr},
        {"LayerSliceWizardLauncher", LayerSliceWizardLauncher::instance() != nullptr},
        {"BoardMessages", BoardMessages::instance() != nullptr},
        {"BoardRenderService", BoardRenderService::instance() != nullptr},
        {"BoardLayerSlicer", BoardLayerSlicer::instance() != nullptr},
        {"MeshDocumentHost", MeshDocumentHost::instance() != nullptr},
        {"EdgeProfileMaker", EdgeProfileMaker::instance() != nullptr},
        {"LibraryImageImporter", LibraryImageImporter::instance() != nullptr},
        {"LibraryStore", LibraryStore::instance() != nullptr},
        {"PathDialogProvider", PathDialogProvider::instance() != nullptr},
        {"GCodeImportProvider", GCodeImportProvider::instance() != nullptr},
        {"SvgImportProvider", SvgImportProvider::instance() != nullptr},
        {"UserSvgProvider", UserSvgProvider::instance() != nullptr},
        {"GeneratorProvider", GeneratorProvider::instance() != nullptr},
        {"TilingPanelProvider", TilingPanelProvider::instance() != nullptr},
        {"TemplateCatalogProvider", TemplateCatalogProvider::instance() != nullptr},
        {"ProjectShareProvider", ProjectShareProvider::instance() != nullptr},
        {"PatternLibraryProvider", PatternLibraryProvider::instance() != nullptr},
        {"DxfImportProvider", DxfImportProvider::instance() != nullptr},
        {"TracingImageProvider", TracingImageProvider::instance() != nullptr},
        {"ModelImportProvider", ModelImportProvider::instance() != nullptr},
        {"SlicerImportProvider", SlicerImportProvider::instance() != nullptr},
        {"AccountDialogProvider", AccountDialogProvider::instance() != nullptr},
        {"LaserProvider", LaserProvider::instance() != nullptr},
        {"ProgramUpdateProvider", ProgramUpdateProvider::instance() != nullptr},
        {"AiPatternProvider", AiPatternProvider::instance() != nullptr},
        {"AiResultProvider", AiResultProvider::instance() != nullptr},
        {"AiLineArtImporter", AiLineArtImporter::instance() != nullptr},
        {"OperationDialogProvider", OperationDialogProvider::instance() != nullptr},
        {"ImageImportProvider", ImageImportProvider::instance() != nullptr},
        {"NewProjectProvider", NewProjectProvider::instance() != nullptr},
        {"AccountDialogOpener", AccountDialogOpener::instance() != nullptr},
        {"SvgLibraryHost", SvgLibraryHost::instance() != nullptr},
        {"ProjectGroupsHost", ProjectGroupsHost::instance() != nullptr},
        {"TemplatePublishHook", TemplatePublishHook::instance() != nullptr},
        {"ProgramInfoReader", ProgramInfoReader::instance() != nullptr},
        {"CarvingPathOps", CarvingPathOps::instance() != nullptr},
        {"CarvingShapeOps", CarvingShapeOps::instance() != nullptr},
        {"CrashUploader", CrashUploader::instance() != nullptr},
        {"AccountService", AccountService::instance() != nullptr},
        {"AccountSignIn", AccountSignIn::instance() != nullptr},
        {"SpellChecker", SpellChecker::instance() != nullptr},
        {"ConstraintVariables", ConstraintVariables::instance() != nullptr},
    };
    for (const Seam& s : installed)
        EXPECT_TRUE(s.real) << s.name << " has nothing installed";
    // Interfaces that answer with a built-in when nothing is installed: the
    // card's scan reader and the firmware store are start-up's own; the
    // others' built-ins are the program's (real boxes, the desktop's file
    // manager and installer, the hidraw card writer), and no stand-in is left
    // in their place.
    const Seam overBuiltIn[] = {
        {"ScanReader", ScanReader::instance() != builtIn<ScanReader>()},
        {"FirmwareStore", FirmwareStore::instance() != builtIn<FirmwareStore>()},
    };
    for (const Seam& s : overBuiltIn)
        EXPECT_TRUE(s.real) << s.name << " is left to its built-in fallback";
    const Seam builtIns[] = {
        {"CommandDialogs", CommandDialogs::instance() == builtIn<CommandDialogs>()},
        {"BoardViewData", BoardViewData::instance() == builtIn<BoardViewData>()},
        {"InstallerLauncher", InstallerLauncher::instance() == builtIn<InstallerLauncher>()},
        {"FileRevealer", FileRevealer::instance() == builtIn<FileRevealer>()},
        {"LibraryPrompts", LibraryPrompts::instance() == builtIn<LibraryPrompts>()},
        {"CardWriterTransport", CardWriterTransport::instance() == builtIn<CardWriterTransport>()},
    };
    for (const Seam& s : builtIns)
        EXPECT_TRUE(s.real) << s.name << " answers with something other than the program's own";
    // Installed on use: the board document's answers to the bit dialogs by
    // the first board, the text preview by the text dialog while it shows,
    // the central-area panel host by the routes that open those panels.
    {
        Board board(128, 12 * 128, 8 * 128, 96, Board::Inches, QStringLiteral("seams"), false, false, false, false);
        EXPECT_NE(BoardBitInfo::instance(), nullptr);
    }

    // The window's own hosts are the host objects it made.
    EXPECT_EQ(BoardHost::instance(), static_cast<BoardHost*>(&form->boardHost()));
    EXPECT_EQ(ViewHost::instance(), static_cast<ViewHost*>(&form->editorHost()));
    EXPECT_EQ(EditorHost::instance(), static_cast<EditorHost*>(&form->editorHost()));
    EXPECT_EQ(EditorHost::instance()->mainWindow(), form);
    EXPECT_NE(dynamic_cast<MainFormCarvingHost*>(CarvingHost::instance()), nullptr);
    EXPECT_NE(dynamic_cast<MainFormLibraryHost*>(LibraryHost::instance()), nullptr);
    EXPECT_EQ(LibraryHost::instance()->mainWindow(), form);
    EXPECT_NE(dynamic_cast<MainFormActiveView*>(ActiveBoardView::instance()), nullptr);
    EXPECT_EQ(ActiveBoardView::instance()->activeWin(), static_cast<QWidget*>(form->activeWin()));

    // Each call of theirs with a default body has the host object's own, with
    // the interface's exact signature.
    const Seam bodies[] = {
        OWN_ON(MainFormBoardHost, BoardHost, blockInput),
        OWN_ON(MainFormBoardHost, BoardHost, setFullResPreview),
        OWN_ON(MainFormBoardHost, BoardHost, sendCarvingInfo),
        OWN_ON(MainFormBoardHost, BoardHost, setCarvingInfo),
        OWN_ON(MainFormBoardHost, BoardHost, showLaserSettings),
        OWN_ON(MainFormBoardHost, BoardHost, showPatternTab),
        OWN_ON(MainFormBoardHost, BoardHost, colWidget),
        OWN_ON(MainFormBoardHost, BoardHost, verifyFont),
        OWN_ON(MainFormEditorHost, ViewHost, connectToolChanged),
        OWN_ON(MainFormEditorHost, EditorHost, slaveWin),
        OWN_ON(MainFormEditorHost, EditorHost, resetToolAfterUse),
        OWN_ON(MainFormEditorHost, EditorHost, autoJoin),
        OWN_ON(MainFormEditorHost, EditorHost, patternTools),
        OWN_ON(MainFormEditorHost, EditorHost, addEnabledActions),
        OWN_ON(MainFormEditorHost, EditorHost, pasteAction),
        OWN_ON(MainFormEditorHost, EditorHost, setGridControls),
        OWN_ON(MainFormEditorHost, EditorHost, editDrill),
        OWN_ON(MainFormEditorHost, EditorHost, editKeyhole),
        OWN_ON(MainFormEditorHost, EditorHost, message),
        OWN_ON(MainFormEditorHost, EditorHost, edgeProfile),
        OWN_ON(MainFormEditorHost, EditorHost, editMortise),
        OWN_ON(MainFormEditorHost, EditorHost, editDrillGroup),
        OWN_ON(MainFormEditorHost, EditorHost, openTrajectoryPanel),
        OWN_ON(MainFormEditorHost, EditorHost, editPocketRegion),
        OWN_ON(MainFormEditorHost, EditorHost, openProfileEditor),
        OWN_ON(MainFormEditorHost, EditorHost, editPuff),
        OWN_ON(MainFormEditorHost, EditorHost, openVectorGroupPanel),
        OWN_ON(MainFormEditorHost, EditorHost, traceOutlines),
        OWN_ON(MainFormEditorHost, EditorHost, groupAction),
        OWN_ON(MainFormEditorHost, EditorHost, duplicateAction),
        OWN_ON(MainFormEditorHost, EditorHost, deleteAction),
        OWN_ON(MainFormEditorHost, EditorHost, carvingDepthEditable),
        OWN_ON(MainFormEditorHost, EditorHost, focusCarvingDepth),
        OWN_ON(MainFormEditorHost, EditorHost, editCutout),
        OWN_ON(MainFormEditorHost, EditorHost, editCopyArray),
        OWN_ON(MainFormEditorHost, EditorHost, textDialog),
        OWN_ON(MainFormEditorHost, EditorHost, runTextDialog),
        OWN_ON(MainFormEditorHost, EditorHost, keyholeDialog),
        OWN_ON(MainFormLibraryHost, LibraryHost, renderStoreThumb),
    };
    for (const Seam& s : bodies)
        EXPECT_TRUE(s.real) << s.name << " is left to its default";
    // trackTask is overloaded (the board's and the views' task): naming each
    // overload on its host object compiles only when that host declares it.
    [[maybe_unused]] void (MainFormBoardHost::*track)(const OfflineTask*) = &MainFormBoardHost::trackTask;
    [[maybe_unused]] void (MainFormEditorHost::*trackView)(OfflineTask*) = &MainFormEditorHost::trackTask;

    // Called through the interfaces, the calls that answer without a board
    // or a dialog give the window's answers, not the defaults'.
    ScriptedPrompts prompts;
    BoardHost* board = BoardHost::instance();
    EditorHost* editor = EditorHost::instance();
    auto* tools = firstWidget<PatternTools>();
    ASSERT_NE(tools, nullptr);
    ASSERT_NE(tools->colWidget(), nullptr);
    EXPECT_EQ(board->colWidget(), tools->colWidget()) << "the library browser";
    EXPECT_EQ(editor->patternTools(), tools);
    {
        QObject listener;
        int heard = -1;
        ViewHost::instance()->connectToolChanged(&listener, [&heard](int tool) { heard = tool; });
        form->tools().setTool(MainForm::PanTool);
        EXPECT_EQ(heard, int(MainForm::PanTool)) << "the window's tool changes";
        EXPECT_EQ(CarvingHost::tool(), int(MainForm::PanTool)) << "the tool carvings see";
        form->tools().setTool(MainForm::PointerTool);
    }
    EXPECT_EQ(editor->pasteAction(), form->commands().action(QStringLiteral("Paste")));
    EXPECT_EQ(editor->groupAction(), form->commands().action(QStringLiteral("Make Group")));
    EXPECT_EQ(editor->duplicateAction(), form->commands().action(QStringLiteral("Duplicate")));
    EXPECT_EQ(editor->deleteAction(), form->commands().action(QStringLiteral("Delete")));
    EXPECT_NE(editor->pasteAction(), nullptr);
    // The reset-tool option is on in a fresh profile.
    EXPECT_TRUE(editor->resetToolAfterUse());
    form->tools().setAutoJoin(true);
    EXPECT_TRUE(editor->autoJoin());
    form->tools().setAutoJoin(false);
    // Catalogue message 2 is "Font Not Found".
    EXPECT_EQ(editor->message(2, 2, QStringLiteral("Hobbel Nowhere"), {QStringLiteral("OK")}, 0, 0), 0);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked.last().id, 2);
    const QFont missing(QStringLiteral("Hobbel Nowhere Sans"));
    EXPECT_FALSE(board->verifyFont(&missing, QStringLiteral("Sign")));
    EXPECT_EQ(prompts.asked.size(), 2) << "the missing font is told";
    board->setFullResPreview(true);
    EXPECT_TRUE(form->commands().action(QStringLiteral("Preview Full Res"))->isChecked());
    board->setFullResPreview(false);
    EXPECT_FALSE(form->commands().action(QStringLiteral("Preview Full Res"))->isChecked());
    board->blockInput(true);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    board->blockInput(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    auto* libraries = firstWidget<LibrariesPanel>();
    ASSERT_NE(libraries, nullptr);
    QTabWidget* dock = nullptr;
    for (QTabWidget* tabs : form->findChildren<QTabWidget*>())
        if (tabs->indexOf(libraries) >= 0)
            dock = tabs;
    ASSERT_NE(dock, nullptr);
    dock->setCurrentIndex(dock->indexOf(libraries) == 0 ? 1 : 0);
    board->showPatternTab();
    EXPECT_EQ(dock->currentWidget(), libraries);
    {
        struct Idle : OfflineTask {
            bool run() override { return true; }
        } task;
        board->trackTask(&task);
        EXPECT_TRUE(form->status().trackedTasks().contains(&task));
        form->status().untrackTask(static_cast<const OfflineTask*>(&task));
    }

    window->cleanup();
    delete form;
    // The program keeps its window to the end; the test frees the wrapper too.
    AppWindow::setInstance(nullptr);
    delete window;
    QDir::setCurrent(saved);
}

} // namespace seamstest
