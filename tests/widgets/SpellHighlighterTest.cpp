/*
 * Checks which words the highlighter looks up, where it draws its underlines, and how the notes
 * editor's context menu corrects or learns a word. Underlines are read from the text layout's
 * format ranges, where QSyntaxHighlighter puts them, and not from the document's own character
 * formats. The menu test goes on to trigger the actions and look at the text and underlines that
 * result. Words added there stay in the process-wide checker, so that test needs a new made-up
 * word on each run.
 */
#include "widgets/SpellHighlighter.h"

#include "widgets/NotesEdit.h"

#include <QAction>
#include <QMenu>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

TEST(SpellHighlighter, WhichWordsAreChecked)
{
    // Single letters, all-capital words and words with a digit are skipped. U+0663 is an
    // Arabic-Indic digit, so the digit test must cover more than 0 to 9.
    const struct {
        const char* word;
        bool checked;
    } cases[] = {
        {"house", true}, {"House", true}, {"a", false},        {"NASA", false},
        {"CNC2", false}, {"abc1", false}, {"x\u0663y", false}, {"\u00e9t\u00e9", true},
        {"", false},     {"Ok", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpellHighlighter::checkable(QString::fromUtf8(c.word)), c.checked) << c.word;
}

TEST(SpellHighlighter, UnderlinesRejectedWordsOnly)
{
    QTextDocument doc;
    auto* highlighter = new SpellHighlighter(&doc);
    // The curly apostrophe is checked as ASCII and the whole match underlined.
    const QString text = QString::fromUtf8("The hosue don\u2019t NASA abc1 mortise wrongg\u2019s");
    doc.setPlainText(text);
    // Runs the pass at once, as no event loop turns in this test to run a delayed one.
    highlighter->rehighlight();
    QList<QPair<int, int>> marked;
    for (const QTextLayout::FormatRange& r : doc.firstBlock().layout()->formats()) {
        if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
            marked << qMakePair(r.start, r.length);
    }
    // This works out as {4, 5} and {34, 8}; the 8 covers "wrongg" plus the apostrophe and the s.
    const QList<QPair<int, int>> expected = {
        {int(text.indexOf("hosue")), 5},
        {int(text.indexOf("wrongg")), 8},
    };
    EXPECT_EQ(marked, expected);
}

namespace {

// A made-up word no dictionary holds: the checker is the process's and keeps
// what was added, so each call gives a word not given before.
QString unknownWord()
{
    static int given = 0;
    QString word = QStringLiteral("Blorpwood");
    // Writes the counter in base 26, lowest digit first: 0 adds nothing, 1 adds "b", 26 adds "ab".
    // Letters are used because a word with a digit would not be checked.
    for (int n = given++; n > 0; n /= 26)
        word += QChar(u'a' + n % 26);
    return word;
}

} // namespace

TEST(NotesEdit, ContextMenuOffersSuggestionsAndAddsWords)
{
    const QString unknown = unknownWord();
    NotesEdit edit;
    new SpellHighlighter(edit.document());
    edit.setPlainText(QStringLiteral("hosue ") + unknown);
    edit.resize(400, 200);
    edit.show();

    // The cursor at position 0 sits on the left edge of the text, so a few pixels to the right
    // land inside the first word.
    const QPoint onWord = edit.cursorRect(QTextCursor(edit.document())).center() + QPoint(4, 0);
    // The caller owns the menu that buildContextMenu returns.
    std::unique_ptr<QMenu> menu(edit.buildContextMenu(onWord));
    const QList<QAction*> actions = menu->actions();
    ASSERT_GT(actions.size(), 3);
    EXPECT_EQ(actions.first()->font().weight(), QFont::Bold);
    QAction* house = nullptr;
    QAction* add = nullptr;
    for (QAction* a : actions) {
        if (a->text() == "house")
            house = a;
        if (a->text() == "Add \"hosue\" to Dictionary")
            add = a;
    }
    ASSERT_TRUE(house);
    ASSERT_TRUE(add);
    // Only the word under the point is replaced; the unknown word after it must survive.
    house->trigger();
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("house ") + unknown);

    // A correct word gets the standard menu only.
    std::unique_ptr<QMenu> plain(edit.buildContextMenu(onWord));
    for (QAction* a : plain->actions())
        EXPECT_FALSE(a->text().contains("Dictionary"));

    edit.setPlainText(unknown + QStringLiteral(" and ") + unknown);
    std::unique_ptr<QMenu> second(edit.buildContextMenu(onWord));
    QAction* addWord = nullptr;
    for (QAction* a : second->actions())
        if (a->text() == QStringLiteral("Add \"%1\" to Dictionary").arg(unknown))
            addWord = a;
    ASSERT_TRUE(addWord);
    addWord->trigger();
    // Adding the word must clear the underline from both places where it occurs, not just the one
    // clicked.
    for (const QTextLayout::FormatRange& r : edit.document()->firstBlock().layout()->formats())
        EXPECT_NE(r.format.underlineStyle(), QTextCharFormat::SpellCheckUnderline);
}
