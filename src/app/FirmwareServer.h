// What "--fwcheck" asks of the maker's download service: the newest
// firmware it lists for a major version. The download manager installs
// one; without it the server counts as listing none.
#pragma once

#include <QStringList>

class FirmwareServer {
public:
    virtual ~FirmwareServer() = default;
    // The version as texts (major, minor, build); empty when the server lists
    // none or cannot be reached.
    virtual QStringList latestAvailable(int major, int downloadType) = 0;

    static FirmwareServer* instance();
    static void setInstance(FirmwareServer* server);
};
