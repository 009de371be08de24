// A tool button carrying a family of actions as its drop-down menu. It shows
// either the action chosen last (default-action mode: a click runs it) or a
// fixed icon (a click opens the menu).
#pragma once

#include "platform/ribbon/RibbonButton.h"

#include <QIcon>
#include <QList>

class QAction;
class QActionGroup;

class ComboToolButton : public RibbonButton {
    Q_OBJECT
public:
    // The icon size of large (ribbon) buttons; every other size is compact.
    static constexpr int largeIconSide = 40;

    ComboToolButton(QActionGroup* group, QWidget* parent);
    ComboToolButton(const QList<QAction*>& actions, QWidget* parent);

    // The button shows and triggers a default action: the first checked
    // action, else the first.
    void enableDefaultActions();
    // The button shows `icon` (or, when it is null, the icon of the entry
    // chosen last) and a click opens its menu.
    void disableDefaultActions(const QIcon& icon);
    // Moves the default action off a disabled action to the first enabled one.
    void updateDefaultAction();
    bool followsChoice() const { return m_followChoice; }

    // The compact style sheet in the colours of a theme mode (1 dark).
    static QString compactStyleSheet(int themeMode);

public slots:
    void helper(QAction* action);

private:
    void init(const QList<QAction*>& actions);
    bool isLarge() const;
    QAction* firstCheckedOrFirst() const;

    bool m_followChoice = false;
};
