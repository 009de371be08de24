// The request lines of the single-instance link. A line is
// "HBclient:<token>,open,<mode>,<path>,<path>..." or "HBclient:<token>,notify",
// ended by a line feed. Paths travel as percent-encoded UTF-8, so commas,
// non-Latin letters and line breaks in a path arrive unchanged.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

using IpcRequestMode = unsigned;

class IpcRequest {
public:
    IpcRequest() = delete;

    static constexpr const char* ClientTag = "HBclient";
    // Longer lines are dropped: no honest request comes near it.
    static constexpr qsizetype MaxLineBytes = 1 << 20;

    static QByteArray openLine(const QByteArray& token, IpcRequestMode mode, const QList<QString>& paths);
    static QByteArray commandLine(const QByteArray& token, const QString& command);

    // Checks a received line (without its line feed) against the token and
    // the request kinds; returns the line for the queue, with the token taken
    // out, or an empty text when it is refused.
    static QString admit(const QByteArray& line, const QByteArray& token);

    // The received line with the token blanked, for the log.
    static QString forLog(const QByteArray& line);

    struct Parsed {
        QString command;
        bool hasMode = false;
        IpcRequestMode mode = 0;
        QList<QString> paths;
    };
    // The queue's reading of a request; an empty command when it has fewer
    // than two fields.
    static Parsed parse(const QString& request);
};
