// The program's one main window: the ribbon with its pages, the tool bars,
// the document tabs, the side dock with the carving list, libraries, store and
// assistant, and the status bar. It holds every command as one action, the
// current tool, and answers the lower layers' questions about the active
// board view, the status text and the render wait.
//
// Start-up: build the application object, call initCursors() and register the
// panel factories of the higher layers (PanelRegistry) first, then construct
// exactly one MainForm (true when the program was started without files to
// open) and show it. The constructor publishes the window in `mainForm` and
// MainWindowRef and installs the host objects it makes over its shell()
// (board host, editor host as the view host, carving host, library host,
// active view; the start screen's host goes to the start screen); the application
// entry makes its request handler (MainFormRequestHandler, over shell()) and
// hands that to the request queue.
#pragma once

#include "bits/QualityEnum.h"
#include "board/Board.h"
#include "geometry/Point2d.h"
#include "mainwindow/CarvingPropertiesController.h"
#include "mainwindow/CommandRegistry.h"
#include "mainwindow/MainFormShell.h"
#include "mainwindow/SideDockController.h"
#include "mainwindow/ViewSettingsController.h"
#include "platform/ribbon/RibbonMainWindow.h"
#include "views/BoardTool.h"
#include "views/BoardWin.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>

class BoardWin;
struct CarvingInfo;
class MainFormActiveView;
class MainFormBuilder;
class MainFormBoardHost;
class MainFormCarvingHost;
class MainFormEditorHost;
class LaserPageController;
class StatusController;
class HelpController;
class ToolsController;
class ViewSettingsController;
class WindowSettings;
class DocumentTabsController;
class CompileController;
class DocumentFilesController;
class AiController;
class AssistantController;
class CarvingPropertiesController;
class EditCommandsController;
class OperationsController;
class BoardSetupController;
class FontsController;
class ImportController;
class SculptingController;
class MainFormLibraryHost;
class MainFormStartWizardHost;
class QContextMenuEvent;
class QToolBar;
class RibbonPage;

class MainForm : public RibbonMainWindow {
    Q_OBJECT
public:
    // The numbered tools, named as the window's own (MainForm::PanTool).
    using Tool = BoardTool::Tool;
    using enum BoardTool::Tool;
    static constexpr int LastTool = BoardTool::LastTool;

    explicit MainForm(bool startedWithoutFiles);
    ~MainForm() override;

    // ---- Construction pieces ----
    void populateInputToolbar();
    void populateLayoutToolbar();
    void createCarvingControls(RibbonPage* page);
    void createVectoringControls(RibbonPage* page);
    void createImportingControls(RibbonPage* page);

    // ---- The catalogue ----
    // The registry of the window's commands: every action by its key, the
    // groups, the tables and the state rules with their occasions.
    CommandRegistry& commands() const { return *m_commands; }

    // ---- Window parts ----
    // The window's own building and what it made: the form, the ribbon
    // pages, the quick-access bar's own actions.
    MainFormBuilder& builder() const { return *m_builder; }
    // What the host objects ask of the window.
    MainFormShell& shell() const { return *m_shell; }

    // ---- State ----

    // ---- Active view and tools ----
    // The board view the window's commands act on, or null (the document
    // tabs' view in front).
    BoardWin* activeWin() const;
    // The one function that tells every concern of a new active view: the
    // document tab `page` (null when the last one closed) has come to the
    // front. Tools, document tabs, carving properties, Board Setup with the
    // Laser page's showing, and view settings follow the view here; the
    // commands' rules are evaluated for it.
    void windowActivated(QWidget* page);


    // ---- The board's and the views' host objects ----
    MainFormBoardHost& boardHost() const { return *m_boardHost; }
    MainFormEditorHost& editorHost() const { return *m_editorHost; }

    // ---- The controllers, one per concern ----
    StatusController& status() const { return *m_status; }
    HelpController& help() const { return *m_help; }
    FontsController& fonts() const { return *m_fonts; }
    ToolsController& tools() const { return *m_tools; }
    SideDockController& sideDock() const { return *m_sideDock; }
    ViewSettingsController& viewSettings() const { return *m_viewSettings; }
    DocumentTabsController& documentTabs() const { return *m_documentTabs; }
    DocumentFilesController& files() const { return *m_files; }
    LaserPageController& laserPage() const { return *m_laserPage; }
    SculptingController& sculpting() const { return *m_sculpting; }
    CompileController& compiling() const { return *m_compiling; }
    AiController& ai() const { return *m_ai; }
    ImportController& imports() const { return *m_imports; }
    AssistantController& assistant() const { return *m_assistant; }
    CarvingPropertiesController& carvingProperties() const { return *m_carvingProps; }
    EditCommandsController& editCommands() const { return *m_editCommands; }
    OperationsController& operations() const { return *m_operations; }
    BoardSetupController& boardSetup() const { return *m_boardSetup; }
    // What the window keeps between runs.
    WindowSettings& windowSettings() const { return *m_settings; }

    // ---- The selection's record ----
    // Applies one edit to the selection of the active board view; with
    // readControls it first fills the flagged values from the ribbon. Every
    // part sends through here (a test window records what is sent).
    virtual void sendCarvingInfo(CarvingInfo* info, bool readControls);
    // Every action's enabled and checked state from the active view.
    void updateActions();


    // ---- Opening a file ----
    // The one entry every opening of a file by path goes through (the shell's
    // openFile): the document files open it (a test window may stand in).
    // False when it could not be opened (the user was told why).
    virtual bool fileOpen(const QString& path, bool rememberFolder, bool asTemplate, double width, double height);
    // The start screen's host (its show-on-startup flag among it).
    MainFormStartWizardHost& startWizardHost() const { return *m_startHost; }


public slots:

    void updateComboButtons();
    // Enables and checks the actions for the state of that board view.
    void updateActions(BoardWin* view);

signals:
    void winChanged(BoardWin* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // ---- The window's life ----
    // The first show places the window where its settings say.
    void showEvent(QShowEvent* event) override;
    // Records the settings, then closes every board view, asking about each
    // modified board; a cancelled question keeps the window open.
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:


    bool toolBarToolTip(QToolBar* bar, QEvent* event);

    // Made first, so that every part made after it reaches the commands by
    // key (an empty catalogue until the builder's createActions builds it), and outlives
    // them.
    std::unique_ptr<CommandRegistry> m_commands;
    std::unique_ptr<MainFormBuilder> m_builder;
    std::unique_ptr<MainFormShell> m_shell;
    // The status line, made before the host objects that report to it.
    std::unique_ptr<StatusController> m_status;
    // The Help menu and the program's updates.
    std::unique_ptr<HelpController> m_help;
    // The font check of text patterns, which says a fetch on the status line.
    std::unique_ptr<FontsController> m_fonts;
    std::unique_ptr<MainFormBoardHost> m_boardHost;
    std::unique_ptr<MainFormEditorHost> m_editorHost;
    std::unique_ptr<MainFormStartWizardHost> m_startHost;
    std::unique_ptr<MainFormCarvingHost> m_carvingHost;
    std::unique_ptr<MainFormLibraryHost> m_libraryHost;
    std::unique_ptr<MainFormActiveView> m_activeView;
    // Made with the window form, before the others' first use of a panel;
    // declared first so that it goes after them.
    std::unique_ptr<SideDockController> m_sideDock;
    // The controllers, made before the ribbon in this order.
    std::unique_ptr<ToolsController> m_tools;
    std::unique_ptr<DocumentTabsController> m_documentTabs;
    std::unique_ptr<ViewSettingsController> m_viewSettings;
    std::unique_ptr<LaserPageController> m_laserPage;
    std::unique_ptr<CompileController> m_compiling;
    std::unique_ptr<AiController> m_ai;
    std::unique_ptr<ImportController> m_imports;
    std::unique_ptr<AssistantController> m_assistant;
    std::unique_ptr<DocumentFilesController> m_files;
    std::unique_ptr<CarvingPropertiesController> m_carvingProps;
    std::unique_ptr<EditCommandsController> m_editCommands;
    std::unique_ptr<OperationsController> m_operations;
    std::unique_ptr<BoardSetupController> m_boardSetup;
    std::unique_ptr<WindowSettings> m_settings;




    // What the carving properties ask of the window.
    CarvingPropertiesController::Peers makeCarvingPropertiesPeers();

    // ---- Sculpting program hand-off ----
protected:
    // The window shows no context menu of its own.
    void contextMenuEvent(QContextMenuEvent* event) override;
private:
    // Declared last, so that it goes before the other members and the base
    // window: the end of a job must not reach a window half taken apart.
    std::unique_ptr<SculptingController> m_sculpting;
};

// The one main window; null until its constructor publishes it.
extern MainForm* mainForm;
