// The window's commands: every action made once from the catalogue and
// reached by its key, the tables that place them (tools, key combinations,
// the board's context menu), and the one rule per action that decides its
// enabled, checked and visible state from one context.
//
// A key is the catalogue's name of a command: its text as first made, or
// "#role" for a command without text. A text may change while the program
// runs (the custom feather and draft entries show their values); the key
// never does, so nothing finds an action by what it shows.
//
// No code outside the rules sets an action's state: a part that changes
// what a rule reads asks for a refresh on the occasion it stands for, and
// every rule that listens to that occasion is evaluated, in the order the
// rules were given.
#pragma once

#include "views/BoardTool.h"

#include <QHash>
#include <QSet>
#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class Board;
class BoardWin;
class CarvingInfo;
class QAction;
class QActionGroup;
class QMenu;
class QShortcut;
class QWidget;
class Undo;

class CommandRegistry {
public:
    // The concern of the window that owns a command: its handler and its
    // part of the state.
    enum class Owner {
        Tools,
        Files,
        Compile,
        Imports,
        Sculpt,
        Edit,
        Operations,
        Carving,
        Setup,
        View,
        Laser,
        Shell,
    };

    enum Flag : unsigned { Checkable = 1, Checked = 2 };

    // The exclusive groups a catalogue row may join.
    enum class Group { None, Tool, Lighting, Texture, Quality, Merge, Clip };

    // The occasions on which rules are evaluated. A rule lists the ones its
    // inputs change on.
    enum Occasion : unsigned {
        Start = 1u << 0,     // the document-free state the window starts in; a command without a rule for it is withdrawn, a tool offered
        Kinds = 1u << 1,     // the states are recomputed for a view, or for none
        Shown = 1u << 2,     // ... for a view that is given
        Record = 1u << 3,    // a selection's record is shown on the ribbon
        History = 1u << 4,   // an undo history changed its state
        Activated = 1u << 5, // a page became the current one
        Providers = 1u << 6, // a provider was installed or taken away
        Stored = 1u << 7,    // a project file was written or opened
        Grid = 1u << 8,      // the grid's marks are shown for a view that is given
        Sought = 1u << 9,    // the sculpting program was looked for
        Clipboard = 1u << 10, // the clipboard's content changed, or the page in front
        Chosen = 1u << 11,    // a tool became the current one, or a choice of one was taken back
        Marked = 1u << 12,    // a mark given from outside what the rule reads: saved settings, a control, an outcome
        Setup = 1u << 13,     // the Board Setup page shows the board given, or none
        Mode = 1u << 14,      // a profile editor took the drawing bar's profile tools, or gave them back
        Menu = 1u << 15,      // the board's context menu was filled
        Placed = 1u << 16,    // a ribbon page placed its commands, once, when it was made
    };

    // What a rule reads.
    struct Context {
        BoardWin* view = nullptr;      // the board view the states are for
        Board* board = nullptr;        // its board
        Undo* history = nullptr;       // the undo history the states are for
        Undo* activeHistory = nullptr; // the active view's history
        bool start = false;            // the window's document-free start state
        const CarvingInfo* record = nullptr; // the selection's record being shown
        Board* recordBoard = nullptr;        // the board that filled it (may be none)
        // The occasions being evaluated, set by refresh: a rule that decides
        // one part of the state on one occasion and another part on another
        // reads it.
        unsigned occasions = 0;
        bool sculptor = false; // the sculpting program was found
        Board* pageBoard = nullptr; // the board of the page that became the current one
        int tool = -1;              // the tool made current, whose action takes the mark (-1: none)
        int declined = -1;          // a tool whose choice was declined, whose action loses it
        // The view option's command whose mark is given, the mark, and
        // whether it is offered with it.
        const char* marking = nullptr;
        bool mark = false;
        bool offer = false;
        bool trimming = false;       // the current tool is the trim tool, which takes no angle
        bool profileEditing = false; // a profile editor shows the drawing bar's profile tools

        bool on(unsigned any) const { return (occasions & any) != 0; }

        // A view whose board is none of sub-editor, envelope and trajectory.
        bool plain() const;
        // The board is a sub-editor, envelope or trajectory board.
        bool editorBoard() const;
        // The board belongs to the newer machine line.
        bool newerLine() const;
        // The board is rotary or fourth-axis.
        bool turned() const;
        // What the record's board is, each false without one.
        bool recordEditor() const;            // sub-editor, envelope or trajectory
        bool recordProfileOrEnvelope() const; // sub-editor or envelope
        bool recordEnvelopeOrPath() const;    // envelope or trajectory
        bool recordNewerLine() const;
    };

    // What a rule decides; an empty member leaves that part of the state.
    struct State {
        std::optional<bool> enabled;
        std::optional<bool> checked;
        std::optional<bool> visible;
    };
    using Rule = std::function<State(const Context&)>;

    // One catalogue row.
    struct Row {
        const char* key;
        Owner owner;
        const char* icon; // null: ":/" and the text; empty: no icon
        unsigned flags;   // Checkable, Checked
        Group group;
        const char* objectName;
        const char* toolTip;
    };

    // One entry of the board's context menu: an action key (null: a
    // separator) and the submenu it goes into (null: the menu itself).
    struct MenuEntry {
        const char* action;
        const char* submenu;
    };

    // One key combination of the shortcut table.
    struct Shortcut {
        const char* action;
        QKeyCombination key;
    };

    // What the registry knows of one catalogue row, for checking the tables.
    struct Facts {
        QString key;
        Owner owner = Owner::Shell;
        bool tool = false;    // the action of a tool value
        bool grouped = false; // a member of an exclusive group
        bool role = false;    // a command without text of its own
        bool handled = false; // a handler is connected to it
        int rules = 0;        // the state rules given for it
    };

    // The actions are children of `window`.
    explicit CommandRegistry(QObject* window);

    // Called for each action as it is made, before it joins its group
    // (`joined` false) and after: a handler connected before the group
    // runs before the group's own.
    using Joining = std::function<void(const QString& key, QAction* action, bool joined)>;

    // Makes every action of the catalogue, in its order, with its text,
    // icon, check state, group, object name and tool tip.
    void build(const Joining& joining = {});
    // Gives each action of the shortcut table its key and names the key in
    // the tip; a key an earlier entry took stays with that entry.
    void assignShortcuts();

    // Takes an action the window makes outside the catalogue (the action of
    // a tool bar's widget, a ribbon group's own button) under a "#" key of
    // its own, so that its rule reaches it; it takes its start state at once.
    void adopt(const char* key, QAction* action);

    // The action of a key; null for a key neither the catalogue nor an
    // adoption holds.
    QAction* action(const QString& key) const;
    // The actions of `keys` in their order (null for a key not held), as a
    // combo button or a bar places them.
    QList<QAction*> actions(std::initializer_list<const char*> keys) const;
    // The key of a catalogue action; empty for any other.
    QString keyOf(const QAction* action) const;
    // Every action of the catalogue, in creation order.
    const QList<QAction*>& catalogue() const { return m_catalogue; }
    // The action that switches to a tool; null outside 0 to LastTool.
    QAction* toolAction(int tool) const;
    // The tool an action switches to; -1 for none.
    int toolOf(const QAction* action) const;
    QActionGroup* group(Group which) const;

    static const std::vector<Row>& rows();
    static const std::vector<MenuEntry>& contextMenu();
    static const std::vector<Shortcut>& shortcuts();
    // The catalogue key of each tool value.
    static const std::array<const char*, BoardTool::LastTool + 1>& toolKeys();
    // The key a submenu of the board's context menu (a property menu) is
    // adopted under: "#" and its title and " menu".
    static QString menuKey(const QString& title);

    // Notes that a handler is connected to the action of `key`, or that the
    // actions are members of a group whose handler serves them all.
    void handled(const QString& key);
    void handled(const QAction* action);
    void grouped(QActionGroup* group);

    // Gives the state of the actions of `keys` the rule, evaluated on the
    // occasions named.
    void addRule(std::initializer_list<const char*> keys, unsigned occasions, Rule rule);
    void addRule(const std::vector<const char*>& keys, unsigned occasions, Rule rule);
    // Gives the action of `key` the rule `decided` on its occasions, and on
    // Marked the mark given for it from outside what the rule reads (a
    // command's outcome, the sibling command that sets it, a board's call):
    // the mark, and the offer with it when the giver asks.
    void addMarkedRule(const char* key, unsigned occasions, Rule decided);
    // Evaluates the rules that listen to any of `occasions` with `context`.
    void refresh(unsigned occasions, const Context& context);

    // What the window answers for the context: the rules' reading of a view
    // (the window's steps and programs besides the view), and the view its
    // commands act on. Until it is given, a context holds the view alone
    // and the active view is none.
    using ContextOf = std::function<Context(BoardWin* view)>;
    using ActiveView = std::function<BoardWin*()>;
    void setContextSource(ContextOf contextOf, ActiveView active);
    // What the rules read, for the states of `view`.
    Context context(BoardWin* view) const;
    // Evaluates the rules of `occasions` for the active view.
    void refresh(unsigned occasions);
    // The start state: its rules, and the defaults for the commands
    // without one.
    void refreshStart();
    // Puts the tools' check mark on the action of `tool` (-1: none), and
    // takes it from the one of `declined` (occasion Chosen).
    void markTool(int tool, int declined = -1);
    // Gives the command of `key` its mark from outside what its rule reads
    // otherwise (offered with it when `offer`): a view option's saved
    // setting or control, a command's outcome (occasion Marked).
    void markOption(const char* key, bool on, bool offer = false);

    // Appends the enabled actions of the context-menu table to `menu`, with
    // the property submenus (adopted under menuKey) that got any; nothing
    // when `skip` is set (the model-import preview board). True when the
    // menu grew.
    bool addEnabledActions(QMenu* menu, bool skip);
    // The board's context menu and the property submenus its table names,
    // made once as menus of `window`; each submenu is adopted under its
    // menu key, so that it is reached by key and offered by its rule.
    void makePropertyMenus(QWidget* window);
    QMenu* boardMenu() const { return m_boardMenu; }
    // A property submenu by its key (the title it is made with), or null.
    QMenu* propertyMenu(const QString& key) const;
    // The property submenus in the order they were made.
    const QList<QMenu*>& propertyMenus() const { return m_propertyMenus; }

    // The window's own key combinations that are no command of the
    // catalogue: closing the page in front and closing with the layout
    // reset. Made once, as shortcuts of `window`.
    void addWindowShortcuts(QWidget* window, std::function<void()> close, std::function<void()> reset);
    QShortcut* closeShortcut() const { return m_closeShortcut; }
    QShortcut* resetShortcut() const { return m_resetShortcut; }
    // Whether rules are being evaluated: a signal a state change raises
    // (an action's toggled) is then no step of the user's, and a handler
    // that writes the actions' states back into a document ignores it.
    bool refreshing() const { return m_refreshing > 0; }
    // Whether the action of `key` has a state rule evaluated on any of
    // `occasions`.
    bool hasRule(const QString& key, unsigned occasions = ~0u) const;

    QList<Facts> facts() const;
    // Keys the tables name that the catalogue does not hold, each with the
    // table that names it.
    QStringList unknownKeys() const;

private:
    void installRules();
    void installKindRules();
    void installMarkRules();
    void installToolMarks();
    // What the start state gives the commands without a start rule.
    void startDefaults();
    // Sets what `state` decides on the action of `key`.
    void apply(const QString& key, const struct State& state);
    // `decided` evaluated on its occasions, with the tool mark of `key` on
    // the occasion a tool is chosen.
    std::function<struct State(const Context&)> markedRule(const QString& key, unsigned occasions,
                                                           std::function<State(const Context&)> decided) const;
    // Whether the catalogue puts the action of `key` in the tool group.
    static bool isToolKey(const char* key);

    struct RuleEntry {
        std::vector<QString> keys;
        unsigned occasions;
        Rule rule;
        bool markOnly = false; // a tool's mark and nothing else
    };

    QObject* m_window;
    QHash<QString, QAction*> m_actions;
    QHash<const QAction*, QString> m_keys;
    QList<QAction*> m_catalogue;
    std::array<QAction*, BoardTool::LastTool + 1> m_toolActions{};
    std::array<QActionGroup*, 7> m_groups{};
    QHash<QString, bool> m_handled;
    QList<QActionGroup*> m_handledGroups;
    std::vector<RuleEntry> m_rules;
    QSet<QString> m_toolKeys; // the tools whose rules carry the mark, once it is installed
    QSet<QString> m_adopted;
    int m_refreshing = 0;
    ContextOf m_contextOf;
    ActiveView m_activeView;
    QShortcut* m_closeShortcut = nullptr;
    QShortcut* m_resetShortcut = nullptr;
    QMenu* m_boardMenu = nullptr;
    QList<QMenu*> m_propertyMenus;
};
