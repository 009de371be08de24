// What the start screen needs of the main window: its show-on-startup flag,
// the new and open commands, the account's e-mail and the sending of the
// crash-log report. The main window implements it.
#pragma once

#include "widgets/ProjectOpener.h"

#include <QMap>
#include <QString>
#include <QVariant>

class QUrl;
class QWidget;

class StartWizardHost : public ProjectOpener {
public:
    virtual ~StartWizardHost() = default;

    virtual QWidget* hostWindow() = 0;
    virtual bool showOnStartup() const = 0;
    virtual void setShowOnStartup(bool show) = 0;
    virtual void fileNew() = 0;
    virtual void fileOpen() = 0;
    using ProjectOpener::fileOpen;
    // The signed-in account's e-mail; empty when no login is stored.
    virtual QString accountEmail() const = 0;
    // Posts the crash-log report (its form fields) to the address, through the
    // program's HTTP client.
    virtual void sendReport(const QUrl& address, const QMap<QString, QVariant>& report) = 0;
};
