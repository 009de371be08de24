// The Board Setup page, a step of the window's builder: the board's own
// groups (BoardSetupController), the view groups of the view settings, the
// tool settings and the Edit Bit command.
#include "mainwindow/MainFormBuilder.h"

#include "mainwindow/CommandRegistry.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/WindowSettings.h"

#include "core/TykSettings.h"
#include "mainwindow/BoardSetupController.h"
#include "mainwindow/ComboToolButton.h"
#include "mainwindow/DocumentFilesController.h"
#include "mainwindow/ViewSettingsController.h"
#include "platform/ribbon/RibbonGroup.h"
#include "platform/ribbon/RibbonPage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

// Adds the groups in the order they stand on the page: the board's own, the view groups, Tool
// Settings and Edit Bit. Moving a call moves its group.
void MainFormBuilder::createBoardSetupControls(RibbonPage* page)
{
    MainForm& w = m_window;
    w.boardSetup().createBoardSetupControls(page);
    // The finish group's wood textures are view settings of the board.
    const BoardSetupController::SetupControls& board = w.boardSetup().controls();
    // The surface and core buttons are made by the call above, so these connections cannot come
    // before it.
    QObject::connect(board.surface, &QToolButton::triggered, &w.viewSettings(),
                     &ViewSettingsController::surfaceTextureChanged);
    QObject::connect(board.core, &QToolButton::triggered, &w.viewSettings(),
                     &ViewSettingsController::coreTextureChanged);

    // A reference, not a copy: the pointer box stored through it below stays reachable from the
    // builder's member after this function returns.
    SetupControls& c = m_setup;

    // Lighting, Grid Settings, Render Settings and Perspective.
    w.viewSettings().addViewGroups(page);

    RibbonGroup* tools = page->addGroup(MainForm::tr("Tool Settings"));
    {
        // The column is the parent of the widgets in this group, so they are deleted together with
        // it.
        auto* column = new QWidget(tools);
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(5, 2, 5, 0);
        layout->setAlignment(Qt::AlignCenter);
        m_resetToolBox = new QCheckBox(MainForm::tr("Reset Tool After Use"), column);
        m_resetToolBox->setToolTip(MainForm::tr("Reset tool after use"));
        m_resetToolBox->setIconSize(QSize(40, 40));
        // Set before the toggled connection is made, so showing the saved choice does not write it
        // back to the settings.
        m_resetToolBox->setChecked(w.windowSettings().resetToolAfterUse());
        layout->addWidget(m_resetToolBox);
        auto* restore = new QPushButton(MainForm::tr("Restore Toolbars"), column);
        restore->setToolTip(MainForm::tr("Restore all toolbars to default locations"));
        layout->addWidget(restore);
        auto* pointerRow = new QHBoxLayout;
        pointerRow->setSpacing(4);
        auto* pointerLabel = new QLabel(MainForm::tr("Pointer"), column);
        pointerLabel->setToolTip(MainForm::tr("Size of the mouse pointers and the grab handles"));
        c.pointer = new QComboBox(column);
        c.pointer->setObjectName(QStringLiteral("cursorSizeComboBox"));
        c.pointer->setToolTip(pointerLabel->toolTip());
        // Each entry carries its scale as item data. The saved setting is matched against that
        // number and not against the label, which is translated.
        const std::pair<const char*, int> sizes[] = {{"Normal", 100}, {"Large", 150}, {"Larger", 200}, {"Largest", 300}};
        for (const auto& [name, scale] : sizes)
            c.pointer->addItem(MainForm::tr(name), scale);
        // Without a saved value the scale is 100, which selects Normal.
        const int saved = TykSettings().value(QStringLiteral("/state/view/cursorScale"), 100).toInt();
        // A saved 200 is found at index 2 and selects Larger. A scale that is not in the list,
        // such as 125, gives -1 from findData, which is raised to 0 and so shows Normal instead of
        // leaving the box blank.
        c.pointer->setCurrentIndex(std::max(0, c.pointer->findData(saved)));
        pointerRow->addWidget(pointerLabel);
        pointerRow->addWidget(c.pointer);
        layout->addLayout(pointerRow);
        tools->addWidget(column, true);
        // The reset-tool box also follows the saved choice set without a click.
        QObject::connect(m_resetToolBox, &QCheckBox::toggled, &w,
                         [&w](bool on) { w.windowSettings().setResetToolAfterUse(on); });
        QObject::connect(restore, &QPushButton::clicked, &w.files(), &DocumentFilesController::confirmReset);
        // Connected only after the items are added and the saved one is selected. Adding the first
        // item to an empty box and selecting another both change the index, and would otherwise
        // call the slot while the page is still being built.
        QObject::connect(c.pointer, &QComboBox::currentIndexChanged, &w.viewSettings(),
                         &ViewSettingsController::cursorSizeChanged);
    }

    RibbonGroup* bit = page->addGroup(MainForm::tr("Edit Bit"));
    // Takes the action from the command registry instead of making one, so the button stands for
    // the same command as elsewhere in the window.
    bit->addAction(m_commands.action(QStringLiteral("Edit Bit")), true);
}
