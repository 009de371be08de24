// The one current tool of all board views: choosing a tool through its
// action, the prompts some tools need before they start (polygon sides, star
// points, the gear dialog with its live preview), the drill and text tools'
// shortcuts to the selection, the drawing and utility tool bars' buttons
// (the text button among them), the trim tool's auto-join, and what follows
// a change of tool (the full-resolution preview ends, the views redraw, the
// actions follow).
#pragma once

#include "views/BoardTool.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class CommandRegistry;
class ComboToolButton;
class MainFormShell;
class QAction;
class QToolBar;

class ToolsController : public QObject {
    Q_OBJECT
public:
    using enum BoardTool::Tool;

    // What the tools ask of the window besides its shell and its commands.
    struct Peers {
        // The full-resolution preview command of the active board.
        std::function<void(bool on)> setFullResPreview;
    };

    // The tool bars' buttons over the tools' actions, made by the builders
    // below (each null, the list empty, before its builder ran).
    struct Buttons {
        ComboToolButton* text = nullptr;
        ComboToolButton* rectangle = nullptr;
        ComboToolButton* circle = nullptr;
        ComboToolButton* polygon = nullptr;
        // The drawing bar's entries of the polygon and profile buttons: their
        // rules show the profile tools only for a profile editor.
        QAction* polygonEntry = nullptr;
        ComboToolButton* profile = nullptr;
        QAction* profileEntry = nullptr;
        ComboToolButton* line = nullptr;
        // The utility bar's five families, in the bar's order.
        QList<ComboToolButton*> utility;
    };

    // The commands give the tools' actions and carry their check marks
    // (made before the controller and outliving it).
    ToolsController(MainFormShell& window, CommandRegistry& commands, Peers peers);

    const Buttons& buttons() const { return m_buttons; }
    // The drawing tool bar: the pointer, the text, rectangle, circle,
    // polygon and profile buttons, Round Corner and the line button.
    void buildDrawingBar(QToolBar* bar);
    // The utility tool bar: the figure-editing families, then Offset Path,
    // Simplify Path and Copy Array.
    void buildUtilityBar(QToolBar* bar);
    // The buttons a board kind offers: the rectangle, text and booleans'
    // buttons on a plain board, the line and circle buttons on any board
    // that is drawn on (not an envelope's or trajectory's).
    void enableButtons(bool plain, bool drawing);

    int currentTool() const { return m_currentTool; }
    // Makes the tool current through its action (which emits toolChanged(int)
    // first); values above the last tool are refused. Whatever is asked, a
    // half-made shape-builder pick and the Make Equal reference of the active
    // view end.
    void setTool(int tool);

    // A new view in front: the pointer becomes the tool.
    void activeViewChanged();

    // Trim joins the pieces again while this is on; the actions follow a
    // change while trim is the tool.
    bool autoJoin() const { return m_autoJoin; }
    void setAutoJoin(bool on);

public slots:
    void toolSelected(QAction* chosen);
    // The tool of the sending action, as toolSelected(QAction*); nothing
    // when the sender is no action.
    void toolSelected();
    // The drawing tool bar's text button: "Text Along Path" decorates a
    // selected path; otherwise the button chooses the text tool.
    void textToolClicked();

signals:
    // Announced before the new tool is stored.
    void toolChanged(int tool);

private:
    // The gear dialog of the Gear action (modal over the window).
    void openGearDialog();

    MainFormShell& m_window;
    CommandRegistry& m_commands;
    Peers m_peers;
    Buttons m_buttons;
    int m_currentTool = PointerTool;
    bool m_autoJoin = true;
};
