// Sends crash reports to the support service as a multipart form over HTTPS.
#pragma once

#include "core/CrashUploader.h"

#include <QUrl>

class SupportUploader : public CrashUploader {
public:
    // The support service's base address comes from the setting
    // "support/baseUrl"; the path "/support_upload.php" is fixed.
    static QUrl uploadUrl();

    void send(const CrashUploadForm& form, QObject* owner, std::function<void(bool ok)> done) override;
};
