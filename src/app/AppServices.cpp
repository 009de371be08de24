#include "app/AppServices.h"

#include "account/AccountManager.h"
#include "account/GoogleSignIn.h"
#include "account/dialogs/AiCreditsBar.h"
#include "account/dialogs/AssistantPanel.h"
#include "app/AccountDialogsAdapter.h"
#include "app/AiAdapters.h"
#include "app/EdgeProfileMakerAdapter.h"
#include "app/FirmwareAdapters.h"
#include "app/AppWindow.h"
#include "app/GroupPatternRender.h"
#include "app/ImageReliefAdapter.h"
#include "app/ImportAdapters.h"
#include "app/NewProjectAdapter.h"
#include "web/dialogs/LibraryStoreAdapter.h"
#include "app/MediaCatalogueObject.h"
#include "app/ProjectGroupsAdapter.h"
#include "app/PublishHookAdapter.h"
#include "app/SvgLibraryAdapter.h"
#include "app/TemplateCatalogAdapter.h"
#include "app/ReliefLayerSlicer.h"
#include "board/BoardEditorLauncher.h"
#include "board/dialogs/BoardDialogs.h"
#include "board/dialogs/DesignTipsDialog.h"
#include "compiler/PocketBoardEntries.h"
#include "compiler/PocketRegionData.h"
#include "compiler/Script.h"
#include "compiler/VectorGroupData.h"
#include "curves/SplineOutlineProvider.h"
#include "editor/BoardEditor.h"
#include "editor/EditorHost.h"
#include "generators/dialogs/GeneratorDialogsProvider.h"
#include "generators/dialogs/LayerSliceWizard.h"
#include "generators/dialogs/TilingPanelHost.h"
#include "importers/dialogs/GCodeImportDialogProvider.h"
#include "laser/dialogs/LaserDialogProvider.h"
#include "laser/dialogs/LaserSliceDialog.h"
#include "library/LibraryCollectionDB.h"
#include "library/dialogs/LibraryBoardEntry.h"
#include "link/EmulatorProgramInfo.h"
#include "mainwindow/AiController.h"
#include "mainwindow/AssistantController.h"
#include "mainwindow/HelpController.h"
#include "mainwindow/MainForm.h"
#include "mesh/ScanData.h"
#include "mainwindow/PanelRegistry.h"
#include "paths/ops/PathOpsService.h"
#include "render/BoardRenderer.h"
#include "shapes/ShapeCarvingOps.h"
#include "shapes/ShapeSurfaces.h"
#include "shapes/dialogs/ShapesDialogs.h"
#include "text/FontBrowserDialog.h"
#include "text/TextDialog.h"
#include "views/BoardWin.h"
#include "views/ConstraintDirectory.h"
#include "views/dialogs/BoardArrayEntry.h"
#include "web/SupportUploader.h"
#include "web/dialogs/DownloadManager.h"
#include "widgets/SplashStatus.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

void reportConversion(unsigned char percent)
{
    SplashStatus::updateCheckpoint(SplashConvertingPatterns, percent);
}

} // namespace

namespace AppServices {

void installModelServices()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The profile surface kinds, before any project is read.
    ShapeSurfaces::install();
    ShapeCarvingOps::install();
    // The picture plaque's edge profiles, as edge-profile surfaces.
    EdgeProfileMakerAdapter::install();
    BoardRenderer::install();
    ReliefLayerSlicer::install();
    ConstraintDirectory::install();
    Script::install();
    PocketRegionData::installLoader();
    VectorGroupData::install();
    SplineOutlineProvider::installSplineOutlines();
    PathOpsService::install();
    LibraryCollectionDB::setProgressReporter(reportConversion);
    // The dialogs a carving edit opens, from the libraries that own them.
    PocketBoardEntries::install();
    BoardArrayEntry::install();
    LibraryBoardEntry::install();
    GroupPatternRender::install();
    BoardDialogs::install();
    // The Laser page's dialogs, and the slicing settings of the board view's "Slice to Layers".
    LaserDialogProvider::install();
    LaserSliceDialog::installLauncher();
    // Import G-Code: the G-code import's analysis, dialog and board.
    GCodeImportDialogProvider::install();
    // File > New's picture page: the plaque board and the start of its relief.
    GeneratorDialogsProvider::install();
    // Board Setup > Tiling: the panel that divides a project over boards.
    TilingPanelHost::install();
    // Laser > Layers > "Layer Slicer": the wizard that lays the parts out on sheet boards.
    LayerSliceWizard::installLauncher();
    // The memory-card dialog's information about each program on a card,
    // and about each probe scan.
    EmulatorProgramInfo::install();
    ScanData::installReader();
    // Pictures become reliefs through the image wizard: the library's image
    // import and a picture dropped on a board view.
    ImageReliefAdapter::install();
    // The library browser's Store tab: search, thumbnails, downloads and
    // publishing a pattern.
    LibraryStoreAdapter::install();
    // The template picker's "Publish to Mallowyard…" and File > Share Project.
    PublishHookAdapter::install();
    // DXF Layout: the DXF start screen and the workspace window; Tracing
    // Image: the tracing-image dialog.
    DxfImportAdapter::install();
    TracingImageAdapter::install();
    // 3D Model and Download Scan: the model import and the probe-scan
    // reader; Slicer and CO2 Dragster: the 3-D start screen and wizard.
    ModelImportAdapter::install();
    SlicerImportAdapter::install();
    // Packed templates for the open command and templates opened as projects.
    TemplateCatalogAdapter::install();
    // The fence maker, the template gallery and the sign questionnaire.
    NewProjectAdapter::install();
    // Unpacked store projects open in the main window.
    DownloadManager::setProjectOpener([] { return static_cast<ProjectOpener*>(AppWindow::instance()); });
    // The memory-card dialog's firmware and "--fwcheck" through the download manager.
    FirmwareAdapters::install();
}

void installPanels()
{
    if (PanelRegistry::has(QLatin1String(SideDockController::TextDialogKey)))
        return;
    PanelRegistry::registerFactory(QLatin1String(SideDockController::TextDialogKey),
        [](MainForm& window, QWidget*) -> QObject* { return new TextDialog(&window); });
    TextDialog::setFontBrowser(&FontBrowserDialog::run);
    // The window's kept cut-out ("Cut Path") and tab ("Place Tabs") dialogs.
    ShapesDialogs::install();
    // Text along a figure, asked for from the carving panel, is the active
    // board view's Edit Text on that figure.
    BoardEditorLauncher::editText = [](Board*, Carving* carving) {
        EditorHost* host = EditorHost::instance();
        auto* editor = host ? dynamic_cast<BoardEditor*>(host->activeWin()) : nullptr;
        bool accepted = false;
        return editor && editor->editTextOf(carving, &accepted) && accepted;
    };
    // The "Gimbelot" dock tab and the AI credit bar above the dock tabs.
    // The panel learns what the window shows with each question and points
    // at the buttons its answers name.
    PanelRegistry::registerFactory(
        QLatin1String(SideDockController::AssistantPanelKey), [](MainForm& window, QWidget* parent) -> QObject* {
            auto* panel = new AssistantPanel(parent);
            const QPointer<MainForm> owner(&window);
            panel->contextProvider = [owner] {
                return owner ? owner->assistant().buildAssistantContext() : QVariantMap();
            };
            panel->highlighter = [owner](const QString& name) {
                if (owner)
                    owner->assistant().highlightAction(name);
            };
            QObject::connect(&window.assistant(), &AssistantController::assistantFocusAsked, panel,
                             &AssistantPanel::focusInput);
            return panel;
        });
    // Its Generate opens the AI dialog; its sign-in link the account dialog,
    // from the event loop once the click has returned; it asks its balance
    // again whenever the window asks.
    PanelRegistry::registerFactory(
        QLatin1String(SideDockController::AiCreditsBarKey), [](MainForm& window, QWidget* parent) -> QObject* {
            auto* bar = new AiCreditsBar(parent);
            QObject::connect(bar, &AiCreditsBar::generateClicked, &window.ai(), &AiController::aiGeneratePattern);
            QObject::connect(bar, &AiCreditsBar::signInClicked, &window.help(),
                &HelpController::helpManageAction_activated, Qt::QueuedConnection);
            QObject::connect(&window.ai(), &AiController::aiCreditsRefreshAsked, bar, &AiCreditsBar::refresh);
            return bar;
        });
    // The project groups panel, made hidden at start-up for the Libraries tab.
    ProjectGroupsAdapter::install();
    // The SVG library, the "Libraries" tab over the pattern, project and SVG
    // browsers, the "Mallowyard" tab, and the SVG readers of Import SVG.
    SvgLibraryAdapter::install();
    // The media catalogue, scanned at start-up; the account dialog asks it
    // which purchases are on this computer.
    MediaCatalogueObject::install();
    PanelRegistry::registerFactory(QStringLiteral("DesignTipsDialog"), [](MainForm& window, QWidget* parent) -> QObject* {
        BoardWin* view = window.activeWin();
        return new DesignTipsDialog(parent, view ? view->board() : nullptr);
    });
}

void installAccountServices()
{
    static SupportUploader uploader;
    CrashUploader::setInstance(&uploader);
    AccountManager::getInstance();
    // File > "Manage ..." and the status button's "Login".
    AccountDialogsAdapter::install();
    // The AI requests of the credit bar, "AI Layer Slicer" and the picture
    // carving.
    AiPatternAdapter::install();
}

} // namespace AppServices
