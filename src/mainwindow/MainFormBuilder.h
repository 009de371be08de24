// The window's own building: the form with its tool bars and the side
// dock's frame, their texts, the ribbon with its five pages and the
// quick-access bar. The window's constructor runs each step in its fixed
// order; the builder keeps what the steps made for the window's life. A step
// places the commands by key and the controllers' own parts.
#pragma once

#include "mainwindow/CommandRegistry.h"

#include <array>

class MainForm;
class QAction;
class QCheckBox;
class QComboBox;
class QDockWidget;
class QTabWidget;
class QToolBar;
class QVBoxLayout;
class QWidget;
class RibbonPage;

class MainFormBuilder {
public:
    // The widgets of the window form, built first and kept for the window's life.
    struct Form {
        QWidget* centralWidget = nullptr;
        QToolBar* inputToolbar = nullptr;
        QToolBar* standardToolbar = nullptr;
        QToolBar* drawingToolbar = nullptr;
        QToolBar* carvingToolbar = nullptr;
        QToolBar* viewToolbar = nullptr;
        QToolBar* layoutToolbar = nullptr;
        QToolBar* toolsToolbar = nullptr;
        QToolBar* utilityToolbar = nullptr;
        QToolBar* threeDToolbar = nullptr;
        QDockWidget* dockWidget = nullptr;
        QWidget* dockWidgetContents = nullptr;
        QVBoxLayout* verticalLayout = nullptr;
        QTabWidget* dockTabWidget = nullptr;
    };

    MainFormBuilder(MainForm& window, CommandRegistry& commands);

    // Every command of the catalogue made once, with its handler among the
    // window's controllers, its data and the keys given with the catalogue,
    // the merge and clip groups served by the carving properties, and the
    // context the rules read as the window answers it.
    void createActions(CommandRegistry::ContextOf contextOf, CommandRegistry::ActiveView active);

    // The central widget, the nine tool bars in their areas and the side
    // dock with its tab widget, named as the saved layout knows them, with
    // their texts.
    void buildForm();
    const Form& form() const { return m_form; }
    // The window form's texts: the title and the tool bars' "label" property.
    void retranslate();

    // The five ribbon pages in their order (Board Setup, Carving, Vectoring,
    // Importing, Laser), each filled by its builder, then by the groups the
    // higher layers register for it; the Board Setup page starts disabled,
    // the Laser page hidden, the Carving page current. Each page is known
    // by its index before its builder runs.
    void createRibbon();
    // A ribbon page by its index in that order, or null.
    RibbonPage* ribbonPage(int index) const;
    // The minimum width of a ribbon group whose bold title is that wide.
    static int groupMinimumWidth(int titleAdvance);

    // The Board Setup page: the board's own groups, the view groups, the
    // Tool Settings group with its reset-tool box and pointer size list, and
    // the Edit Bit command.
    void createBoardSetupControls(RibbonPage* page);
    // The Tool Settings group's controls (the board's own controls are
    // the board setup's, the view groups' the view settings'); null until
    // the page is built.
    struct SetupControls {
        QComboBox* pointer = nullptr;
    };
    const SetupControls& setupControls() const { return m_setup; }
    QCheckBox* resetToolBox() const { return m_resetToolBox; }

    // The quick-access bar: Save, the edit commands, Delete, the assistant
    // and the theme switch; the last two are its own actions.
    void createQuickAccessBar();
    QAction* assistantAction() const { return m_assistantAction; }
    QAction* themeAction() const { return m_themeAction; }

private:
    MainForm& m_window;
    CommandRegistry& m_commands;
    Form m_form;
    std::array<RibbonPage*, 5> m_pages{};
    QAction* m_assistantAction = nullptr;
    QAction* m_themeAction = nullptr;
    SetupControls m_setup;
    QCheckBox* m_resetToolBox = nullptr;
};
