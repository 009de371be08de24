// The status bar's progress bar during a program update download: shows the
// download's title and progress, and when it ends clears the bar, emits
// finish with the stored file and deletes itself.
#pragma once

#include "mainwindow/providers/ProgramUpdateProvider.h"

#include <QObject>
#include <QPointer>
#include <QString>

class StatusController;

class MyProgressHelper : public QObject, public ProgramUpdateProvider::Listener {
    Q_OBJECT
public:
    MyProgressHelper(const QString& title, StatusController* status);
    ~MyProgressHelper() override;

    void progress(int received, int expected) override;
    void complete(const QString& file) override;

signals:
    void finish(const QString& file);

private:
    QPointer<StatusController> m_status;
};
