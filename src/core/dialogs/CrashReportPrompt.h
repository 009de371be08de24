// Offers, after a crash, to send the crashed run's logs (and the last
// project, when the user allows it) to support, once someone is signed in.
#pragma once

#include <QList>
#include <QString>

class QWidget;

class CrashReportPrompt {
public:
    CrashReportPrompt() = delete;

    // Waits for sign-in up to 30 checks `retryMs` apart, then asks.
    static void maybePrompt(QWidget* parent, int retryMs = 2000);
    // Sends the files through the installed uploader and tells the user how
    // it went; the staging folder goes afterwards.
    static void upload(QWidget* parent, const QList<QString>& files);

    static int signInWaits();
};
