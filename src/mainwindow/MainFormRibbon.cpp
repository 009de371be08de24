// The ribbon's pages and the quick-access bar; and the tool bars' filling.
#include "mainwindow/MainForm.h"
#include "mainwindow/DocumentFilesController.h"
#include "mainwindow/EditCommandsController.h"
#include "mainwindow/AssistantController.h"
#include "mainwindow/LaserPageController.h"

#include "core/MachineTargets.h"
#include "mainwindow/ActionIcons.h"
#include "mainwindow/PanelRegistry.h"
#include "platform/ribbon/RibbonBar.h"
#include "platform/ribbon/RibbonGroup.h"
#include "platform/ribbon/RibbonPage.h"
#include "platform/ribbon/RibbonQuickAccessBar.h"
#include "widgets/HbTheme.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QToolButton>

// The pixel width a group needs for its title. A title 59 wide gets the floor of 75 and one 60
// wide gets 76, so a longer title never ends up with a narrower group.
int MainForm::groupMinimumWidth(int titleAdvance)
{
    return titleAdvance < 60 ? 75 : titleAdvance + 16;
}

// Builds the pages in a fixed order that other code relies on: the position in titles is also the
// position in builders, in m_pages and in ribbonPage(). A page inserted in the middle shifts the
// literal indices 0, 1 and 4 used below. The laser page controller must exist before this runs, as
// it is connected to directly.
void MainForm::createRibbon()
{
    RibbonBar* bar = ribbonBar();
    static const char* const titles[] = {"Board Setup", "Carving", "Vectoring", "Importing", "Laser"};
    const std::function<void(RibbonPage*)> builders[] = {
        [this](RibbonPage* page) { createBoardSetupControls(page); },
        [this](RibbonPage* page) { createCarvingControls(page); },
        [this](RibbonPage* page) { createVectoringControls(page); },
        [this](RibbonPage* page) { createImportingControls(page); },
        [this](RibbonPage* page) { m_laserPage->createLaserControls(page); }};
    const QString sheet = QStringLiteral(
        "QLabel, QCheckBox, QPushButton, QRadioButton, QLineEdit, QComboBox { font-family: \"Helvetica\"; "
        "font-size: 11pt; }");
    for (int i = 0; i < 5; ++i) {
        // Connected before the last page is added, so the controller also hears index changes made
        // during the rest of the build, such as the choice of the starting page below.
        if (i == 4)
            connect(bar, &RibbonBar::currentPageIndexChanged, m_laserPage.get(), &LaserPageController::ribbonPageChanged);
        const QString title = tr(titles[i]);
        RibbonPage* page = bar->addPage(title);
        // Stored even when null, so that ribbonPage() answers null for a page the bar did not
        // make.
        m_pages[size_t(i)] = page;
        if (!page)
            continue;
        page->setStyleSheet(sheet);
        builders[i](page);
        // The registry is asked with the untranslated title, so the lookup does not depend on the
        // user's language.
        PanelRegistry::buildPage(QLatin1String(titles[i]), *this, page);
    }
    // The Board Setup page starts visible but disabled, while the Laser page starts hidden;
    // Carving, at index 1, is the page chosen first.
    if (m_pages[0])
        m_pages[0]->setEnabled(false);
    if (m_pages[4])
        m_pages[4]->setPageVisible(false);
    bar->setCurrentPageIndex(1);

    // These passes come after all builders have run, because findChildren sees only what exists by
    // now. A grid added later keeps its own spacing. The top and bottom margins are left as the
    // builders set them.
    for (QGridLayout* grid : bar->findChildren<QGridLayout*>()) {
        grid->setHorizontalSpacing(5);
        QMargins margins = grid->contentsMargins();
        margins.setLeft(5);
        margins.setRight(5);
        grid->setContentsMargins(margins);
    }
    // The bold 11 point font has to be set before the title is measured, or the width would be
    // worked out for different letters.
    for (RibbonGroup* group : bar->findChildren<RibbonGroup*>()) {
        QFont font = group->titleFont();
        font.setWeight(QFont::Bold);
        font.setPointSize(11);
        group->setTitleFont(font);
        // The page's style sheet picks the labels' family when they are
        // polished: measure the title in the font it will be drawn in.
        group->ensurePolished();
        group->setTitleWidth(
            groupMinimumWidth(QFontMetrics(group->titleFont()).horizontalAdvance(group->title())));
    }
    bar->setSimplifiedMode(false);
}

RibbonPage* MainForm::ribbonPage(int index) const
{
    // The range is checked before the cast, which would turn a negative index into a huge one.
    return index >= 0 && index < int(m_pages.size()) ? m_pages[size_t(index)] : nullptr;
}

// Fills the bar from left to right in the order of the calls. The commands and the edit controller
// must already exist. It is meant to run once: a second run would connect the edit slots again,
// and one click would then undo or paste twice.
void MainForm::createQuickAccessBar()
{
    RibbonQuickAccessBar* bar = ribbonBar()->quickAccessBar();
    if (!bar)
        return;
    bar->customizeButton()->setToolTip(tr("Customize Quick Access Bar"));
    bar->addAction(m_commands->action(QStringLiteral("Save Board")));
    using Edits = EditCommandsController;
    const std::pair<const char*, void (Edits::*)()> edits[] = {
        {"Undo", &Edits::editUndo}, {"Redo", &Edits::editRedo}, {"Copy", &Edits::editCopy},
        {"Cut", &Edits::editCut},   {"Paste", &Edits::editPaste},
    };
    // These five actions get their slots here; Save Board and Delete are only placed on the bar.
    for (const auto& [name, slot] : edits) {
        QAction* edit = m_commands->action(QLatin1String(name));
        connect(edit, &QAction::triggered, m_editCommands.get(), slot);
        m_commands->handled(edit);
        bar->addAction(edit);
    }
    bar->addAction(m_commands->action(QStringLiteral("Delete")));

    m_assistantAction = new QAction(ActionIcons::icon(QStringLiteral(":/Gimbelot")), tr("Gimbelot"), this);
    m_assistantAction->setToolTip(tr("Ask the Plankwise Assistant for help"));
    // The lambda looks up the assistant at the moment of the click, so it need not exist while the
    // bar is being built.
    connect(m_assistantAction, &QAction::triggered, this, [this] { m_assistant->showAssistant(); });
    bar->addAction(m_assistantAction);

    // Its icon and tip always name the theme a click switches to.
    m_themeAction = new QAction(this);
    m_viewSettings->refreshThemeAction(m_themeAction);
    // The theme changes first and the action is refreshed second, so that the refresh sees the new
    // theme.
    connect(m_themeAction, &QAction::triggered, this, [this] {
        HbTheme::toggle();
        m_viewSettings->refreshThemeAction(m_themeAction);
    });
    bar->addAction(m_themeAction);
    bar->setVisible(true);
}


