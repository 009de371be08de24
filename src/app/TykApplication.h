// The program's application object: documents the desktop asks it to open go
// to the main window, or wait for it; an exception that escapes an event
// handler is caught so that one failing handler does not end the program.
#pragma once

#include <QApplication>
#include <QList>
#include <QString>

// Paths waiting for the main window, in arrival order: the command line's
// files first, then desktop file-open events before the main window exists.
extern QList<QString> m_filesToOpen;

// Opens the path in the main window, or keeps it in m_filesToOpen until the
// main window exists.
void openFile(QString path);

class TykApplication : public QApplication {
public:
    TykApplication(int& argc, char** argv);
    ~TykApplication() override;

    bool event(QEvent* event) override;
    bool notify(QObject* receiver, QEvent* event) override;
};
