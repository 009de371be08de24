// Underlines the words of the project notes that the spell checker rejects.
#include "widgets/SpellHighlighter.h"

#include "widgets/spelling/SpellChecker.h"

#include <QRegularExpression>
#include <QTextCharFormat>

SpellHighlighter::SpellHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

bool SpellHighlighter::checkable(const QString& word)
{
    if (word.size() < 2)
        return false;
    bool lower = false;
    for (const QChar c : word) {
        if (c.isDigit())
            return false;
        if (c.isLower())
            lower = true;
    }
    return lower;
}

void SpellHighlighter::highlightBlock(const QString& text)
{
    const SpellChecker* checker = SpellChecker::instance();
    if (!checker)
        return;
    // Compiled once: the highlighter runs on every block that changes.
    static const QRegularExpression words(QStringLiteral("[\\p{L}\\d]+(?:['\\x{2019}][\\p{L}]+)*"));
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    format.setUnderlineColor(Qt::red);
    auto it = words.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QString word = m.captured();
        word.replace(QChar(0x2019), QLatin1Char('\''));
        if (checkable(word) && !checker->isCorrect(word))
            setFormat(int(m.capturedStart()), int(m.capturedLength()), format);
    }
}
