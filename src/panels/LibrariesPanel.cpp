// One search box over the pattern, project and SVG browsers.
#include "panels/LibrariesPanel.h"

#include "library/dialogs/ColWidget.h"
#include "library/dialogs/DragList.h"
#include "library/dialogs/PatternTools.h"
#include "panels/ProjectToolsUI.h"
#include "panels/SvgLibrary.h"

#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

// Puts up to three browsers in tabs and routes one search text to whichever is in front. Return
// and a change of tab go through applySearch, while typing goes through onSearchTextChanged, which
// searches at once only for the projects. The browsers are held in QPointers that turn null when
// one is destroyed, so the routing tests each before use.
LibrariesPanel::LibrariesPanel(PatternTools* patternTools, ProjectToolsUI* projectTools, SvgLibrary* svgLibrary,
                               QWidget* parent)
    : QWidget(parent), m_patterns(patternTools), m_projects(projectTools), m_svg(svgLibrary)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("librariesSearch"));
    m_search->setPlaceholderText(tr("Search…"));
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("librariesTabs"));
    layout->addWidget(m_tabs, 1);

    ColWidget* browser = patternTools ? patternTools->colWidget() : nullptr;
    // The browsers' own search fields give way to the one box. The pattern
    // browser keeps its page tabs: its Store page has no other way in.
    if (browser)
        browser->hideOwnSearch();
    if (projectTools)
        projectTools->flatten();
    if (svgLibrary)
        svgLibrary->hideOwnSearch();

    // addTab reparents the browser to the tab widget. The order matters: showPatternsTab relies on
    // the patterns coming first.
    if (patternTools)
        m_tabs->addTab(patternTools, tr("Patterns"));
    if (projectTools)
        m_tabs->addTab(projectTools, tr("Projects"));
    if (svgLibrary)
        m_tabs->addTab(svgLibrary, tr("SVG"));
    // The browsers come hidden; each shows with its tab (the SVG library's
    // first show starts its network work, so only then).
    if (QWidget* front = m_tabs->currentWidget())
        front->show();

    m_tabs->setDocumentMode(true);
    if (m_tabs->layout())
        m_tabs->layout()->setContentsMargins(0, 0, 0, 0);
    if (patternTools && patternTools->layout())
        patternTools->layout()->setContentsMargins(0, 0, 0, 0);
    // The browser's parts are each tested before their margins and frames are trimmed.
    if (browser) {
        if (browser->layout())
            browser->layout()->setContentsMargins(2, 2, 2, 2);
        if (browser->tabWidget) {
            browser->tabWidget->setDocumentMode(true);
            browser->tabWidget->setStyleSheet(QStringLiteral("QTabWidget::pane{border:0;margin:0;}"));
        }
        if (browser->browseTab && browser->browseTab->layout())
            browser->browseTab->layout()->setContentsMargins(0, 0, 0, 0);
        if (browser->itemList)
            browser->itemList->header()->hide();
    }

    // Connected last, because adding the first tab already emits currentChanged and would start a
    // search during construction.
    connect(m_search, &QLineEdit::returnPressed, this, &LibrariesPanel::applySearch);
    connect(m_search, &QLineEdit::textChanged, this, &LibrariesPanel::onSearchTextChanged);
    // The signal's tab index is dropped; applySearch asks for the current widget itself. A browser
    // thus gets the present text when its tab comes to the front.
    connect(m_tabs, &QTabWidget::currentChanged, this, &LibrariesPanel::applySearch);
}

void LibrariesPanel::applySearch()
{
    QWidget* current = m_tabs->currentWidget();
    if (!current)
        return;
    const QString text = m_search->text();
    if (m_patterns && current == m_patterns.data()) {
        if (ColWidget* browser = m_patterns->colWidget())
            browser->runSearch(text);
    } else if (m_projects && current == m_projects.data()) {
        m_projects->runSearch(text);
    } else if (m_svg && current == m_svg.data()) {
        m_svg->search(text);
    }
}

// Typing "oak" runs three project searches, one per letter, but the other browsers wait for
// Return. Clearing the box, or leaving only blanks, is passed on to them at once.
void LibrariesPanel::onSearchTextChanged(const QString& text)
{
    QWidget* current = m_tabs->currentWidget();
    if (m_projects && current == m_projects.data())
        m_projects->runSearch(text);
    else if (text.trimmed().isEmpty())
        applySearch();
}

void LibrariesPanel::showPatternsTab()
{
    // Without a pattern browser, index 0 is the first tab there is. Switching to it also runs the
    // search through currentChanged; if it is in front already, nothing happens.
    if (m_tabs->count() > 0)
        m_tabs->setCurrentIndex(0);
}
