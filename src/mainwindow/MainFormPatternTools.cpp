// The pattern tool window of the side dock: made with the window, without a
// parent (the libraries panel embeds it), and reached by the board editor's
// pattern tool and drops.
#include "mainwindow/MainForm.h"

#include "library/dialogs/PatternTools.h"
#include "mainwindow/PatternToolsPreview.h"

QObject* MainForm::makePatternTools()
{
    PatternToolsPreview::install();
    auto* tools = new PatternTools(nullptr);
    tools->hide();
    return tools;
}

PatternTools* MainForm::patternTools()
{
    return qobject_cast<PatternTools*>(panel(QLatin1String(PatternToolsKey)));
}
