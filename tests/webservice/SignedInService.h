// The stand-in started for one test with the demo account signed in: its
// token and computer id, and JSON posts to its routes.
#pragma once

#include "WebServiceProcess.h"

#include "platform/webservice/AccountRoutes.h"
#include "platform/webservice/IdentityRoutes.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

class SignedInService : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start()) << qPrintable(service.error());
        const QJsonObject grant{{QStringLiteral("grant_type"), QStringLiteral("REGISTER")},
                                {QStringLiteral("client"), IdentityRoutes::DemoEmail},
                                {QStringLiteral("secret"), AccountRoutes::DemoPassword}};
        const QJsonObject signedIn = post(QStringLiteral("/api.php/auth"), {{QStringLiteral("auth"), grant}});
        token = signedIn.value(QStringLiteral("token")).toString();
        cid = signedIn.value(QStringLiteral("cid")).toString();
        ASSERT_FALSE(token.isEmpty());
    }

    QJsonObject post(const QString& path, const QJsonObject& body)
    {
        return WebServiceProcess::send("POST", service.url(path), QJsonDocument(body).toJson(QJsonDocument::Compact))
            .json();
    }
    // The body with the demo account's token and computer id.
    QJsonObject signedBody(QJsonObject body) const
    {
        body.insert(QStringLiteral("token"), token);
        body.insert(QStringLiteral("cid"), cid);
        return body;
    }

    WebServiceProcess service;
    QString token;
    QString cid;
};
