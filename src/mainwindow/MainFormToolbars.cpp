// The four tool bars: the value fields of the selected carvings along the
// top (built by the carving properties), the drawing and figure-editing
// tools on the left, and the layout, face and view switches.
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormBuilder.h"
#include "mainwindow/BoardSetupController.h"
#include "mainwindow/CarvingPropertiesController.h"
#include "mainwindow/ToolsController.h"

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

void MainForm::populateDrawingToolbar()
{
    QToolBar* bar = m_builder->form().drawingToolbar;
    bar->addAction(m_commands->action(QStringLiteral("#pointer")));
    bar->setIconSize(QSize(32, 32));
    bar->setStyleSheet(QStringLiteral("QMenu { font-size: 13pt; }"));

    m_textButton =
        new ComboToolButton(m_commands->actions({"Text Tool", "Text Along Path", "Remove Text Along Path"}), nullptr);
    m_textButton->disableDefaultActions(m_commands->action(QStringLiteral("Text Tool"))->icon());
    m_textButton->setPopupMode(QToolButton::DelayedPopup);
    connect(m_textButton, &QToolButton::clicked, m_tools.get(), &ToolsController::textToolClicked);
    bar->addWidget(m_textButton);

    auto defaultButton = [this, bar](std::initializer_list<const char*> names) {
        auto* button = new ComboToolButton(m_commands->actions(names), nullptr);
        button->enableDefaultActions();
        return std::make_pair(button, bar->addWidget(button));
    };
    m_rectangleButton = defaultButton({"Rectangle Tool", "Square Tool", "Rounded Rectangle Tool",
                                       "Scalloped Rectangle Tool"})
                            .first;
    m_circleButton = defaultButton({"Circle Tool", "Oval Tool", "Arc Tool"}).first;
    std::tie(m_polygonButton, m_polygonEntry) = defaultButton({"Polygon Tool", "Star Tool"});
    std::tie(m_profileButton, m_profileEntry) =
        defaultButton({"Cove Profile", "Classic Ogee Profile", "Roman Ogee Profile", "Cove and Bead Profile"});
    // Shown by their rules: the profile tools only for a profile editor.
    m_commands->adopt("#polygonEntry", m_polygonEntry);
    m_commands->adopt("#profileEntry", m_profileEntry);
    bar->addAction(m_commands->action(QStringLiteral("Round Corner Tool")));
    m_lineButton = defaultButton({"Line Segment Tool", "Connected Lines Tool", "Bezier Tool"}).first;
}

void MainForm::populateUtilityToolbar()
{
    QToolBar* bar = m_builder->form().utilityToolbar;
    bar->setIconSize(QSize(32, 32));
    bar->setStyleSheet(QStringLiteral("QMenu { font-size: 13pt; }"));
    const std::initializer_list<const char*> families[] = {
        {"Smart Bezier Tool", "Add Vertex", "Remove Vertex"},
        {"Change to Line", "Change to Spline", "Change to Arc"},
        {"Toggle Tangent", "Make Horizontal", "Make Vertical", "Make Equal"},
        {"Break Figure", "Trim Tool"},
        {"Union", "Subtract", "Intersect", "Exclude"},
    };
    for (const auto& family : families) {
        auto* button = new ComboToolButton(m_commands->actions(family), nullptr);
        button->enableDefaultActions();
        bar->addWidget(button);
        m_utilityButtons.append(button);
    }
    bar->addActions(m_commands->actions({"Offset Path", "Simplify Path", "Copy Array"}));
}

void MainForm::populateLayoutToolbar()
{
    QToolBar* bar = m_builder->form().layoutToolbar;
    bar->setIconSize(QSize(32, 32));
    bar->setStyleSheet(QStringLiteral("QMenu {font-size: 13pt;}"));

    // The layout commands' buttons are the carving properties'; the faces
    // are the view settings'.
    m_carvingProps->addLayoutButtons(bar);
    auto grouped = [this](std::initializer_list<const char*> names, bool exclusive,
                          void (ViewSettingsController::*slot)(QAction*)) {
        auto* group = new QActionGroup(this);
        group->setExclusive(exclusive);
        for (QAction* member : m_commands->actions(names))
            group->addAction(member);
        connect(group, &QActionGroup::triggered, m_viewSettings.get(), slot);
        m_commands->grouped(group);
        return new ComboToolButton(group, nullptr);
    };

    auto* position = new QToolButton;
    position->setDefaultAction(m_commands->action(QStringLiteral("Position Group")));
    bar->addWidget(position);

    QActionGroup* textureGroup = m_commands->group(CommandRegistry::Group::Texture);
    m_textureButton = new ComboToolButton(textureGroup, nullptr);
    m_textureButton->disableDefaultActions(QIcon());
    connect(textureGroup, &QActionGroup::triggered, this, [this] { m_viewSettings->updateBoardOptions(nullptr); });
    m_commands->grouped(textureGroup);
    bar->addWidget(m_textureButton);

    m_frontButton = grouped({"Front Face", "Front Face CW", "Front Face CCW"}, true,
                            &ViewSettingsController::frontFaceSelected);
    m_frontButton->enableDefaultActions();
    bar->addWidget(m_frontButton);
    m_rearButton = grouped({"Rear Face", "Rear Face CW", "Rear Face CCW", "Rear Face 180"}, true,
                           &ViewSettingsController::rearFaceSelected);
    m_rearButton->enableDefaultActions();
    bar->addWidget(m_rearButton);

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
