// Building the main window in its fixed order, reading the saved settings,
// the initial action state, the status text and the input block during
// renders.
#include "mainwindow/MainForm.h"
#include "mainwindow/BoardSetupController.h"
#include "mainwindow/DocumentTabsController.h"
#include "mainwindow/HelpController.h"
#include "mainwindow/AiController.h"
#include "mainwindow/AssistantController.h"
#include "mainwindow/CarvingPropertiesController.h"
#include "mainwindow/EditCommandsController.h"
#include "mainwindow/OperationsController.h"
#include "mainwindow/FontsController.h"
#include "mainwindow/ImportController.h"
#include "mainwindow/CompileController.h"
#include "mainwindow/DocumentFilesController.h"
#include "mainwindow/providers/AiProviders.h"
#include "mainwindow/LaserPageController.h"
#include "mainwindow/SculptingController.h"
#include "mainwindow/StatusController.h"
#include "mainwindow/ToolsController.h"
#include "mainwindow/SideDockController.h"
#include "mainwindow/ViewSettingsController.h"
#include "mainwindow/WindowSettings.h"
#include "mainwindow/MainFormActiveView.h"
#include "mainwindow/MainFormBoardHost.h"
#include "mainwindow/MainFormBuilder.h"
#include "mainwindow/MainFormCarvingHost.h"
#include "mainwindow/MainFormEditorHost.h"
#include "mainwindow/MainFormLibraryHost.h"
#include "mainwindow/MainFormShellAdapter.h"
#include "mainwindow/MainFormStartWizardHost.h"
#include "mainwindow/providers/NewProjectProvider.h"

#include "core/Cache.h"
#include "core/CrashHooks.h"
#include "core/Log.h"
#include "core/MachineTargets.h"
#include "core/TykSettings.h"
#include "core/Undo.h"
#include "editor/CarvListWin.h"
#include "mainwindow/ActionIcons.h"
#include "mainwindow/LibrarySaveProvider.h"
#include "mainwindow/DocumentTabWidget.h"
#include "mainwindow/PanelRegistry.h"
#include "platform/ribbon/RibbonBar.h"
#include "views/BoardWin.h"
#include "widgets/Cursors.h"
#include "widgets/HbTheme.h"
#include "widgets/MainWindowRef.h"
#include "mainwindow/AccountDialogProvider.h"
#include "mainwindow/providers/GCodeImportProvider.h"
#include "mainwindow/providers/ImportProviders.h"
#include "mainwindow/providers/SvgImportProviders.h"
#include "mainwindow/OperationDialogs.h"
#include "widgets/StartWizard.h"
#include "widgets/ViewArea.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QDockWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QOpenGLWidget>
#include <QPixmap>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QFocusEvent>
#include <QVBoxLayout>

// Null until step 15 of the constructor and again from the start of the destructor, so code that
// runs while the window is being built or taken down finds no window here.
MainForm* mainForm = nullptr;

// The controllers call one another through small functions that capture the window and look up the
// other controller only when they run. That lets one made early name one made later, as long as
// nothing calls the function during construction. What is passed as a reference, such as *m_shell,
// must already exist. C++ makes members in the order the class declares them, not in the order of
// this list, so moving a declaration can break that.
MainForm::MainForm(bool startedWithoutFiles)
    : RibbonMainWindow(nullptr, Qt::Window)
    , m_commands(std::make_unique<CommandRegistry>(this))
    , m_shell(std::make_unique<MainFormShellAdapter>(*this))
    , m_status(std::make_unique<StatusController>(
          *m_shell, StatusController::Peers{[this]() -> ViewArea* {
              // The status part is made before the tabs, so a missing controller, tab widget or
              // current page each gives null, meaning no view area to report on.
              if (!m_documentTabs)
                  return nullptr;
              QWidget* page = m_documentTabs->tabWidget() ? m_documentTabs->tabWidget()->currentWidget() : nullptr;
              return page ? m_documentTabs->mainHostOf(page) : nullptr;
          }}))
    , m_help(std::make_unique<HelpController>(*m_shell, *m_status))
    , m_fonts(std::make_unique<FontsController>(*m_shell, *m_status))
    , m_boardHost(std::make_unique<MainFormBoardHost>(*m_shell, *this))
    , m_editorHost(std::make_unique<MainFormEditorHost>(*m_shell, *this, *m_boardHost))
    , m_startHost(std::make_unique<MainFormStartWizardHost>(
          *m_shell, MainFormStartWizardHost::FileCommands{[this] { m_files->fileNew(); }, [this] { m_files->fileOpen(); }}))
    , m_carvingHost(std::make_unique<MainFormCarvingHost>(*m_shell, *m_editorHost, *m_commands))
    , m_libraryHost(std::make_unique<MainFormLibraryHost>(
          *m_shell, *m_boardHost, *m_editorHost,
          MainFormLibraryHost::Sculpting{[this] { return m_sculpting->sculptingProgramFound(); },
                                         [this](const Pattern& pattern) {
                                             return m_sculpting->launchPatternFennimold(pattern);
                                         }}))
    , m_activeView(std::make_unique<MainFormActiveView>(*m_shell))
    , m_tools(std::make_unique<ToolsController>(
          *m_shell, *m_commands,
          ToolsController::Peers{[this](bool on) { m_viewSettings->setFullResPreview(on); }}))
    , m_documentTabs(std::make_unique<DocumentTabsController>(
          *m_shell,
          DocumentTabsController::Peers{[this](QWidget* page) { windowActivated(page); },
                                        [this](const Board* board) { m_carvingProps->setUnitLabels(board); },
                                        [this](BoardWin* view) { m_viewSettings->updateBoardOptions(view); },
                                        [this] { m_viewSettings->setBoardWinOptions(); },
                                        [this](const Board* board) { m_viewSettings->chooseBoardTexture(board); },
                                        [this](Undo* history) { m_editCommands->setUndoState(history); },
                                        [this] { m_files->fileSave(); },
                                        [this] { m_files->fileClose(); },
                                        [this](const OfflineTask* task) { m_status->untrackTask(task); }}))
    , m_viewSettings(std::make_unique<ViewSettingsController>(
          *m_shell, *m_commands,
          ViewSettingsController::Peers{
              [this](BoardWin* view) { return m_documentTabs->companionOf(view); },
              [this](const Board* board) { m_carvingProps->setUnitLabels(board); },
              [this] {
                  // The form is fetched at each call because the builder is made later, in the
                  // constructor body. There is no null test here, so the view settings must not
                  // ask for the themed parts before the form is built.
                  const MainFormBuilder::Form& f = m_builder->form();
                  return ViewSettingsController::ThemedParts{{f.standardToolbar, f.drawingToolbar, f.carvingToolbar,
                                                              f.viewToolbar, f.layoutToolbar, f.toolsToolbar,
                                                              f.utilityToolbar, f.threeDToolbar},
                                                             f.inputToolbar,
                                                             f.centralWidget,
                                                             f.dockTabWidget};
              },
              [this] { return m_sideDock->carvingListTabIcon(); },
              [this](Board* board) { return m_compiling->confirmFullResPreview(board); }}))
    , m_laserPage(std::make_unique<LaserPageController>(
          *m_shell, *m_commands,
          LaserPageController::Peers{[this](Board* board) { m_documentTabs->createWin(board, nullptr, true); },
                                     [this](QAction* chosen) { m_carvingProps->ditherSelected(chosen); }}))
    , m_compiling(std::make_unique<CompileController>(*m_shell,
                                                      [this] {
                                                          // The three controls are looked up afresh at each
                                                          // call, since their controllers are made in the
                                                          // constructor body after this one. A controller not
                                                          // yet made gives null for its controls.
                                                          return CompileController::OptionControls{
                                                              m_boardSetup ? m_boardSetup->machineBox() : nullptr,
                                                              m_carvingProps ? m_carvingProps->controls().cleaningPass : nullptr,
                                                              m_carvingProps ? m_carvingProps->controls().skipRasters : nullptr};
                                                      }))
    , m_ai(std::make_unique<AiController>(
          *m_shell, AiController::Peers{[this] { m_files->fileNew(); },
                                        [this](Board* board) { return m_documentTabs->winForBoard(board); },
                                        [this](BoardWin* view) { m_documentTabs->setActiveWin(view); },
                                        [this](AiLineArtImporter& importer, const QString& drawing,
                                               const QString& staging, QString* messages) {
                                            return importer.importLineArt(this, drawing, staging, messages);
                                        }}))
    , m_sculpting(std::make_unique<SculptingController>(*m_commands))
{
    // The controllers from here on are made in the body because their constructors take references
    // to other controllers. This one needs the document tabs and the compiler, both made in the
    // list above.
    m_files = std::make_unique<DocumentFilesController>(
        *m_shell, *m_documentTabs, *m_compiling,
        DocumentFilesController::Peers{
            [this](QWidget* page) { windowActivated(page); },
            [this]() -> QWidget* { return m_startHost->startWizard(); },
            [this](unsigned occasions) { m_commands->refresh(occasions); },
            [this] { m_viewSettings->showLithophaneTexture(); },
            [this] { m_settings->requestReset(); },
            [this]() -> ProjectOpener* { return m_startHost.get(); },
            [this](const QString& key) { return m_commands->action(key); }});
    // Made before the operations controller below, which takes a reference to it.
    m_carvingProps = std::make_unique<CarvingPropertiesController>(*m_shell, *m_commands, makeCarvingPropertiesPeers());
    m_editCommands = std::make_unique<EditCommandsController>(
        *m_shell, EditCommandsController::Peers{
                      [this](BoardWin* view, Board* board) {
                          m_boardSetup->showBoardSize(board);
                          m_boardSetup->setFinishControls(board);
                          // The tool bar's units and the skin's shading follow, as after Apply.
                          m_viewSettings->updateBoardOptions(view);
                      },
                      [this] { m_imports->importImage(true); },
                      [this](int tool) { m_tools->setTool(tool); },
                      [this] {
                          // This may be asked for more than once. The unique connection keeps
                          // hideTilt to one run per tool change, where plain connects would add a
                          // run each time. Qt honours that flag only for member function slots
                          // like this one, not for lambdas.
                          connect(m_tools.get(), &ToolsController::toolChanged, m_carvingProps.get(),
                                  &CarvingPropertiesController::hideTilt, Qt::UniqueConnection);
                      },
                      [this](bool showRemove) { m_carvingProps->editCutoutActionActivated(showRemove); },
                      [this] { m_status->clearStatus(); },
                      [this]() -> CommandRegistry& { return *m_commands; },
                      [this](BoardWin* view) { return m_commands->context(view); }});
    // Dereferences the carving properties and the edit commands, so both have to be made above
    // this line. Moving it up would dereference an empty pointer.
    m_operations = std::make_unique<OperationsController>(
        *m_shell, *m_carvingProps, *m_editCommands, *m_boardHost,
        OperationsController::Peers{[this](const char* key, bool on) { m_commands->markOption(key, on); }});
    // Takes the laser page by reference, while the ribbon pages are fetched by index on demand,
    // since the builder that holds them does not exist yet.
    m_boardSetup = std::make_unique<BoardSetupController>(
        *m_shell, *m_commands, *m_laserPage, *m_boardHost,
        BoardSetupController::Peers{[this](int index) { return m_builder->ribbonPage(index); },
                                    [this] { m_viewSettings->updateBoardOptions(nullptr); },
                                    [this] { return m_documentTabs->slaveWin(); },
                                    [this](Board* board) { m_carvingProps->updateCarvingBitButtons(board); },
                                    [this](Board* board, const QString& path, bool remember) {
                                        return m_files->saveBoard(board, path, remember);
                                    },
                                    [this](Board* board) { m_documentTabs->createWin(board, nullptr, true); }});
    m_imports = std::make_unique<ImportController>(
        *m_shell, *m_sculpting,
        ImportController::Peers{[this](Board* board, QImage* picture) { m_documentTabs->createWin(board, picture, true); },
                                [this] { return m_files->defaultMachineTargetForNewBoard(); },
                                [this] { m_files->hideStartScreen(); },
                                [this] { m_files->fileNew(); }});
    m_assistant = std::make_unique<AssistantController>(
        *m_shell, AssistantController::Peers{[this] { return m_tools->currentTool(); },
                                             [this] {
                                                 return m_sideDock->bringForward(
                                                     SideDockController::AssistantPanelKey);
                                             }});
    // 30. The separators' style sheet, set before any part is made: set on
    // a finished window, it restyles every widget the window holds again.
    setStyleSheet(QStringLiteral("QMainWindow::separator { background: transparent; width: 6px; height: 6px; "
                                 "border: none; }"));
    // 2. The window form.
    m_builder = std::make_unique<MainFormBuilder>(*this, *m_commands);
    // The form's widgets are handed to the side dock just below, and its tool bars and central
    // widget are used in the steps after that, so it has to be built first.
    m_builder->buildForm();
    const MainFormBuilder::Form& form = m_builder->form();
    m_sideDock = std::make_unique<SideDockController>(
        *m_shell, *m_commands,
        SideDockController::Parts{form.centralWidget, form.dockWidget, form.dockWidgetContents,
                                  form.verticalLayout, form.dockTabWidget},
        SideDockController::Peers{
            [this](const QString& key, QWidget* parent) { return PanelRegistry::create(key, *this, parent); },
            [this] { m_editCommands->editDelete(); },
            [this]() -> QWidget* { return m_documentTabs->tabWidget(); },
            [this](QWidget* list) {
                // Of the lists the side dock reports, only a carving list is connected to follow
                // the active view. For another kind the cast gives null and nothing is connected.
                if (auto* carvList = qobject_cast<CarvListWin*>(list))
                    connect(this, &MainForm::winChanged, carvList, &CarvListWin::setBoardWin);
            }});
    // The settings kept between runs, read once the parts they feed are made.
    m_settings = std::make_unique<WindowSettings>(
        *m_shell, WindowSettings::Parts{*m_viewSettings, *m_startHost, *m_boardSetup, *m_sideDock,
                                        [this] { return m_builder->resetToolBox(); }});
    // 3. (The machine targets are the shell's, made with it.)
    // 4. What the rules read of the window besides the view: the active
    // view's history, whether the sculpting program was found, and whether
    // the current tool is the trim tool.
    m_builder->createActions(
        [this](BoardWin* view) {
            // The view asked about need not be the active one, so two histories are passed. If the
            // rules are read for view B while view A is in front, history is B's and activeHistory
            // is A's. With a null view, the board and history are null too, but activeHistory can
            // still be set.
            CommandRegistry::Context context;
            context.view = view;
            context.board = view ? view->board() : nullptr;
            context.history = context.board ? context.board->undoHistory() : nullptr;
            BoardWin* active = activeWin();
            context.activeHistory = active && active->board() ? active->board()->undoHistory() : nullptr;
            context.sculptor = m_sculpting && m_sculpting->sculptingProgramFound();
            if (m_tools) {
                // The trim test compares action pointers. The check that current is not null
                // matters: if neither lookup found an action, two nulls would compare equal and
                // the window would count as trimming.
                const QAction* current = m_commands->toolAction(m_tools->currentTool());
                context.trimming = current && current == m_commands->action(QStringLiteral("Trim Tool"));
            }
            return context;
        },
        [this] { return activeWin(); });
    // Comes after createActions, which supplies both the actions and the function that reads the
    // context for their rules.
    m_commands->refreshStart();
    // 5.
    populateInputToolbar();
    m_tools->buildDrawingBar(m_builder->form().drawingToolbar);
    m_tools->buildUtilityBar(m_builder->form().utilityToolbar);
    populateLayoutToolbar();
    // 6.
    m_builder->createRibbon();
    m_files->createFileMenu(ribbonBar());
    m_builder->createQuickAccessBar();
    m_status->createStatusBar();
    // 7.
    ribbonBar()->setFrameThemeEnabled(true);
    // These five bars are hidden, not deleted: the themed parts given to the view settings still
    // include them. The drawing, layout, utility and input bars are left as they are.
    for (QToolBar* bar : {form.standardToolbar, form.carvingToolbar, form.viewToolbar, form.toolsToolbar,
                          form.threeDToolbar})
        bar->hide();

    // 9. The document area, and a hidden GL widget that makes the window's
    // top level GL-capable before the first board view arrives; 10. the
    // tabs' close button is made with them.
    auto* central = new QVBoxLayout(form.centralWidget);
    // The layout was constructed on the central widget, so it is already installed there and the
    // tabs fill the widget as it resizes.
    central->addWidget(m_documentTabs->createTabs(form.centralWidget));
    auto* gl = new QOpenGLWidget(form.centralWidget);
    gl->resize(1, 1);
    // Has to be set before show(), so that the widget goes through Qt's showing steps without
    // appearing on screen. Adding a first OpenGL widget to a window already on screen can make Qt
    // recreate the native window, which the user sees as a flicker.
    gl->setAttribute(Qt::WA_DontShowOnScreen);
    gl->show();
    gl->hide();

    // 11.
    m_commands->makePropertyMenus(this);

    // 12. Value fields select their text on focus; tool bars show the tips
    // of their buttons' default actions.
    m_carvingProps->watchValueFields();
    // The search goes through all levels of children but finds only the tool bars that exist now.
    // A bar made after this step needs its own installEventFilter call to get the tips from
    // eventFilter.
    for (QToolBar* bar : findChildren<QToolBar*>())
        bar->installEventFilter(this);

    // 13. Their factories connect their buttons to the window.
    m_sideDock->makePanel(SideDockController::CutOutDialogKey, this, QString(), QString());
    m_sideDock->makePanel(SideDockController::TabDialogKey, this, QString(), QString());
    m_sideDock->makePanel(SideDockController::CarvTiltDialogKey, this, QString(), QString());

    // 14.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, m_editCommands.get(),
                &EditCommandsController::updatePasteAction);

    // 15. From here on the rest of the program may reach the window.
    mainForm = this;
    // Each pointer registered in this step is withdrawn in the destructor, which checks first that
    // it is still this window's. A new registration here needs its counterpart there, or it would
    // point to a deleted object once the window is gone.
    MainWindowRef::set(this);
    BoardHost::setInstance(m_boardHost.get());
    ViewHost::setInstance(m_editorHost.get());
    CarvingHost::setInstance(m_carvingHost.get());
    LibraryHost::setInstance(m_libraryHost.get());
    // This provider is a shared static object, unlike the hosts around it, which the window owns.
    // Only its registration ends with the window.
    PatternLibraryProvider::setInstance(LibrarySaveProvider::shared());
    ActiveBoardView::setInstance(m_activeView.get());

    // 16.
    QActionGroup* toolGroup = m_commands->group(CommandRegistry::Group::Tool);
    // QActionGroup::triggered is sent when the user picks an action or trigger() is called, not
    // when code merely changes a check mark. Marking a tool as checked therefore does not come
    // back here as a new choice.
    connect(toolGroup, &QActionGroup::triggered, m_tools.get(), qOverload<QAction*>(&ToolsController::toolSelected));
    m_commands->grouped(toolGroup);
    // The tools outside the group become current the same way.
    for (int outside : {int(PatternTool), int(TiltTool), int(WarpTool), int(PatternAlongPathTool)}) {
        QAction* act = m_commands->toolAction(outside);
        // The action is captured by value because the loop variable changes with each pass. Naming
        // the window as context ends the connection when the window is destroyed.
        connect(act, &QAction::triggered, this, [this, act] { m_tools->toolSelected(act); });
        m_commands->handled(act);
    }
    m_tools->setTool(PointerTool);
    // No document is open at this point, so the window is told that there is no active page. It
    // runs after the hosts are registered and the first tool is set.
    windowActivated(nullptr);
    if (myArrowCursor)
        m_viewSettings->setMainCursors(this, myArrowCursor);
    m_sideDock->setProfileDockPreference(0);

    // 17.
    m_sideDock->buildSideDock();

    // 18. An empty value still counts as set.
    if (qEnvironmentVariableIsSet("HB_DUMP_TOOL_CATALOG")) {
        // The test above asks only whether the variable exists, so when it is set but empty the
        // dump is still requested, with an empty path.
        const QString path = QString::fromLocal8Bit(qgetenv("HB_DUMP_TOOL_CATALOG"));
        // A zero delay runs the dump on the next turn of the event loop. The constructor has
        // finished by then, so the catalogue is taken from a complete window and not from one
        // still missing the steps below.
        QTimer::singleShot(0, this, [this, path] { m_assistant->dumpToolCatalog(path); });
    }

    // 19. The AI credit bar above the dock tabs.
    QObject* credits =
        m_sideDock->makePanel(SideDockController::AiCreditsBarKey, form.dockWidgetContents, QString(), QString());
    // makePanel returns a plain QObject, so the cast decides whether there is a widget to place.
    // Index 0 puts the bar above what the layout already holds, and without a widget the layout
    // keeps its order.
    if (auto* bar = qobject_cast<QWidget*>(credits))
        form.verticalLayout->insertWidget(0, bar);
    form.verticalLayout->setContentsMargins(0, 0, 0, 0);
    form.verticalLayout->setSpacing(0);

    // 20.
    form.dockTabWidget->setCurrentIndex(2);

    // 21. The media catalogue; its factory starts its scans.
    m_sideDock->makePanel(SideDockController::MediaManagerKey, nullptr, QString(), QString());

    // 22.
    m_commands->assignShortcuts();
    // Runs late because the settings feed the view settings, start host, board setup and side
    // dock, and the dock's panels were built in step 17.
    m_settings->restoreSettings();

    // 23.
    if (startedWithoutFiles && m_startHost->showOnStartup())
        m_startHost->makeStartScreen();

    // 24.
    {
        // The extra braces end the settings object right after the write. The stored value is the
        // process's current directory, which need not be the program's own folder. On Windows,
        // C:/Apps/Wood is stored with backslashes.
        TykSettings settings;
        settings.setValue(QStringLiteral("plankwisepath"), QDir::toNativeSeparators(QDir::current().absolutePath()));
    }

    // 25.
    m_sculpting->findPatternFennimold();

    // 26.
    m_sideDock->makePanel(SideDockController::TextDialogKey, this, QString(), QString());

    // 27. (The Flatten box is hidden from the start by its rule.)

    // 28.
    m_files->showRecentFiles();

    // 29.
    installCrashHandlers();
    // Qt's messages go to this handler from here on, while those sent during the earlier steps
    // went to whichever handler was in place before. The handler belongs to the whole process and
    // the destructor leaves it installed.
    qInstallMessageHandler(qtMessageHandler);

    // 30. The style sheet went on first (above).

    // 31.
    if (auto* list =
            qobject_cast<CarvListWin*>(m_sideDock->panel(QLatin1String(SideDockController::CarvListWinKey))))
        connect(list, &CarvListWin::editOperation, m_operations.get(), &OperationsController::editOperation);
}

// Three stages follow one another: this body, then the members in reverse order of declaration,
// then the base classes, where the remaining child widgets are deleted. Those children can still
// send signals after the controllers are gone, so the links that matter are cut here.
MainForm::~MainForm()
{
    // Nothing may reach the window through the process-wide pointers while
    // its parts are taken down.
    if (mainForm == this)
        mainForm = nullptr;
    // Each registration is cleared only if it still names this window or its part, so one that
    // something else has since replaced is left alone.
    if (MainWindowRef::widget() == this)
        MainWindowRef::set(nullptr);
    // The theme callback is dropped without such a test, whoever set it, so a later theme change
    // calls nothing.
    HbTheme::setOnApply({});
    if (BoardHost::instance() == m_boardHost.get())
        BoardHost::setInstance(nullptr);
    if (ViewHost::instance() == m_editorHost.get())
        ViewHost::setInstance(nullptr);
    if (CarvingHost::instance() == m_carvingHost.get())
        CarvingHost::setInstance(nullptr);
    if (LibraryHost::instance() == m_libraryHost.get())
        LibraryHost::setInstance(nullptr);
    if (PatternLibraryProvider::instance() == LibrarySaveProvider::shared())
        PatternLibraryProvider::setInstance(nullptr);
    if (ActiveBoardView::instance() == m_activeView.get())
        ActiveBoardView::setInstance(nullptr);
    // Panels made without a parent that never became dock tabs. The others
    // and the board views go with the window's children, after this body:
    // what they send on the way (a history's last state change) must not
    // call a window that is already gone.
    for (QObject* made : std::as_const(m_sideDock->panels())) {
        // Null entries are skipped. A panel without a parent has no one else to delete it, so it
        // is deleted here. A panel with a parent is left to that parent, since deleting it here as
        // well is not needed, and only its connections to the window are cut.
        if (made && !made->parent())
            delete made;
        else if (made)
            QObject::disconnect(made, nullptr, this, nullptr);
    }
    // The search covers all levels, so views inside the document tabs are found too. Qt would drop
    // these connections by itself only in the QObject destructor, which runs after the child
    // widgets are deleted and so too late for a history's last signal.
    for (BoardWin* view : findChildren<BoardWin*>()) {
        if (view->undoHistory)
            QObject::disconnect(view->undoHistory, nullptr, this, nullptr);
    }
}

// Passes everything on to the document files controller and returns its answer, so it can be
// called only once the constructor has made that controller.
bool MainForm::fileOpen(const QString& path, bool rememberFolder, bool asTemplate, double width, double height)
{
    return m_files->fileOpen(path, rememberFolder, asTemplate, width, height);
}

// Sees the events of the tool bars that step 12 registered. It takes over only their tool tip
// requests and leaves everything else to the base class.
bool MainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // Qt offers a tool tip request to the widget under the pointer first and then to its
        // parents, so the bar gets those its buttons left unanswered. Returning true stops the
        // event here, while false lets the bar handle it as usual.
        if (qobject_cast<QToolBar*>(watched))
            return toolBarToolTip(static_cast<QToolBar*>(watched), event);
    }
    return RibbonMainWindow::eventFilter(watched, event);
}

bool MainForm::toolBarToolTip(QToolBar* bar, QEvent* event)
{
    // A button without a tip of its own shows its default action's tip.
    auto* help = static_cast<QHelpEvent*>(event);
    // The event's position is in the bar's own coordinates, which childAt expects. Over a gap
    // between buttons there is no child, and the request goes back to normal handling.
    QWidget* under = bar->childAt(help->pos());
    if (!under)
        return false;
    QString tip = under->toolTip();
    // The widget's own tip wins. A button with an empty tip whose default action says "Save" shows
    // "Save", but if the button itself says "Store", that is shown. A widget that is not a tool
    // button, or has no default action, keeps its empty tip.
    if (auto* button = qobject_cast<QToolButton*>(under); tip.isEmpty() && button && button->defaultAction())
        tip = button->defaultAction()->toolTip();
    if (tip.isEmpty())
        return false;
    // Showing the tip needs screen coordinates, unlike the lookup above, hence globalPos here and
    // pos there.
    QToolTip::showText(help->globalPos(), tip, bar);
    return true;
}

// The empty body is deliberate in effect: the event counts as handled, so the stock QMainWindow
// menu for switching docks and tool bars on and off does not open. Calling the base class here
// would bring it back.
void MainForm::contextMenuEvent(QContextMenuEvent*) {}
