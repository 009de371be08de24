// The rich-text field with its formatting bar.
#include "widgets/MRichTextEdit.h"

#include <QInputDialog>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// A text editor below a bar of formatting buttons. The codes here are bound to the buttons and
// passed to _toggle, which changes the text at the cursor; the link button asks for an address
// instead. setText accepts HTML or plain text, and toHtml sends the editor's HTML through
// linkAddresses, so bare web addresses come out as links without the editor's content changing.
enum { Bold, Italic, Underline, Bullets };
}

MRichTextEdit::MRichTextEdit(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bar = new QToolBar(this);
    m_bar->setObjectName(QStringLiteral("formatBar"));
    // The code is captured by value because the action outlives this constructor. The tip doubles
    // as the object name, so both follow the translation.
    const auto add = [this](const QString& text, const QString& tip, int what) {
        QAction* action = m_bar->addAction(text, this, [this, what] { _toggle(what); });
        action->setToolTip(tip);
        action->setObjectName(tip);
    };
    add(QStringLiteral("B"), tr("Bold"), Bold);
    add(QStringLiteral("I"), tr("Italic"), Italic);
    add(QStringLiteral("U"), tr("Underline"), Underline);
    add(QStringLiteral("\u2022"), tr("Bullet List"), Bullets);
    QAction* link = m_bar->addAction(tr("Link"), this, &MRichTextEdit::_insertLink);
    link->setObjectName(QStringLiteral("Link"));
    layout->addWidget(m_bar);
    m_edit = new QTextEdit(this);
    m_edit->setObjectName(QStringLiteral("textEdit"));
    layout->addWidget(m_edit);
}

void MRichTextEdit::setText(const QString& text)
{
    // The first character alone decides: text with a space before its first tag is shown as plain
    // text.
    if (text.startsWith(QLatin1Char('<')))
        m_edit->setHtml(text);
    else
        m_edit->setPlainText(text);
}

QString MRichTextEdit::toHtml() const
{
    return linkAddresses(m_edit->toHtml());
}

QString MRichTextEdit::toPlainText() const
{
    return m_edit->toPlainText();
}

// Walks the HTML as alternating tags and text runs. Tags are copied untouched, which protects
// addresses inside attributes, and only text outside a link is searched.
QString MRichTextEdit::linkAddresses(const QString& html)
{
    // A match runs to the next space, angle bracket or quote, so a full stop right after an
    // address becomes part of it.
    static const QRegularExpression address(QStringLiteral("https?://[^\\s<>\"']+"));
    QString out;
    out.reserve(html.size());
    int depth = 0; // inside <a ...> ... </a>
    qsizetype i = 0;
    while (i < html.size()) {
        if (html[i] == QLatin1Char('<')) {
            const qsizetype end = html.indexOf(QLatin1Char('>'), i);
            // A tag that is never closed takes the rest of the string, which ends the loop.
            const qsizetype stop = end < 0 ? html.size() : end + 1;
            const QString tag = html.mid(i, stop - i);
            // The space after the letter keeps other tags starting with a from counting as links.
            if (tag.startsWith(QLatin1String("<a "), Qt::CaseInsensitive) ||
                tag.compare(QLatin1String("<a>"), Qt::CaseInsensitive) == 0)
                ++depth;
            else if (tag.startsWith(QLatin1String("</a"), Qt::CaseInsensitive) && depth > 0)
                --depth;
            out += tag;
            i = stop;
            continue;
        }
        qsizetype next = html.indexOf(QLatin1Char('<'), i);
        if (next < 0)
            next = html.size();
        const QString text = html.mid(i, next - i);
        if (depth > 0) {
            // Already link text; wrapping it again would nest one link in another.
            out += text;
        } else {
            qsizetype at = 0;
            for (auto it = address.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                out += text.mid(at, m.capturedStart() - at);
                // A single arg call fills both places at once, so percent signs within the address
                // are not taken for placeholders.
                out += QStringLiteral("<a href=\"%1\">%1</a>").arg(m.captured());
                at = m.capturedEnd();
            }
            // What follows the last match, or the entire run if there was none.
            out += text.mid(at);
        }
        i = next;
    }
    return out;
}

void MRichTextEdit::_toggle(int what)
{
    QTextCursor cursor = m_edit->textCursor();
    // Holds just the property being changed, so merging leaves the text's other formatting alone.
    QTextCharFormat format;
    const QTextCharFormat current = cursor.charFormat();
    switch (what) {
    case Bold:
        // Any weight above normal counts as bold and is switched off.
        format.setFontWeight(current.fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
        break;
    case Italic: format.setFontItalic(!current.fontItalic()); break;
    case Underline: format.setFontUnderline(!current.fontUnderline()); break;
    case Bullets:
        if (QTextList* list = cursor.currentList()) {
            list->remove(cursor.block());
            QTextBlockFormat block = cursor.blockFormat();
            // A block can keep the list's indent after leaving it, so it is reset.
            block.setIndent(0);
            cursor.setBlockFormat(block);
        } else {
            cursor.createList(QTextListFormat::ListDisc);
        }
        // Bullets belong to paragraphs, so the character formatting below is skipped.
        return;
    }
    // This cursor is a copy, so choosing the word does not alter the visible selection.
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
    // Makes the text typed next carry the change too.
    m_edit->mergeCurrentCharFormat(format);
}

void MRichTextEdit::_insertLink()
{
    bool ok = false;
    const QString url = QInputDialog::getText(this, tr("Link"), tr("Address"), QLineEdit::Normal,
                                              QStringLiteral("https://"), &ok);
    if (!ok || url.isEmpty())
        return;
    QTextCursor cursor = m_edit->textCursor();
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorHref(url);
    // Set by hand, as the anchor properties alone do not make text look like a link.
    format.setForeground(palette().link());
    format.setFontUnderline(true);
    // Selected text is kept and becomes the link; otherwise the address itself is inserted.
    if (cursor.hasSelection())
        cursor.mergeCharFormat(format);
    else
        cursor.insertText(url, format);
}
