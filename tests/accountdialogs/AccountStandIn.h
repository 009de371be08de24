// What the account dialog tests share: the stand-in of the web services with
// the account service's address (and the AI relief service's) set, the
// credentials kept in a private file, and the demo account's sign-in.
#pragma once

#include "WebServiceProcess.h"
#include "account/AccountManager.h"
#include "account/CredentialStore.h"
#include "account/GoogleSignIn.h"
#include "account/dialogs/AiRelief.h"
#include "core/TykSettings.h"
#include "platform/webservice/AccountRoutes.h"
#include "platform/webservice/IdentityRoutes.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>

#include <gtest/gtest.h>

class AccountStandInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CredentialStore::usePrivateFileOnly(true);
        ASSERT_TRUE(service.start()) << qPrintable(service.error());
        TykSettings settings;
        settings.clear();
        settings.setValue(QLatin1String(AccountManager::BaseUrlKey), service.base().toString());
        settings.setValue(QLatin1String(AiRelief::EndpointKey),
                          service.url(QStringLiteral("/genpattern_stl.php")).toString());
        settings.sync();
        QFile::remove(CredentialStore::privateFilePath());
    }
    void TearDown() override
    {
        AccountManager::destroyInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TykSettings().clear();
        QFile::remove(CredentialStore::privateFilePath());
    }
    void signIn()
    {
        ASSERT_EQ(AccountManager::getInstance()->registerLogin(IdentityRoutes::DemoEmail,
                                                               AccountRoutes::DemoPassword),
                  QString());
    }

    WebServiceProcess service;
};
