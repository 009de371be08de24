// Who carries out the requests a second start hands over: the main window,
// once it exists.
#pragma once

#include "core/IpcRequest.h"

#include <QList>
#include <QString>

class IpcRequestHandler {
public:
    virtual ~IpcRequestHandler() = default;
    virtual void processIpcOpenRequest(IpcRequestMode mode, QList<QString>& paths) = 0;
    virtual void userNotify() = 0;
};
