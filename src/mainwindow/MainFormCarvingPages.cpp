// The ribbon's Carving, Vectoring and Importing pages: tool buttons over the
// catalogue's actions, with the groups of the carving properties (the bits,
// the optimization choices, the modeling tools, the conform and skip-rasters
// boxes) built by their controller in their places.
#include "mainwindow/MainForm.h"
#include "mainwindow/CarvingPropertiesController.h"

#include "mainwindow/RibbonGroupBuilder.h"

#include <QAction>

void MainForm::createCarvingControls(RibbonPage* page)
{
    m_carvingProps->buildCarvingBitGroup(page);
    {
        RibbonGroupBuilder g(page, tr("Carve Tools"));
        g.button(m_commands->action(QStringLiteral("Carve Region")), 0, 0);
        g.button(m_commands->action(QStringLiteral("Select Surface")), 0, 1);
        g.button(m_commands->action(QStringLiteral("Carving Cutout")), 0, 2);
    }
    {
        RibbonGroupBuilder g(page, tr("Invert"));
        g.button(m_commands->action(QStringLiteral("Invert Pattern")), 0, 0);
    }
    {
        RibbonGroupBuilder g(page, tr("Tabs"));
        g.button(m_commands->action(QStringLiteral("Place Tabs")), 0, 0);
    }
    m_carvingProps->buildOptimizationGroup(page);
    {
        RibbonGroupBuilder g(page, tr("Pattern Tools"));
        g.button(m_commands->action(QStringLiteral("Pattern Along Path")), 0, 0);
        g.button(m_commands->action(QStringLiteral("Make Pattern")), 0, 1);
        g.button(m_commands->action(QStringLiteral("Extract Patterns")), 0, 2);
    }
    m_carvingProps->buildModelingGroup(page);
    {
        RibbonGroupBuilder g(page, tr("Warp"));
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
        RibbonGroupBuilder g(page, tr(each.title));
        int column = 0;
        for (const char* name : each.actions)
            g.button(m_commands->action(QLatin1String(name)), 0, column++);
    }

    m_carvingProps->buildRasterGroups(page);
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
        RibbonGroupBuilder g(page, tr(title), row);
        if (g.grid)
            g.grid->setColumnMinimumWidth(0, 100);
        // The button shows its action's face but not its state: the action
        // itself stays a command of the catalogue.
        auto* button = new RibbonButton(g.holder);
        button->setIconSize(ribbonLargeIcon);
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
