// The observer of one asynchronous download: hears the bytes received and,
// once, the stored file's name (empty when the download failed). Destroying
// an observer withdraws it, so a destroyed observer is never called.
#pragma once

#include "web/dialogs/DownloadManager.h"

#include <QString>

class DownloadProgress {
public:
    virtual ~DownloadProgress();
    // `expected` is 0 or less until the size is announced.
    virtual void progress(int received, int expected) = 0;
    virtual void complete(DownloadManager::DLTypeEnum kind, QString name, QString file) = 0;
};
