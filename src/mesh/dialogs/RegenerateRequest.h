// The "Not quite right?" panel both import dialogs show once their caller has
// handed them the context of an AI result: the request for a new version (a
// model or a height map) to the relief service, its progress, and the reply
// written to a private temporary file for the dialog to open.
#pragma once

#include <QMap>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QVariant>

#include <functional>

class ImportForm;
class NetworkResponse;
class QLineEdit;
class QPushButton;
class QWizard;
class QWidget;

class RegenerateRequest {
public:
    enum Kind { Model, Heightmap };
    // A model reply may be large; what it holds then meets the bounded readers.
    static constexpr qint64 ReplyCap = qint64(512) * 1024 * 1024;
    static constexpr int TimeoutSeconds = 300;

    RegenerateRequest(QWizard* dialog, Kind kind) : m_dialog(dialog), m_kind(kind) {}
    ~RegenerateRequest();
    RegenerateRequest(const RegenerateRequest&) = delete;
    RegenerateRequest& operator=(const RegenerateRequest&) = delete;

    // Keeps the three texts; the first call builds the panel at the bottom
    // of the relief page's left column and answers true (the dialog then
    // connects it).
    bool setContext(ImportForm& form, const QString& subject, const QString& imageB64,
                    const QString& endpoint);
    // Posts the request for `receiver`; false when nothing was sent (busy,
    // no context, nothing to describe, an address that may not carry the token).
    bool send(NetworkResponse* receiver);
    // The reply: the result is written whole to a private file named with the
    // reply's suffix, handed to `open` and removed; an empty map is a
    // transport failure.
    void finished(const QMap<QString, QVariant>& reply, const std::function<void(const QString& path)>& open);
    // A time-out or transport failure.
    void failed(const QString& text);

    // The time-out of the requests; 0 restores 300 s (for the tests).
    static void setTimeoutForTests(int seconds);

    bool contextSet = false;
    bool busy = false;
    QString subject;
    QString imageB64;
    QString endpoint;
    QLineEdit* promptEdit = nullptr;
    QPushButton* regenerateButton = nullptr;
    QPointer<QProgressDialog> progress;

private:
    void idle();
    void warn(const char* text, const QString& argument = QString()) const;

    QWizard* m_dialog;
    Kind m_kind;
};
