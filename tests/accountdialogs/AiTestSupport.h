// What the AI generation tests share: the stand-in of the web services with
// the demo account signed in, the endpoint setting pointing at its AI relief
// service, scripted replies, and a wait on the event loop.
#pragma once

#include "WebServiceProcess.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <gtest/gtest.h>

class AiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000);
    // Processes events for a while.
    static void spin(int ms);

    QUrl endpoint() const;
    int aiCount() { return service.count(QStringLiteral("/genpattern_stl.php")); }
    int authCount() { return service.count(QStringLiteral("/api.php/auth")); }
    bool script(const QString& path, const QList<QJsonObject>& replies) { return service.script(path, replies); }
    bool scriptAi(const QList<QJsonObject>& replies) { return script(QStringLiteral("/genpattern_stl.php"), replies); }
    // A scripted reply whose body is `body` (status 200).
    static QJsonObject replyOf(const QJsonObject& body, int delayMs = 0);
    // The demo account's balance, asked with its own token.
    double balance();

    WebServiceProcess service;
};
