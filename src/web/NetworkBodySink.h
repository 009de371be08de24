// Takes a file reply's body as it arrives, for a download that is stored
// while it comes rather than held whole first (a large installer).
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

class NetworkBodySink {
public:
    virtual ~NetworkBodySink() = default;
    // A file reply starts: `head` holds its "mime" and "filename" as the
    // decoded reply names them. False: the body is not wanted (it is read
    // and dropped).
    virtual bool bodyStarts(const QMap<QString, QVariant>& head) = 0;
    // The next bytes of the body, in order. False: no more are wanted.
    virtual bool bodyData(const QByteArray& bytes) = 0;
};
