// The window's side of the chat assistant: the context that goes with each
// question, finding and flashing the button an answer names, bringing the
// assistant forward, and the catalogue of every action for the assistant's
// authors.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class MainFormShell;
class QAction;
class QWidget;

class AssistantController : public QObject {
    Q_OBJECT
public:
    // What the assistant asks of the window besides its shell.
    struct Peers {
        // The current tool's number.
        std::function<int()> currentTool;
        // Shows the side dock (opened when collapsed) with the assistant's
        // page in front; the page, or null (and nothing shown) when there is
        // none.
        std::function<QWidget*()> showAssistantPage;
    };

    AssistantController(MainFormShell& window, Peers peers);

    // What goes with each question: board kind, selection, ribbon page,
    // tool, the account's token and cid.
    QMap<QString, QVariant> buildAssistantContext() const;
    // Flashes the button of the action `name` names (its ribbon page made
    // current first), or says in the status bar why it cannot.
    void highlightAction(const QString& name);
    // The assistant's name of a tool; empty for tools it has no name for.
    static QString assistantToolName(int tool);
    // A name made comparable: no ampersands, lower case, without the words
    // tool, selector, button and action, white space simplified.
    static QString cleanActionName(const QString& name);
    // The action a name stands for: an exact match of the cleaned texts
    // first, then one containing the other; null when none.
    QAction* findNamedAction(const QString& name) const;
    // Brings the assistant's dock tab forward with the focus in its question.
    void showAssistant();
    // Every action of the window as an indented JSON array of {tool,
    // tooltip, id}, one element per action text.
    QByteArray toolCatalogJson() const;
    void dumpToolCatalog(const QString& path);

signals:
    // The assistant panel (a higher library's, whose factory connects it)
    // puts the cursor in its question.
    void assistantFocusAsked();

private:
    MainFormShell& m_window;
    Peers m_peers;
};
