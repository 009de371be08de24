// What the start screen needs of the main window: its show-on-startup flag,
// the new and open commands, the account's e-mail and the HTTP client for the
// crash-log report. The main window implements it.
#pragma once

#include "widgets/ProjectOpener.h"

#include <QString>

class NetworkManager;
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
    // The HTTP client the report goes through; null sends nothing.
    virtual NetworkManager* network() = 0;
};
