/*
 * Withdraws a dying observer from the manager, if one exists.
 */
#include "web/dialogs/DownloadProgress.h"

DownloadProgress::~DownloadProgress()
{
    if (DownloadManager* manager = DownloadManager::existing())
        manager->forgetProgress(this);
}
