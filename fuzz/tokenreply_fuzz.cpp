// Reads the sign-in provider's token endpoint replies: the JSON of the code exchange and of a refresh (id
// token, refresh token, error and its description).
#include "FuzzSupport.h"

#include "account/GoogleSignIn.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

HB_FUZZ_SEEDS(seeds)
{
    // The answers the web services' stand-in writes for its identity provider.
    auto json = [](const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); };
    seeds.add(QStringLiteral("tokens"),
              json({{QStringLiteral("id_token"), QStringLiteral("eyJhbGciOi.eyJzdWIi.c2ln")},
                    {QStringLiteral("refresh_token"), QStringLiteral("1//0refresh")},
                    {QStringLiteral("expires_in"), 3599}}));
    seeds.add(QStringLiteral("invalid-grant"),
              json({{QStringLiteral("error"), QStringLiteral("invalid_grant")},
                    {QStringLiteral("error_description"), QStringLiteral("Bad Request")}}));
    seeds.add(QStringLiteral("error"), json({{QStringLiteral("error"), QStringLiteral("invalid_client")}}));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GoogleSignIn::parseTokenReply(FuzzSupport::bytes(data, size));
    return 0;
}
