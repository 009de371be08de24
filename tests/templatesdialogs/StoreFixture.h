// The store page's tests: the stand-in with the demo account signed in, an
// account that hands its token to the picker, the store's address pointed
// at the stand-in, and scripted listing and download replies.
#pragma once

#include "PickerFixture.h"
#include "ScriptedPrompts.h"
#include "WebServiceProcess.h"

#include "core/AccountService.h"
#include "core/TykSettings.h"
#include "platform/webservice/AccountRoutes.h"
#include "platform/webservice/IdentityRoutes.h"
#include "web/StoreSite.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <functional>

// Gives each store test a running local service, a signed-in account and an application pointed at
// both. The order in SetUp matters: the service has to run before the sign-in, and the sign-in has
// to yield a token before the account is registered. Tests then script replies, show the store
// page through showStore and read its status label and list. The registered account, the store
// limits and the user folder are shared by the whole process, so TearDown resets them.
class StoreAccount : public AccountService {
public:
    // Follows from the token alone, so a test signs out halfway by clearing it; cid plays no part.
    bool isSignedIn() const override { return !token.isEmpty(); }
    QString assistantToken() override { return token; }
    QString customerId() const override { return cid; }
    QString token, cid;
};

// Records the pages the desktop would open in the browser.
class OpenedPages : public QObject {
    Q_OBJECT
public:
    OpenedPages()
    {
        // The slot is called by name through Qt's meta-object system, so "open" must stay a slot
        // with that spelling.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    }
    ~OpenedPages() override
    {
        // Ends the redirection, which applies to the whole process and not only to the test that
        // made this object.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    QList<QUrl> pages;
public slots:
    void open(const QUrl& url) { pages << url; }
};

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Files left by an interrupted run would show up as installed templates and push new names
        // on to " (2)".
        QDir(TemplateCatalog::userDir()).removeRecursively();
        // A fatal failure here skips the test body, but TearDown still runs, so TearDown must cope
        // with a set-up that stopped halfway.
        ASSERT_TRUE(service.start()) << qPrintable(service.error());
        const QJsonObject grant{{QStringLiteral("grant_type"), QStringLiteral("REGISTER")},
                                {QStringLiteral("client"), IdentityRoutes::DemoEmail},
                                {QStringLiteral("secret"), AccountRoutes::DemoPassword}};
        const QJsonObject signedIn =
            WebServiceProcess::send("POST", service.url(QStringLiteral("/api.php/auth")),
                                    QJsonDocument(QJsonObject{{QStringLiteral("auth"), grant}}).toJson())
                .json();
        account.token = signedIn.value(QStringLiteral("token")).toString();
        account.cid = signedIn.value(QStringLiteral("cid")).toString();
        // A refused sign-in or a reply without a token shows up as an empty string, and is caught
        // here instead of as odd listings later.
        ASSERT_FALSE(account.token.isEmpty());
        // Only the address is handed over; the fixture still owns the account, so TearDown has to
        // withdraw it before the member is destroyed.
        AccountService::setInstance(&account);
        TykSettings().setValue(QLatin1String(StoreSite::BaseUrlKey), service.base().toString());
        // Half of waitFor's default of 10000, so a step that runs into its limit still ends before
        // the test stops waiting.
        TemplatePickerDialog::setStoreLimits(5000, 5000, 5000);
    }
    void TearDown() override
    {
        AccountService::setInstance(nullptr);
        TemplatePickerDialog::setStoreLimits(20000, 20000, 180000);
        QDir(TemplateCatalog::userDir()).removeRecursively();
    }

    // Keeps processing events while it polls, which replies need in order to arrive. Running out
    // of time gives false and does not fail the test by itself.
    static bool waitFor(const std::function<bool()>& done, int ms = 10000)
    {
        return QTest::qWaitFor(done, ms);
    }
    // Null until the dialog has a store page, so callers that poll have to check it.
    static QLabel* status(TemplatePickerDialog& d)
    {
        return d.storePage() ? d.storePage()->findChild<QLabel*>(QStringLiteral("StoreStatus")) : nullptr;
    }
    static QListWidget* storeList(TemplatePickerDialog& d)
    {
        return d.storePage() ? d.storePage()->findChild<QListWidget*>(QStringLiteral("StoreList")) : nullptr;
    }
    // Shows the store page and waits until its listing has ended.
    static QString showStore(TemplatePickerDialog& d)
    {
        // The store's entry is the last row of the picker's list, whatever categories come before
        // it.
        QListWidget* list = PickerFixture::parts(d).list;
        emit list->itemClicked(list->item(list->count() - 1));
        // The listing is queued: it runs (and waits) inside the next events.
        QCoreApplication::processEvents();
        // The result is not checked here: a listing that never ends leaves its progress text in
        // the label, and the caller's comparison then fails on that text. Without a store page an
        // empty string is returned.
        waitFor([&] {
            QLabel* s = status(d);
            return s && !s->text().startsWith(QLatin1String("Checking")) &&
                   !s->text().startsWith(QLatin1String("Loading"));
        });
        return status(d) ? status(d)->text() : QString();
    }
    static void backToTemplates(TemplatePickerDialog& d) { PickerFixture::chip(d, QStringLiteral("All"))->click(); }

    // The ok and released flags travel in the body, so even a listing with ok false arrives with
    // status 200.
    static QJsonObject listingOf(const QJsonArray& items, bool ok = true, bool released = true)
    {
        return {{QStringLiteral("status"), 200},
                {QStringLiteral("body"), QJsonObject{{QStringLiteral("ok"), ok},
                                                     {QStringLiteral("released"), released},
                                                     {QStringLiteral("templates"), items}}}};
    }
    // One entry answers one request, in order. Must be called before the page is shown, since
    // showing it sends the request.
    bool scriptListing(const QList<QJsonObject>& replies)
    {
        return service.script(QStringLiteral("/wp-json/hobbelstane/v1/templates"), replies);
    }
    bool scriptDownload(const QList<QJsonObject>& replies)
    {
        return service.script(QStringLiteral("/wp-json/hobbelstane/v1/template-download"), replies);
    }

    PickerFixture::Parts parts(TemplatePickerDialog& d) { return PickerFixture::parts(d); }

    WebServiceProcess service;
    StoreAccount account;
    ScriptedPrompts prompts;
};
