// The editor of the project notes with the spell checker's suggestion menu.
#include "widgets/NotesEdit.h"

#include "widgets/SpellHighlighter.h"
#include "widgets/spelling/SpellChecker.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTextBlock>

// Puts spelling entries on top of the standard context menu when the word under the mouse is
// rejected, and otherwise returns the standard menu as it is. contextMenuEvent() runs the menu and
// deletes it; a chosen suggestion replaces the word in the text, while the dictionary entry goes
// to addToDictionary(), which has the whole document highlighted again.
QMenu* NotesEdit::buildContextMenu(const QPoint& pos)
{
    QMenu* menu = createStandardContextMenu(pos);
    // A separate cursor, so that selecting the word leaves the user's own caret and selection
    // alone.
    QTextCursor cursor = cursorForPosition(pos);
    cursor.select(QTextCursor::WordUnderCursor);
    const QString word = cursor.selectedText();

    SpellChecker* checker = SpellChecker::instance();
    if (!checker || !SpellHighlighter::checkable(word) || checker->isCorrect(word))
        return menu;

    QList<QAction*> actions;
    const QStringList suggestions = checker->suggestions(word, 8);
    for (const QString& s : suggestions) {
        auto* action = new QAction(s, menu);
        QFont font = action->font();
        font.setWeight(QFont::Bold);
        action->setFont(font);
        // The captured cursor still has the word selected, so insertText() replaces it;
        // setTextCursor() then leaves the caret behind the new word.
        connect(action, &QAction::triggered, this, [this, cursor, s]() {
            QTextCursor replace(cursor);
            replace.insertText(s);
            setTextCursor(replace);
        });
        actions << action;
    }
    if (suggestions.isEmpty()) {
        auto* none = new QAction(tr("(no suggestions)"), menu);
        none->setEnabled(false);
        actions << none;
    }
    auto* add = new QAction(tr("Add \"%1\" to Dictionary").arg(word), menu);
    connect(add, &QAction::triggered, this, [this, word]() { addToDictionary(word); });
    actions << add;
    auto* separator = new QAction(menu);
    separator->setSeparator(true);
    actions << separator;

    const QList<QAction*> standard = menu->actions();
    // Inserting before a null action appends, which covers an empty standard menu.
    menu->insertActions(standard.isEmpty() ? nullptr : standard.first(), actions);
    return menu;
}

void NotesEdit::addToDictionary(const QString& word)
{
    if (SpellChecker* checker = SpellChecker::instance())
        checker->addWord(word);
    QTextDocument* doc = document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        doc->markContentsDirty(b.position(), b.length());
    // The highlighter is found as a child of the document, which it is when constructed with that
    // document.
    if (auto* highlighter = doc->findChild<QSyntaxHighlighter*>())
        highlighter->rehighlight();
}

void NotesEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = buildContextMenu(event->pos());
    menu->exec(event->globalPos());
    // exec() returns only after the menu has closed; the menu's actions are its children and go
    // with it.
    delete menu;
}
