// The main window's part of a second start: the files a second start of the
// program hands over are opened here (projects and patterns, collections into
// the library, a pattern converted between two files), and the window comes
// to the front. Start-up makes it for the window and gives it to the request
// queue.
#pragma once

#include "core/IpcRequestHandler.h"

#include <functional>

class MainFormShell;

class MainFormRequestHandler : public IpcRequestHandler {
public:
    // Copies a collection file into the library folder; false when it did not.
    using CollectionImport = std::function<bool(const QString& path)>;

    MainFormRequestHandler(MainFormShell& window, CollectionImport importCollection);

    void processIpcOpenRequest(IpcRequestMode mode, QList<QString>& paths) override;
    void userNotify() override;

private:
    MainFormShell& m_window;
    CollectionImport m_importCollection;
};
