// The busy window shown while a board compiles: an endless bar, the text and
// the elapsed time, refreshed every half second while events are processed.
// It lives on the stack of the code that compiles.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <memory>

class QProgressDialog;
class QWidget;

class CompileBusyDialog {
public:
    CompileBusyDialog(QWidget* parent, const QString& text);
    ~CompileBusyDialog();
    CompileBusyDialog(const CompileBusyDialog&) = delete;
    CompileBusyDialog& operator=(const CompileBusyDialog&) = delete;

    void setText(const QString& text);
    // The label for an elapsed time: the text (or the default one), the
    // minutes and seconds, and after 45 s the note on long compiles.
    static QString labelText(const QString& text, qint64 elapsedMs);
    QProgressDialog* dialog() const { return m_dialog.get(); }

private:
    void update();

    QString m_text;
    std::unique_ptr<QProgressDialog> m_dialog;
    QElapsedTimer m_elapsed;
    QTimer m_timer;
};
