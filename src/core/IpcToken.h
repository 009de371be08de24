// The proof that a request on the loopback link comes from this user's own
// program: the first instance keeps a random token in a file only this user
// can read, and a second start signs the server's challenge with it.
#pragma once

#include <QByteArray>
#include <QString>

class IpcToken {
public:
    IpcToken() = delete;

    // "hb_instance_token" in the user's runtime folder.
    static QString path();
    // Makes a new random token and stores it (mode 0600, never through a link).
    static QByteArray create();
    // The stored token; empty when there is none or it is not the user's own.
    static QByteArray read();
    static bool equal(const QByteArray& a, const QByteArray& b);
};
