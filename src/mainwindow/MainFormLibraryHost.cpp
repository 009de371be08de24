/*
 * Passes each request of the library on to the window, board host, editor host or sculpting
 * callbacks it was built with, and keeps no state of its own.
 */
#include "mainwindow/MainFormLibraryHost.h"

#include "board/BoardHost.h"
#include "editor/EditorHost.h"
#include "mainwindow/MainFormShell.h"
#include "platform/ribbon/RibbonMainWindow.h"
#include "views/PatternWin.h"

#include <utility>

// The three references must outlive this object. Both sculpting callbacks must be set, since
// calling an empty std::function throws.
MainFormLibraryHost::MainFormLibraryHost(MainFormShell& window, BoardHost& fonts, EditorHost& tools,
                                         Sculpting sculpting)
    : m_window(window)
    , m_fonts(fonts)
    , m_tools(tools)
    , m_sculpting(std::move(sculpting))
{
}

QWidget* MainFormLibraryHost::mainWindow() const
{
    return m_window.ribbon();
}

bool MainFormLibraryHost::verifyFont(const QFont* font, const QString& patternName)
{
    return m_fonts.verifyFont(font, patternName);
}

bool MainFormLibraryHost::sculptingProgramFound() const
{
    return m_sculpting.found();
}

bool MainFormLibraryHost::launchPatternFennimold(const Pattern& pattern)
{
    return m_sculpting.launch(pattern);
}

void MainFormLibraryHost::setTool(int tool)
{
    m_tools.setTool(tool);
}

// A null pattern gives a null image instead of a drawing.
QImage MainFormLibraryHost::renderStoreThumb(Pattern* pattern, int size)
{
    return pattern ? PatternWin::renderStoreThumb(*pattern, size) : QImage();
}
