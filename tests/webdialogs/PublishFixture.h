// The publish dialog's tests: the stand-in with the demo account signed in,
// an account that counts how often its token was dropped, the store's address
// pointed at the stand-in, scripted prompts, pages recorded instead of opened,
// and the dialog's parts found by name.
#pragma once

#include "ScriptedPrompts.h"
#include "WebServiceProcess.h"

#include "core/AccountService.h"
#include "core/TykSettings.h"
#include "platform/webservice/AccountRoutes.h"
#include "platform/webservice/IdentityRoutes.h"
#include "web/StoreSite.h"
#include "web/dialogs/InstrSection.h"
#include "web/dialogs/PublishPatternDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace PublishFixture {

// Signed in as long as the token is not empty. Tests set the fields directly to change who is
// asking or to sign out.
class CountingAccount : public AccountService {
public:
    bool isSignedIn() const override { return !token.isEmpty(); }
    QString assistantToken() override { return token; }
    QString customerId() const override { return cid; }
    // Only counts. The token stays as it is, so a dialog that asks again gets the same one, and a
    // test can tell how often it was reported as unusable.
    void forgetAssistantToken() override { ++forgotten; }
    QString token, cid;
    int forgotten = 0;
};

class OpenedPages : public QObject {
    Q_OBJECT
public:
    OpenedPages()
    {
        // The slot is found by its name at run time, so it must remain a slot called "open". The
        // destructor removes both handlers, as they would otherwise refer to a destroyed object.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    }
    ~OpenedPages() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    QList<QUrl> pages;
public slots:
    void open(const QUrl& url) { pages << url; }
};

// Looks the widgets up once by object name. The dialog owns them, so a Parts must not be used
// after its dialog is gone. A name that is not found gives a null pointer, so renaming a widget in
// the dialog means changing it here too.
struct Parts {
    explicit Parts(PublishPatternDialog& d)
        : title(d.findChild<QLineEdit*>(QStringLiteral("PublishTitle")))
        , free(d.findChild<QCheckBox*>(QStringLiteral("PublishFree")))
        , price(d.findChild<QDoubleSpinBox*>(QStringLiteral("PublishPrice")))
        , description(d.findChild<QPlainTextEdit*>(QStringLiteral("PublishDescription")))
        , assist(d.findChild<QPushButton*>(QStringLiteral("PublishAssist")))
        , tags(d.findChild<QComboBox*>(QStringLiteral("PublishTags")))
        , summary(d.findChild<QLabel*>(QStringLiteral("PublishTagSummary")))
        , rights(d.findChild<QCheckBox*>(QStringLiteral("PublishRights")))
        , status(d.findChild<QLabel*>(QStringLiteral("PublishStatus")))
        , publish(d.findChild<QPushButton*>(QStringLiteral("PublishButton")))
        , size(d.findChild<QLabel*>(QStringLiteral("PublishSize")))
        , tabs(d.findChild<QTabWidget*>(QStringLiteral("PublishTabs")))
        , files(d.findChild<QListWidget*>(QStringLiteral("PublishFiles")))
        , steps(d.findChild<InstrSectionList*>(QStringLiteral("PublishSteps")))
        , final(d.findChild<InstrSectionEditor*>(QStringLiteral("PublishFinal")))
        , appendixes(d.findChild<InstrSectionList*>(QStringLiteral("PublishAppendixes")))
    {
    }
    QLineEdit* keywords(PublishPatternDialog& d) const
    {
        return d.findChild<QLineEdit*>(QStringLiteral("PublishKeywords"));
    }
    // Null if the list uses some other kind of model, so the cast doubles as a check on what the
    // dialog installed.
    QStandardItemModel* tagModel() const { return qobject_cast<QStandardItemModel*>(tags->model()); }

    QLineEdit* title;
    QCheckBox* free;
    QDoubleSpinBox* price;
    QPlainTextEdit* description;
    QPushButton* assist;
    QComboBox* tags;
    QLabel* summary;
    QCheckBox* rights;
    QLabel* status;
    QPushButton* publish;
    QLabel* size;
    QTabWidget* tabs;
    QListWidget* files;
    InstrSectionList* steps;
    InstrSectionEditor* final;
    InstrSectionList* appendixes;
};

// Put before each path in script, so tests name only the part after it. Being inline, it is one
// object however many sources include this header.
inline const QString Prefix = QStringLiteral("/wp-json/hobbelstane/v1/");

class PublishTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start()) << qPrintable(service.error());
        const QJsonObject grant{{QStringLiteral("grant_type"), QStringLiteral("REGISTER")},
                                {QStringLiteral("client"), IdentityRoutes::DemoEmail},
                                {QStringLiteral("secret"), AccountRoutes::DemoPassword}};
        // Signs in with a real request instead of an invented token, because the service has to
        // recognise the token when the dialog sends it later.
        const QJsonObject signedIn =
            WebServiceProcess::send("POST", service.url(QStringLiteral("/api.php/auth")),
                                    QJsonDocument(QJsonObject{{QStringLiteral("auth"), grant}}).toJson())
                .json();
        account.token = signedIn.value(QStringLiteral("token")).toString();
        account.cid = signedIn.value(QStringLiteral("cid")).toString();
        // Stops here if the sign-in failed, as every later step would otherwise fail for a reason
        // that is harder to see.
        ASSERT_FALSE(account.token.isEmpty());
        AccountService::setInstance(&account);
        pointStoreAt(service.base().toString());
    }
    void TearDown() override
    {
        AccountService::setInstance(nullptr);
        // Limits and default locale belong to the process. Setting them back keeps a test that
        // shortened the limits or switched the language from affecting the next one.
        PublishPatternDialog::setLimits(15000, 60000, 60000);
        QLocale::setDefault(QLocale::c());
    }

    static void pointStoreAt(const QString& base) { TykSettings().setValue(QLatin1String(StoreSite::BaseUrlKey), base); }

    // Runs the event loop while it waits, so replies and timers are handled. Returns false if the
    // condition still does not hold when the time is up.
    static bool waitFor(const std::function<bool()>& done, int ms = 10000)
    {
        return QTest::qWaitFor(done, ms);
    }
    // Until the tag list has loaded or fallen back.
    static bool tagsSettled(PublishPatternDialog& d)
    {
        Parts p(d);
        // Compares the exact text, including the single ellipsis character. If the dialog's
        // wording changes, this must follow, or the wait would end at once.
        return waitFor([&] { return p.summary->text() != QStringLiteral("Loading tags…"); });
    }
    // Presses the publish button (rights accepted) and waits for the outcome:
    // a question asked or the dialog closed.
    void publish(PublishPatternDialog& d)
    {
        Parts p(d);
        p.rights->setChecked(true);
        // Counted before the click, because a question may be asked while click is still running
        // and would then be missed as new.
        const qsizetype before = prompts.asked.size();
        p.publish->click();
        // Ends on either outcome and passes no result on, so the calling test checks which one it
        // got.
        waitFor([&] { return prompts.asked.size() > before || d.result() == QDialog::Accepted; }, 15000);
    }
    // Asks the service each time, so the parts are those of the latest upload it has kept.
    QJsonArray receivedParts() { return service.kept(QStringLiteral("publish-received")).value(QStringLiteral("parts")).toArray(); }
    QStringList receivedNames()
    {
        // Keeps the order in which the parts arrived and any repeated names, so tests can check
        // both.
        QStringList names;
        for (const QJsonValue& v : receivedParts())
            names << v.toObject().value(QStringLiteral("name")).toString();
        return names;
    }
    // Gives the first part of that name, or an empty object if there is none; receivedValue then
    // returns an empty string.
    QJsonObject receivedPart(const QString& name)
    {
        for (const QJsonValue& v : receivedParts())
            if (v.toObject().value(QStringLiteral("name")).toString() == name)
                return v.toObject();
        return {};
    }
    QString receivedValue(const QString& name) { return receivedPart(name).value(QStringLiteral("value")).toString(); }
    bool script(const QString& path, const QList<QJsonObject>& replies) { return service.script(Prefix + path, replies); }
    static QJsonObject reply(int status, const QJsonObject& body, int delay = 0)
    {
        // The delay is added only when it is not zero, so ordinary replies carry just a status and
        // a body.
        QJsonObject r{{QStringLiteral("status"), status}, {QStringLiteral("body"), body}};
        if (delay)
            r.insert(QStringLiteral("delay"), delay);
        return r;
    }

    // Destroyed from the last to the first, so the link handlers are removed first and the service
    // goes last.
    WebServiceProcess service;
    CountingAccount account;
    ScriptedPrompts prompts;
    OpenedPages opened;
};

} // namespace PublishFixture
