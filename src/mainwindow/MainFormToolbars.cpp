// The tool bars the window fills: the value fields of the selected carvings
// along the top (built by the carving properties) and the layout, face and
// view switches. The drawing and figure-editing tools on the left are the
// tools controller's.
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormBuilder.h"
#include "mainwindow/BoardSetupController.h"
#include "mainwindow/CarvingPropertiesController.h"

#include "mainwindow/ActionIcons.h"
#include "mainwindow/ComboToolButton.h"
#include "widgets/HbTheme.h"

#include <QAction>
#include <QActionGroup>
#include <QTabWidget>
#include <QToolBar>

void MainForm::populateInputToolbar()
{
    HbTheme::setOnApply([this] { m_viewSettings->applyTheme(); });
    m_carvingProps->buildInputBar(m_builder->form().inputToolbar);
}

void MainForm::populateLayoutToolbar()
{
    QToolBar* bar = m_builder->form().layoutToolbar;
    bar->setIconSize(QSize(32, 32));
    bar->setStyleSheet(QStringLiteral("QMenu {font-size: 13pt;}"));

    // The layout commands' buttons are the carving properties'; the faces
    // are the view settings'.
    m_carvingProps->addLayoutButtons(bar);
    auto* position = new QToolButton;
    position->setDefaultAction(m_commands->action(QStringLiteral("Position Group")));
    bar->addWidget(position);

    m_viewSettings->addFaceButtons(bar);

    QAction* spin = m_commands->action(QStringLiteral("Work Rotated 90°"));
    connect(spin, &QAction::triggered, m_boardSetup.get(), &BoardSetupController::boardViewSpinToggled);
    m_commands->handled(spin);
    bar->addAction(spin);
    QAction* square = m_commands->action(QStringLiteral("Square Board"));
    connect(square, &QAction::triggered, m_viewSettings.get(), &ViewSettingsController::squareBoard);
    m_commands->handled(square);
    bar->addAction(square);
    for (QAction* toggle : m_commands->actions({"Toggle Snap to Edge", "Toggle Snap to Grid", "Toggle Grid",
                                       "Toggle Construction Lines", "Toggle Constraint Labels",
                                       "Toggle Control Points", "Toggle Non-Endpoints"})) {
        connect(toggle, &QAction::triggered, this, [this] { m_viewSettings->updateBoardOptions(nullptr); });
        m_commands->handled(toggle);
        bar->addAction(toggle);
    }
    QAction* hide = m_commands->action(QStringLiteral("Hide Carving"));
    connect(hide, &QAction::triggered, m_carvingProps.get(), &CarvingPropertiesController::carvingHideToggled);
    m_commands->handled(hide);
    bar->addAction(hide);
    bar->addAction(m_commands->action(QStringLiteral("Preview Full Res")));
}
