// Listeners to the network state, and who answers a proxy's request for a
// login.
#pragma once

class QNetworkProxy;
class QAuthenticator;

class NetworkStatus {
public:
    virtual ~NetworkStatus() = default;
    virtual void netAccessible(bool accessible) = 0;
    virtual void netOnline(bool online) = 0;
    // True when it filled in the credentials.
    virtual bool netProxyAuth(const QNetworkProxy& proxy, QAuthenticator* authenticator) = 0;
};
