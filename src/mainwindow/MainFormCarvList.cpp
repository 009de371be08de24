// The carving list tab of the side dock: the editor's panel, given the
// window's merge and clip actions, with its Group and Ungroup buttons
// following the window's commands.
#include "mainwindow/MainForm.h"

#include "editor/CarvList.h"
#include "editor/CarvListWin.h"

#include <QAction>
#include <QPushButton>

QObject* MainForm::makeCarvListWin(QWidget* parent)
{
    auto* win = new CarvListWin(parent);
    win->list()->setTypeActions(
        actionList({"Merge None", "Merge Additive", "Merge Subtractive", "Merge Additive (Abs)"}),
        actionList({"Clip None", "Clip Inclusive", "Clip Exclusive"}));
    // The buttons are the commands' second face: enabled with them, and
    // running them.
    auto follow = [](QAction* command, QPushButton* button) {
        if (!command)
            return;
        button->setEnabled(command->isEnabled());
        connect(command, &QAction::changed, button, [command, button]() { button->setEnabled(command->isEnabled()); });
        connect(button, &QPushButton::clicked, command, &QAction::trigger);
    };
    follow(action(QStringLiteral("Make Group")), win->groupButton());
    follow(action(QStringLiteral("Ungroup")), win->ungroupButton());
    return win;
}

