// The keyboard shortcuts of the window's commands. Each key goes onto its
// action, and the action's tool tip learns it: "Rectangle Tool (R)".
#include "mainwindow/MainForm.h"

#include <QAction>
#include <QKeySequence>
#include <QSet>

#include <utility>

namespace {

struct ShortcutDef {
    const char* action; // text, or "#role"
    QKeyCombination key;
};

// In order. A key that an earlier entry already took stays with that entry:
// a key on two actions is ambiguous and would run neither.
const ShortcutDef shortcutTable[] = {
    {"Oval Tool", Qt::Key_O},
    {"Rectangle Tool", Qt::Key_R},
    {"Arc Tool", Qt::Key_A},
    {"Circle Tool", Qt::Key_C},
    {"Connected Lines Tool", Qt::Key_E},
    {"Drill Tool", Qt::Key_D},
    {"#pattern", Qt::Key_P},
    {"#pointer", Qt::Key_Home},
    {"Line Segment Tool", Qt::Key_L},
    {"Bezier Tool", Qt::Key_V},
    {"Square Tool", Qt::Key_S},
    {"Text Tool", Qt::Key_T},
    {"Trim Tool", Qt::Key_M},
    {"Edit Profile", Qt::Key_U},
    {"Front Face", Qt::CTRL | Qt::SHIFT | Qt::Key_F},
    {"Rear Face", Qt::CTRL | Qt::SHIFT | Qt::Key_R},
    {"Square Board", Qt::CTRL | Qt::SHIFT | Qt::Key_S},
    {"Align Bottom", Qt::ALT | Qt::SHIFT | Qt::Key_B},
    {"Align Left", Qt::ALT | Qt::SHIFT | Qt::Key_L},
    {"Align Right", Qt::ALT | Qt::SHIFT | Qt::Key_R},
    {"Align Top", Qt::ALT | Qt::SHIFT | Qt::Key_T},
    {"Center Group Vertically", Qt::ALT | Qt::SHIFT | Qt::Key_V},
    {"Center Group Horizontally", Qt::ALT | Qt::SHIFT | Qt::Key_H},
    {"Center Horizontally", Qt::SHIFT | Qt::Key_H},
    {"Center Vertically", Qt::SHIFT | Qt::Key_V},
    {"Flip Horizontally", Qt::CTRL | Qt::ALT | Qt::Key_H},
    {"Flip Vertically", Qt::CTRL | Qt::ALT | Qt::Key_V},
    {"Mirror Diagonally", Qt::CTRL | Qt::SHIFT | Qt::Key_D},
    {"Mirror Horizontally", Qt::CTRL | Qt::SHIFT | Qt::Key_H},
    {"Mirror Vertically", Qt::CTRL | Qt::SHIFT | Qt::Key_V},
    {"Mirror All", Qt::CTRL | Qt::SHIFT | Qt::Key_A},
    {"Rotate 180°", Qt::ALT | Qt::SHIFT | Qt::Key_H},
    {"Rotate 90° CCW", Qt::ALT | Qt::SHIFT | Qt::Key_L},
    {"Rotate 90° CW", Qt::ALT | Qt::SHIFT | Qt::Key_R},
    {"Toggle Control Points", Qt::CTRL | Qt::Key_H},
    {"Toggle Non-Endpoints", Qt::CTRL | Qt::Key_E},
    {"Select All", Qt::CTRL | Qt::Key_A},
    {"Cut", Qt::CTRL | Qt::Key_X},
    {"Copy", Qt::CTRL | Qt::Key_C},
    {"Paste", Qt::CTRL | Qt::Key_V},
    {"Undo", Qt::CTRL | Qt::Key_Z},
    {"Redo", Qt::CTRL | Qt::Key_Y},
    {"Delete", Qt::Key_Backspace},
};

// The names the tips give the commands that show no text of their own.
const std::pair<const char*, const char*> roleNames[] = {
    {"#pointer", QT_TRANSLATE_NOOP("MainForm", "Pointer")},
    {"#pattern", QT_TRANSLATE_NOOP("MainForm", "Pattern Tool")},
};

// The tip with the key appended: the part before the first opening bracket
// (white space normalised) keeps a second run from adding a second key. A
// tip names its command first: an empty one takes `name`.
QString tipWithKey(const QString& tip, const QKeySequence& key, const QString& name)
{
    const qsizetype bracket = tip.indexOf(QLatin1Char('('));
    QString base = bracket < 0 ? tip : tip.left(bracket).simplified();
    if (base.isEmpty())
        base = name;
    return base + QStringLiteral(" (") + key.toString(QKeySequence::PortableText) + QLatin1Char(')');
}

QString commandName(const char* key)
{
    for (const auto& [role, name] : roleNames) {
        if (qstrcmp(role, key) == 0)
            return MainForm::tr(name);
    }
    return QString::fromUtf8(key);
}

} // namespace

void MainForm::assignKeyboardShortcuts()
{
    QSet<int> taken;
    for (const ShortcutDef& def : shortcutTable) {
        QAction* target = action(QString::fromUtf8(def.action));
        if (!target)
            continue;
        if (taken.contains(def.key.toCombined()))
            continue;
        taken.insert(def.key.toCombined());
        const QKeySequence key(def.key);
        target->setShortcut(key);
        target->setToolTip(tipWithKey(target->toolTip(), key, commandName(def.action)));
    }
}
