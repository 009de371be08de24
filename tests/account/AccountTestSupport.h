// What the account tests share: the stand-in of the web services, settings
// pointing the account and the identity provider at it, the browser played
// by the test, and a wait on the event loop.
#pragma once

#include "BrowserStandIn.h"
#include "WebServiceProcess.h"

#include <QString>

#include <functional>
#include <gtest/gtest.h>

class AccountTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Processes events until the condition holds or the time runs out.
    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000);
    // Every byte the program stored: settings and credentials.
    static QByteArray storedBytes();
    static QString credentialsFile();
    static QString storedSecret(const QString& name);
    static void storeSecret(const QString& name, const QString& value);
    int authCount() { return service.count(QStringLiteral("/api.php/auth")); }
    int tokenCount() { return service.count(QStringLiteral("/token")); }

    WebServiceProcess service;
    BrowserStandIn browser;
};
