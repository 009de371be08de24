// The "Libraries" tab of the side panel: the pattern library browser, the
// project groups and the SVG library under one search box, which sends its
// text to the browser in front.
#pragma once

#include <QPointer>
#include <QWidget>

class PatternTools;
class ProjectToolsUI;
class QLineEdit;
class QTabWidget;
class SvgLibrary;

class LibrariesPanel : public QWidget {
    Q_OBJECT
public:
    // Any browser may be null: it gets no tab. The panel adopts the others.
    LibrariesPanel(PatternTools* patternTools, ProjectToolsUI* projectTools, SvgLibrary* svgLibrary,
                   QWidget* parent = nullptr);

    QLineEdit* searchBox() const { return m_search; }
    QTabWidget* tabs() const { return m_tabs; }

public slots:
    void applySearch();
    void onSearchTextChanged(const QString& text);
    void showPatternsTab();

private:
    QLineEdit* m_search = nullptr;
    QTabWidget* m_tabs = nullptr;
    QPointer<PatternTools> m_patterns;
    QPointer<ProjectToolsUI> m_projects;
    QPointer<SvgLibrary> m_svg;
};
