// The ribbon's Carving, Vectoring and Importing pages: tool buttons over the
// catalogue's actions, the choice buttons of feather, draft, bit optimisation
// and sweep, and the boxes other parts of the window fill later.
#include "mainwindow/MainForm.h"
#include "mainwindow/BoardSetupController.h"
#include "mainwindow/CarvingPropertiesController.h"

#include "mainwindow/ActionIcons.h"
#include "mainwindow/ComboToolButton.h"
#include "platform/ribbon/RibbonButton.h"
#include "platform/ribbon/RibbonGroup.h"
#include "platform/ribbon/RibbonPage.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QToolButton>

namespace {

constexpr QSize largeIcon(40, 40);

// One ribbon group: its layout lives in a plain container the group holds.
struct GroupBuilder {
    GroupBuilder(RibbonPage* page, const QString& title, bool row = false)
    {
        group = page->addGroup(title);
        holder = new QWidget(group);
        if (row) {
            box = new QHBoxLayout(holder);
            box->setContentsMargins(5, 2, 5, 0);
            box->setSpacing(10);
        } else {
            grid = new QGridLayout(holder);
            grid->setContentsMargins(5, 2, 5, 0);
            grid->setSpacing(0);
            grid->setHorizontalSpacing(10);
        }
    }
    ~GroupBuilder() { group->addWidget(holder); }

    QToolButton* button(QAction* action, int row, int column, int rowSpan = 1, int columnSpan = 1,
                        Qt::Alignment align = {}, bool large = true)
    {
        auto* b = new RibbonButton(holder);
        if (large)
            b->setIconSize(largeIcon);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setDefaultAction(action);
        place(b, row, column, rowSpan, columnSpan, align);
        return b;
    }
    void place(QWidget* w, int row, int column, int rowSpan = 1, int columnSpan = 1, Qt::Alignment align = {})
    {
        if (grid)
            grid->addWidget(w, row, column, rowSpan, columnSpan, align);
        else
            box->addWidget(w, 0, Qt::AlignCenter);
    }

    RibbonGroup* group = nullptr;
    QWidget* holder = nullptr;
    QGridLayout* grid = nullptr;
    QHBoxLayout* box = nullptr;
};

} // namespace

void MainForm::createCarvingBitGroup(RibbonPage* page)
{
    GroupBuilder g(page, tr("Carving Bits"));
    g.button(m_commands->action(QStringLiteral("Global Carving Bit")), 0, 0, 2, 1);

    m_cleaningPassBox = new QCheckBox(tr("Cleaning\npass"), g.holder);
    m_cleaningPassBox->setObjectName(QStringLiteral("cleaningPassBox"));
    m_cleaningPassBox->setToolTip(tr("Use cleaning pass for rasters"));
    g.place(m_cleaningPassBox, 0, 1, 2, 1, Qt::AlignVCenter);
    connect(m_cleaningPassBox, &QCheckBox::clicked, m_boardSetup.get(), &BoardSetupController::cleaningPassChanged);

    auto small = [this, &g](const char* name, const char* objectName, int row) {
        auto* button = new QToolButton(g.holder);
        button->setObjectName(QLatin1String(objectName));
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(24, 24));
        button->setDefaultAction(m_commands->action(QString::fromUtf8(name)));
        button->hide();
        g.place(button, row, 2, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
        return button;
    };
    m_roughingBitButton = small("Roughing", "roughingBitButton", 0);
    m_individualBitButton = small("Individual", "individualBitButton", 1);
}

void MainForm::createCarvingControls(RibbonPage* page)
{
    createCarvingBitGroup(page);
    {
        GroupBuilder g(page, tr("Carve Tools"));
        g.button(m_commands->action(QStringLiteral("Carve Region")), 0, 0);
        g.button(m_commands->action(QStringLiteral("Select Surface")), 0, 1);
        g.button(m_commands->action(QStringLiteral("Carving Cutout")), 0, 2);
    }
    {
        GroupBuilder g(page, tr("Invert"));
        g.button(m_commands->action(QStringLiteral("Invert Pattern")), 0, 0);
    }
    {
        GroupBuilder g(page, tr("Tabs"));
        g.button(m_commands->action(QStringLiteral("Place Tabs")), 0, 0);
    }
    {
        GroupBuilder g(page, tr("Optimization"));
        // A choice button over a new exclusive group of its actions; its face
        // shows the checked choice over the name of what it chooses.
        auto choice = [this, &g](const QString& label, std::initializer_list<const char*> names, int column) {
            auto* group = new QActionGroup(this);
            group->setExclusive(true);
            for (const char* name : names)
                if (QAction* a = m_commands->action(QLatin1String(name)))
                    group->addAction(a);
            auto* button = new ComboToolButton(group, g.holder);
            // The button's handler serves the group's choices.
            m_commands->grouped(group);
            button->setIconSize(largeIcon);
            button->disableDefaultActions(QIcon());
            button->setText(label);
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            g.place(button, 0, column, 2, 1);
            return button;
        };
        m_featherButton = choice(tr("Feather"),
                                 {"Feather None", "Feather eigth inch", "Feather quarter inch",
                                  "Feather half inch", "#customFeather"},
                                 0);
        m_featherButton->setObjectName(QStringLiteral("featherButton"));
        connect(m_featherButton, &QToolButton::triggered, m_carvingProps.get(), &CarvingPropertiesController::featherSelected);

        QAction* flip = m_commands->action(QStringLiteral("Flip Feather"));
        QAction* floor = m_commands->action(QStringLiteral("Floor Feather"));
        m_commands->refresh(CommandRegistry::Placed); // offered as placed
        g.button(flip, 0, 1, 1, 1, {}, false);
        g.button(floor, 1, 1, 1, 1, {}, false);

        m_draftButton = choice(
            tr("Draft"), {"Draft None", "Draft Small", "Draft Medium", "Draft Large", "Draft Custom"}, 2);
        m_draftButton->setObjectName(QStringLiteral("draftButton"));
        connect(m_draftButton, &QToolButton::triggered, m_carvingProps.get(), &CarvingPropertiesController::draftSelected);

        m_bitOptButton = choice(tr("Bit Optimization"),
                                {"Bit Optimization None", "Bit Optimization Low", "Bit Optimization Medium",
                                 "Bit Optimization Best"},
                                3);
        m_bitOptButton->setObjectName(QStringLiteral("bitOptButton"));
        connect(m_bitOptButton, &QToolButton::triggered, m_carvingProps.get(), &CarvingPropertiesController::bitOptSelected);

        if (QAction* autoOptimize = m_commands->action(QStringLiteral("Auto Optimize"))) {
            g.button(autoOptimize, 0, 4, 2, 1);
            connect(autoOptimize, &QAction::triggered, m_carvingProps.get(), &CarvingPropertiesController::autoOptimizeSelected);
            m_commands->handled(autoOptimize);
        }
        if (QAction* tips = m_commands->action(QStringLiteral("Design Tips"))) {
            g.button(tips, 0, 5, 2, 1);
            connect(tips, &QAction::triggered, m_carvingProps.get(), &CarvingPropertiesController::designTipsSelected, Qt::QueuedConnection);
            m_commands->handled(tips);
        }
    }
    {
        GroupBuilder g(page, tr("Pattern Tools"));
        g.button(m_commands->action(QStringLiteral("Pattern Along Path")), 0, 0);
        g.button(m_commands->action(QStringLiteral("Make Pattern")), 0, 1);
        g.button(m_commands->action(QStringLiteral("Extract Patterns")), 0, 2);
    }
    {
        GroupBuilder g(page, tr("3D Modeling Tools"));
        g.button(m_commands->action(QStringLiteral("Puff")), 0, 0);
        QToolButton* extrudeButton = g.button(m_commands->action(QStringLiteral("Extrude")), 0, 1);
        connect(extrudeButton, &QToolButton::clicked, m_carvingProps.get(), &CarvingPropertiesController::extrude);
        m_commands->handled(QStringLiteral("Extrude"));

        m_sweepButton = new ComboToolButton(
            actionList({"Sweep Rounded", "Sweep Corner", "Sweep with Rails"}), g.holder);
        m_sweepButton->setObjectName(QStringLiteral("sweepButton"));
        m_sweepButton->setIconSize(largeIcon);
        m_sweepButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        m_sweepButton->enableDefaultActions();
        connect(m_sweepButton, &QToolButton::triggered, m_carvingProps.get(), &CarvingPropertiesController::sweepClicked);
        for (const char* sweep : {"Sweep Rounded", "Sweep Corner", "Sweep with Rails"})
            m_commands->handled(QLatin1String(sweep));
        g.place(m_sweepButton, 0, 2);

        QToolButton* revolveButton = g.button(m_commands->action(QStringLiteral("Revolve")), 0, 3);
        connect(revolveButton, &QToolButton::clicked, m_carvingProps.get(), &CarvingPropertiesController::revolve);
        m_commands->handled(QStringLiteral("Revolve"));
        g.button(m_commands->action(QStringLiteral("Tilt Tool")), 0, 4);
        g.button(m_commands->action(QStringLiteral("Edge Profile")), 0, 5);
    }
    {
        GroupBuilder g(page, tr("Warp"));
        g.button(m_commands->action(QStringLiteral("Warp Tool")), 0, 0);
    }
}

void MainForm::createVectoringControls(RibbonPage* page)
{
    struct Group {
        const char* title;
        std::initializer_list<const char*> actions;
    };
    static const Group groups[] = {
        {"Select Bit", {"Select Bit"}},
        {"Cut Path", {"Cut Path", "Hide Cutout", "Flip Cut", "Edit Tabs"}},
        {"Outline", {"Outline Patterns", "Edit Outline Tool"}},
        {"Rout Tools", {"Rout Profiles", "Edit Profile", "Reverse Profile", "Edge Rout"}},
        {"Gear", {"Gear Tool"}},
        {"Drill", {"Drill Tool"}},
        {"Mortise", {"Mortise Tool"}},
        {"Keyhole", {"Keyhole Function"}},
        {"Pocket", {"Pocket Region"}},
        {"Vector Group", {"Vector Group"}},
    };
    for (const Group& each : groups) {
        GroupBuilder g(page, tr(each.title));
        int column = 0;
        for (const char* name : each.actions)
            g.button(m_commands->action(QLatin1String(name)), 0, column++);
    }

    // Both boxes report only a user's click: the states the selection gives
    // them never reach their slots.
    auto iconBox = [this](QWidget* parent, const char* objectName, const char* icon, const char* tip,
                          const char* carried) {
        auto* box = new QCheckBox(parent);
        box->setObjectName(QLatin1String(objectName));
        box->setIcon(ActionIcons::icon(QLatin1String(icon)));
        box->setIconSize(largeIcon);
        box->setToolTip(tr(tip));
        box->setEnabled(false);
        // The box carries the command and serves it with its own slot.
        if (QAction* a = m_commands->action(QLatin1String(carried))) {
            box->addAction(a);
            m_commands->handled(a);
        }
        return box;
    };
    {
        GroupBuilder g(page, tr("Conform"));
        m_conformBox = iconBox(g.holder, "conformBox", ":/Conform Vector", "Conform Vector", "Conform");
        m_conformBox->setTristate(true);
        g.place(m_conformBox, 0, 0);
        connect(m_conformBox, &QCheckBox::clicked, m_carvingProps.get(), &CarvingPropertiesController::conformChanged);
    }
    {
        GroupBuilder g(page, tr("Skip Rasters"));
        m_skipRastersBox = iconBox(g.holder, "skipRastersBox", ":/Skip_Rasters", "Skip Rasters", "Skip Raster");
        g.place(m_skipRastersBox, 0, 1);
        connect(m_skipRastersBox, &QCheckBox::clicked, this, &MainForm::skipRasterChanged);
    }
}

void MainForm::createImportingControls(RibbonPage* page)
{
    // The import commands not yet part of this window keep disabled
    // buttons; the others are connected through their clicked() signals.
    static const std::pair<const char*, const char*> groups[] = {
        {"Import Image", "Import Image"},
        {"3D Model", "Import 3D Model"},
        {"Download Scan", "Import Scan"},
        {"Tracing Image", "Import Tracing Image"},
        {"DXF Layout", "DXF Layout"},
        {"Slicer", "Import STL"},
        {"Import SVG", "Import SVG"},
        {"Fennimold", "Launch Pattern Fennimold"},
        {"Import G-Code", "Import G-Code"},
        {"CO2 Dragster", "Import CO2 Dragster"},
    };
    for (const auto& [title, name] : groups) {
        const QString key = QLatin1String(title);
        const bool row = key == QLatin1String("Import SVG") || key == QLatin1String("Import G-Code");
        GroupBuilder g(page, tr(title), row);
        if (g.grid)
            g.grid->setColumnMinimumWidth(0, 100);
        // The button shows its action's face but not its state: the action
        // itself stays a command of the catalogue.
        auto* button = new RibbonButton(g.holder);
        button->setIconSize(largeIcon);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        if (QAction* a = m_commands->action(QLatin1String(name))) {
            button->setIcon(a->icon());
            button->setText(a->text());
            button->setToolTip(a->toolTip());
        }
        button->setEnabled(false);
        // The built commands' buttons run the action and are enabled while
        // the action is (a sculpting program was found, the importer is
        // installed).
        static const QStringList built = {QStringLiteral("Fennimold"), QStringLiteral("Import G-Code"),
                                          QStringLiteral("Import Image"), QStringLiteral("DXF Layout"),
                                          QStringLiteral("Tracing Image"), QStringLiteral("Import SVG"),
                                          QStringLiteral("3D Model"), QStringLiteral("Download Scan"),
                                          QStringLiteral("Slicer"), QStringLiteral("CO2 Dragster")};
        if (QAction* a = m_commands->action(QLatin1String(name)); a && built.contains(key)) {
            button->setObjectName(QLatin1String(name));
            button->setEnabled(a->isEnabled());
            connect(a, &QAction::changed, button, [button, a] { button->setEnabled(a->isEnabled()); });
            connect(button, &QToolButton::clicked, a, &QAction::trigger);
        }
        g.place(button, 0, 0, 1, 1, Qt::AlignCenter);
    }
}
