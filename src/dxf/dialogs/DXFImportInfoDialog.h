// The details of a partial DXF import: the reader's text in a read-only box.
#pragma once

#include <QDialog>

class QTextEdit;

class DXFImportInfoDialog : public QDialog {
    Q_OBJECT
public:
    explicit DXFImportInfoDialog(QWidget* parent = nullptr);
    void setText(const QString& text);
    QTextEdit* textEdit() const { return _textEdit; }

private:
    QTextEdit* _textEdit;
};
