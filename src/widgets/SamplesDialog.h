// The sample project chooser: one row per sample project of a folder.
#pragma once

#include <QList>
#include <QMainWindow>

class DialogButton;
class ProjectOpener;
class QDir;

class SamplesDialog : public QMainWindow {
    Q_OBJECT
public:
    SamplesDialog(QWidget* parent, QDir* dir, ProjectOpener* form);

    const QList<DialogButton*>& buttons() const { return m_buttons; }

private:
    // Grows with the folder rather than stopping at a fixed count.
    QList<DialogButton*> m_buttons;
};
