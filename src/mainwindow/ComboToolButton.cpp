// The combo tool button's two modes and the style sheets of its two sizes.
#include "mainwindow/ComboToolButton.h"

#include "widgets/HbTheme.h"

#include <QAction>
#include <QActionGroup>

// A null group is accepted and gives a button with an empty menu. The group's actions are read
// once, here, so an action added to the group later does not join the button.
ComboToolButton::ComboToolButton(QActionGroup* group, QWidget* parent)
    : RibbonButton(parent)
{
    init(group ? group->actions() : QList<QAction*>());
}

ComboToolButton::ComboToolButton(const QList<QAction*>& actions, QWidget* parent)
    : RibbonButton(parent)
{
    init(actions);
}

void ComboToolButton::init(const QList<QAction*>& actions)
{
    setCheckable(true);
    setPopupMode(QToolButton::MenuButtonPopup);
    addActions(actions);
    // Connected once for the life of the button: helper sees each triggered entry in both modes
    // and sorts out by the button's state what has to change.
    connect(this, &QToolButton::triggered, this, &ComboToolButton::helper);
}

QString ComboToolButton::compactStyleSheet(int themeMode)
{
    const bool dark = themeMode == 1;
    const QString hover = dark ? QStringLiteral("#4A4A4A") : QStringLiteral("#D6E4F5");
    const QString checked = dark ? QStringLiteral("#3A3A3A") : QStringLiteral("#C2D8F0");
    // The checked:hover rule comes last and repeats %2, so a checked button keeps its checked
    // colour under the mouse. arg() fills both places of %2 with the same value.
    return QStringLiteral(
               "QToolButton { background: transparent; border: none; padding: 2px; }"
               "QToolButton[popupMode='1'] { margin-left: 2px; }"
               "QToolButton::menu-button { subcontrol-origin: content; right: 0px; width: 0px; border: none; "
               "padding-left: 12px; }"
               "QToolButton::menu-arrow { top: 18px; }"
               "QToolButton::menu-arrow:hover { right: 0px; }"
               "QToolButton::menu-indicator { image: none; }"
               "QToolButton:hover { background:%1; border:none; border-radius:3px; }"
               "QToolButton:checked { background:%2; border:none; border-radius:3px; }"
               "QToolButton:checked:hover { background:%2; border:none; border-radius:3px; }")
        .arg(hover, checked);
}

// Read anew on each call, and the style sheet is chosen from it, so the icon size has to be set
// before enableDefaultActions or disableDefaultActions runs.
bool ComboToolButton::isLarge() const
{
    return iconSize() == QSize(largeIconSide, largeIconSide);
}

// Takes the first checked action in the order they were added, else the first one even if it is
// disabled. Null means that the button has no actions.
QAction* ComboToolButton::firstCheckedOrFirst() const
{
    const QList<QAction*> list = actions();
    for (QAction* each : list) {
        if (each->isChecked())
            return each;
    }
    return list.isEmpty() ? nullptr : list.first();
}

void ComboToolButton::enableDefaultActions()
{
    if (QAction* chosen = firstCheckedOrFirst())
        setDefaultAction(chosen);
    setStyleSheet(isLarge() ? QStringLiteral("QToolButton::menu-button { border: none; }")
                            : compactStyleSheet(HbTheme::currentMode()));
}

void ComboToolButton::disableDefaultActions(const QIcon& icon)
{
    QAction* shown = firstCheckedOrFirst();
    if (icon.isNull()) {
        // From here on helper copies the icon of each chosen entry. Until the first choice the
        // button shows the checked or first entry.
        m_followChoice = true;
        if (shown) {
            setIcon(shown->icon());
            setToolTip(shown->text());
        }
    } else {
        setIcon(icon);
        if (shown)
            setToolTip(shown->text());
    }
    setPopupMode(QToolButton::InstantPopup);
    setStyleSheet(isLarge() ? QStringLiteral("QToolButton::menu-indicator { image: none; }")
                            : compactStyleSheet(HbTheme::currentMode()));
}

// A default action means default-action mode, and the chosen entry becomes the new default.
// Without one, the icon and tip follow the choice, or with a fixed icon the tip alone does, unless
// the property hbFixedTip holds it.
void ComboToolButton::helper(QAction* action)
{
    if (!action)
        return;
    if (defaultAction()) {
        setDefaultAction(action);
    } else if (m_followChoice) {
        setIcon(action->icon());
        setToolTip(action->text());
    } else if (!property("hbFixedTip").toBool()) {
        setToolTip(action->text());
    }
}

// Does nothing without a default action, so it can be called in either mode. If no action is
// enabled, the disabled default stays.
void ComboToolButton::updateDefaultAction()
{
    // The button's own enabled state is not asked: it mirrors its default
    // action, so a disabled default would always stop the move.
    QAction* current = defaultAction();
    if (!current || current->isEnabled())
        return;
    for (QAction* each : actions()) {
        if (each->isEnabled()) {
            setDefaultAction(each);
            return;
        }
    }
}
