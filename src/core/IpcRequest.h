// The request lines of the single-instance link. The server greets each
// connection with its version, its profile's key and a fresh challenge
// ("Hobbelstane 6.0 (HBserver 1.0) <profile> <challenge>"); a line is then
// "HBclient:<proof>,open,<mode>,<path>,<path>..." or "HBclient:<proof>,notify",
// ended by a line feed, where the proof is the challenge signed with the
// user's instance token, so the token itself never crosses the link. Paths
// travel as percent-encoded UTF-8, so commas, non-Latin letters and line
// breaks in a path arrive unchanged.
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

    // A new random challenge for one connection.
    static QByteArray challenge();
    // The challenge signed with the token (HMAC-SHA256, hex); empty when
    // either is empty.
    static QByteArray proof(const QByteArray& token, const QByteArray& challenge);
    // The challenge at the end of a server's greeting line.
    static QByteArray challengeOf(const QString& greeting);
    // The profile key before it; empty when the greeting names none.
    static QByteArray profileOf(const QString& greeting);

    static QByteArray openLine(const QByteArray& proof, IpcRequestMode mode, const QList<QString>& paths);
    static QByteArray commandLine(const QByteArray& proof, const QString& command);

    // Checks a received line (without its line feed) against the expected
    // proof and the request kinds; returns the line for the queue, with the
    // proof taken out, or an empty text when it is refused.
    static QString admit(const QByteArray& line, const QByteArray& expectedProof);

    // The received line with the proof blanked, for the log.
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
