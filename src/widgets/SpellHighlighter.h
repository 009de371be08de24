// Underlines the words of a text that the spell checker rejects, as the user
// types in the project notes.
#pragma once

#include <QSyntaxHighlighter>

class SpellHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    // The document is the parent and deletes the highlighter.
    explicit SpellHighlighter(QTextDocument* document);

    // Whether a word is checked at all: words with digits, single letters and
    // all-capital words (acronyms, part codes) never are.
    static bool checkable(const QString& word);

protected:
    void highlightBlock(const QString& text) override;
};
