// A rich-text field with its own formatting bar (bold, italic, underline,
// bullet list, link), used for descriptions that are stored as HTML.
#pragma once

#include <QWidget>

class QTextEdit;
class QToolBar;

class MRichTextEdit : public QWidget {
    Q_OBJECT
public:
    explicit MRichTextEdit(QWidget* parent = nullptr);

    // Text that starts with '<' is read as HTML, anything else as plain text.
    void setText(const QString& text);
    // The document as HTML, with bare web addresses in the text made links.
    QString toHtml() const;
    QString toPlainText() const;
    QTextEdit* textEdit() const { return m_edit; }
    QToolBar* formatBar() const { return m_bar; }

    // Wraps every http(s) address in `html`'s text (outside tags and links)
    // in a link to itself.
    static QString linkAddresses(const QString& html);

private:
    void _toggle(int what);
    void _insertLink();

    QTextEdit* m_edit = nullptr;
    QToolBar* m_bar = nullptr;
};
