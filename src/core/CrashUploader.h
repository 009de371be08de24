// How a crash report leaves the computer: the form the crash reporter fills
// in, and the interface of whoever can send it (the web client implements it,
// so the reporter needs no network code of its own).
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QObject;

struct CrashUploadForm {
    // Text parts in order ("cid", "token", "description").
    QList<QPair<QString, QString>> fields;
    // Files attached as "files[]" parts; those that do not open are left out.
    QList<QString> files;
};

class CrashUploader {
public:
    virtual ~CrashUploader() = default;

    // Sends the form; `done` runs once with whether it arrived. The transfer
    // lives no longer than `owner`.
    virtual void send(const CrashUploadForm& form, QObject* owner, std::function<void(bool ok)> done) = 0;

    static CrashUploader* instance();
    static void setInstance(CrashUploader* uploader);
};
