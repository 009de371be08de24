// Where the account's secrets are kept: the account token and the identity
// provider's refresh token (and the provider's client secret). The desktop
// keyring holds them when a Secret Service answers on the session bus;
// otherwise a file of mode 0600 in the user's config folder, replaced whole
// through a temporary file that is never readable by others. Entries are
// keyed by the address of the service that issued them, so a token only goes
// back to where it came from. Passwords are never kept.
#pragma once

#include <QString>

class CredentialStore {
public:
    enum Backend { Keyring, PrivateFile };

    // `origin`: the issuing service's address (scheme, host and port).
    explicit CredentialStore(const QString& origin);

    QString read(const QString& name) const;
    bool write(const QString& name, const QString& value);
    bool remove(const QString& name);

    // The keyring when a Secret Service answers, else the private file.
    static Backend backend();
    // Tests and headless runs: the private file only.
    static void usePrivateFileOnly(bool only);
    static QString privateFilePath();

private:
    QString m_origin;
};
