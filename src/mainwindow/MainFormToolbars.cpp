// The four tool bars: the value fields of the selected carvings along the
// top, the drawing and figure-editing tools on the left, and the layout,
// face and view switches.
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormBuilder.h"
#include "mainwindow/BoardSetupController.h"
#include "mainwindow/CarvingPropertiesController.h"
#include "mainwindow/ToolsController.h"

#include "mainwindow/ActionIcons.h"
#include "mainwindow/ComboToolButton.h"
#include "widgets/FractionEdit.h"
#include "widgets/HbTheme.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>

#include <type_traits>

namespace {

QLabel* label(const QString& text, QWidget* parent)
{
    auto* made = new QLabel(text, parent);
    made->setWordWrap(false);
    return made;
}

// The input bar's labels that the selection relabels and hides.
QLabel* named(QLabel* label, const char* name)
{
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

QList<QAction*> MainForm::actionList(std::initializer_list<const char*> names) const
{
    QList<QAction*> list;
    for (const char* name : names)
        list.append(m_commands->action(QString::fromUtf8(name)));
    return list;
}

void MainForm::populateInputToolbar()
{
    HbTheme::setOnApply([this] { m_viewSettings->applyTheme(); });
    QToolBar* bar = m_builder->form().inputToolbar;
    bar->setStyleSheet(QStringLiteral("QToolBar { spacing: 5px; }QMenu {font-size: 13;}"));
    bar->setIconSize(QSize(32, 32));
    bar->setMinimumHeight(32);

    auto field = [bar](const QString& tip, int minWidth, int maxWidth) {
        auto* edit = new FractionEdit(bar);
        edit->setToolTip(tip);
        edit->setMinimumWidth(minWidth);
        edit->setMaximumSize(maxWidth, 30);
        return edit;
    };
    bar->addWidget(named(label(tr("Depth"), bar), "depthLabel"));
    m_depthEdit = field(tr("Set Carving Depth"), 40, 50);
    connect(m_depthEdit, &QLineEdit::returnPressed, m_carvingProps.get(), &CarvingPropertiesController::carvingDepthChanged);
    bar->addWidget(m_depthEdit);
    m_unitLabels[0] = label(tr("in"), bar);
    bar->addWidget(m_unitLabels[0]);
    bar->addWidget(label(QStringLiteral("   "), nullptr));

    m_piercedBox = new QCheckBox(tr("Pierced"), bar);
    m_piercedBox->setToolTip(tr("Pierce Through Board"));
    m_piercedBox->setTristate(true);
    connect(m_piercedBox, &QCheckBox::clicked, m_carvingProps.get(), &CarvingPropertiesController::piercedChanged);
    m_piercedBoxAction = bar->addWidget(m_piercedBox);
    m_piercedBox->addAction(m_piercedBoxAction);
    m_commands->adopt("#piercedBox", m_piercedBoxAction);
    m_flattenBox = new QCheckBox(tr("Flatten"), bar);
    m_flattenBox->setToolTip(tr("Flatten Region on Rotary/4th Axis Board"));
    m_flattenBox->setTristate(true);
    connect(m_flattenBox, &QCheckBox::clicked, m_carvingProps.get(), &CarvingPropertiesController::flattenChanged);
    m_flattenBoxAction = bar->addWidget(m_flattenBox);
    m_flattenBox->addAction(m_flattenBoxAction);
    // Hidden from the start; shown for turned boards.
    m_commands->adopt("#flattenBox", m_flattenBoxAction);
    bar->addAction(m_commands->action(QStringLiteral("Look At")));
    bar->addSeparator();

    bar->addWidget(named(label(tr("Height"), bar), "riseLabel"));
    m_riseEdit = field(tr("Set Carving Height"), 40, 50);
    connect(m_riseEdit, &QLineEdit::returnPressed, m_carvingProps.get(), &CarvingPropertiesController::carvingRiseChanged);
    bar->addWidget(m_riseEdit);
    bar->addSeparator();

    bar->addWidget(named(label(tr("Length"), bar), "lengthLabel"));
    m_lengthEdit = field(tr("Set Carving Length"), 48, 66);
    connect(m_lengthEdit, &QLineEdit::returnPressed, m_carvingProps.get(), &CarvingPropertiesController::carvingLengthChanged);
    bar->addWidget(m_lengthEdit);
    m_unitLabels[1] = label(tr("in"), bar);
    bar->addWidget(m_unitLabels[1]);
    bar->addSeparator();

    // The bar shows its widgets through their actions: the angle's are the
    // registry's, hidden for the trim tool.
    m_commands->adopt("#angleLabel", bar->addWidget(named(label(tr("Angle"), bar), "angleLabel")));
    m_angleEdit = field(tr("Set Carving Angle"), 48, 66);
    connect(m_angleEdit, &QLineEdit::returnPressed, m_carvingProps.get(), &CarvingPropertiesController::carvingAngleChanged);
    m_commands->adopt("#angleField", bar->addWidget(m_angleEdit));
    bar->addSeparator();

    bar->addWidget(named(label(tr("Size"), bar), "sizeLabel"));
    m_widthEdit = field(tr("Set Carving Width"), 48, 66);
    connect(m_widthEdit, &QLineEdit::returnPressed, m_carvingProps.get(), &CarvingPropertiesController::carvingWidthChanged);
    bar->addWidget(m_widthEdit);
    m_aspectLock = new QPushButton(bar);
    m_aspectLock->setFixedSize(22, 22);
    QIcon lock;
    lock.addPixmap(ActionIcons::icon(QStringLiteral(":/Lock Aspect Ratio")).pixmap(22, 22), QIcon::Normal, QIcon::On);
    lock.addPixmap(ActionIcons::icon(QStringLiteral(":/Unlock Aspect Ratio")).pixmap(22, 22), QIcon::Normal,
                   QIcon::Off);
    m_aspectLock->setIcon(lock);
    m_aspectLock->setCheckable(true);
    m_aspectLock->setChecked(true);
    bar->addWidget(m_aspectLock);
    m_heightEdit = field(tr("Set Carving Height"), 48, 66);
    connect(m_heightEdit, &QLineEdit::returnPressed, m_carvingProps.get(), &CarvingPropertiesController::carvingHeightChanged);
    bar->addWidget(m_heightEdit);
    m_unitLabels[2] = label(tr("in"), bar);
    bar->addWidget(m_unitLabels[2]);

    QLineEdit* const fields[] = {m_depthEdit, m_lengthEdit, m_riseEdit, m_angleEdit, m_widthEdit, m_heightEdit};
    std::copy(std::begin(fields), std::end(fields), std::begin(m_valueFields));
}

void MainForm::populateDrawingToolbar()
{
    QToolBar* bar = m_builder->form().drawingToolbar;
    bar->addAction(m_commands->action(QStringLiteral("#pointer")));
    bar->setIconSize(QSize(32, 32));
    bar->setStyleSheet(QStringLiteral("QMenu { font-size: 13pt; }"));

    m_textButton = new ComboToolButton(actionList({"Text Tool", "Text Along Path", "Remove Text Along Path"}), nullptr);
    m_textButton->disableDefaultActions(m_commands->action(QStringLiteral("Text Tool"))->icon());
    m_textButton->setPopupMode(QToolButton::DelayedPopup);
    connect(m_textButton, &QToolButton::clicked, m_tools.get(), &ToolsController::textToolClicked);
    bar->addWidget(m_textButton);

    auto defaultButton = [this, bar](std::initializer_list<const char*> names) {
        auto* button = new ComboToolButton(actionList(names), nullptr);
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
        auto* button = new ComboToolButton(actionList(family), nullptr);
        button->enableDefaultActions();
        bar->addWidget(button);
        m_utilityButtons.append(button);
    }
    bar->addActions(actionList({"Offset Path", "Simplify Path", "Copy Array"}));
}

void MainForm::populateLayoutToolbar()
{
    QToolBar* bar = m_builder->form().layoutToolbar;
    bar->setIconSize(QSize(32, 32));
    bar->setStyleSheet(QStringLiteral("QMenu {font-size: 13pt;}"));

    // The layout commands are the carving properties'; the faces are the view settings'.
    auto grouped = [this](std::initializer_list<const char*> names, bool exclusive, auto slot) {
        auto* group = new QActionGroup(this);
        group->setExclusive(exclusive);
        for (QAction* member : actionList(names))
            group->addAction(member);
        if constexpr (std::is_same_v<decltype(slot), void (ViewSettingsController::*)(QAction*)>)
            connect(group, &QActionGroup::triggered, m_viewSettings.get(), slot);
        else
            connect(group, &QActionGroup::triggered, m_carvingProps.get(), slot);
        m_commands->grouped(group);
        return new ComboToolButton(group, nullptr);
    };

    m_centerButton = grouped({"Center Vertically", "Center Horizontally", "Center Both", "Center Group Vertically",
                              "Center Group Horizontally", "Center Group Both"},
                             false, &CarvingPropertiesController::center);
    m_centerButton->disableDefaultActions(ActionIcons::icon(QStringLiteral(":/Lock Center Both")));
    m_centerButton->setProperty("hbFixedTip", true);
    m_centerButton->setToolTip(tr("Center"));
    bar->addWidget(m_centerButton);

    m_mirrorButton = grouped({"Mirror Vertically", "Mirror Horizontally", "Mirror Diagonally", "Mirror All",
                              "Mirror Across Line"},
                             false, &CarvingPropertiesController::mirror);
    m_mirrorButton->disableDefaultActions(ActionIcons::icon(QStringLiteral(":/Mirror All")));
    m_mirrorButton->setProperty("hbFixedTip", true);
    m_mirrorButton->setToolTip(tr("Mirror"));
    bar->addWidget(m_mirrorButton);

    m_flipButton = grouped({"Flip Vertically", "Flip Horizontally", "Rotate 90° CW", "Rotate 90° CCW", "Rotate 180°"},
                           true, &CarvingPropertiesController::flipRotate);
    m_flipButton->enableDefaultActions();
    bar->addWidget(m_flipButton);

    m_alignButton = grouped({"Align Center Vertically", "Align Center Horizontally", "Align Bottom", "Align Top",
                             "Align Right", "Align Left"},
                            true, &CarvingPropertiesController::align);
    m_alignButton->disableDefaultActions(ActionIcons::icon(QStringLiteral(":/Align Center Vertically")));
    bar->addWidget(m_alignButton);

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
    for (QAction* toggle : actionList({"Toggle Snap to Edge", "Toggle Snap to Grid", "Toggle Grid",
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


void MainForm::setUnitLabels(const Board* board)
{
    const QString unit = board->measureSystem == Board::Inches ? tr("in") : tr("cm");
    for (QLabel* label : m_unitLabels) {
        if (label)
            label->setText(unit);
    }
}
