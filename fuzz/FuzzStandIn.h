// Replies of the web services' local stand-in, for the seeds of the targets
// that read them: its routes answer a request body in process, without a
// server running.
#pragma once

#include "platform/webservice/AccountRoutes.h"
#include "platform/webservice/IdentityRoutes.h"
#include "platform/webservice/WebService.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace FuzzStandIn {

inline QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// What the stand-in's route answers to the body; empty without a route.
inline QByteArray answer(WebService& web, const QByteArray& method, const QString& path, const QJsonObject& body)
{
    ServiceCall call;
    call.method = method;
    call.path = path;
    call.body = json(body);
    const ServiceHandler* handler = web.routes().find(method, path);
    return handler ? (*handler)(call).body : QByteArray();
}

// An account token request with these credentials.
inline QJsonObject authBody(QJsonObject fields)
{
    fields.insert(QStringLiteral("grant_type"), QStringLiteral("REGISTER"));
    return QJsonObject{{QStringLiteral("auth"), fields}};
}

// The stand-in's answer to the demo account's login (its token and computer
// id), the demo account made first.
inline QByteArray demoSignIn(WebService& web)
{
    web.accounts().seedDemoAccount();
    return answer(web, "POST", AccountRoutes::AuthPath,
                  authBody({{QStringLiteral("client"), IdentityRoutes::DemoEmail},
                            {QStringLiteral("secret"), AccountRoutes::DemoPassword}}));
}

} // namespace FuzzStandIn
