// "Find Elements" with its real progress dialog against the stand-in: Stop
// pressed while the plan is on its way ends with no concept request.
#include "generators/dialogs/AiLayersProgressDialog.h"

#include "DialogTestSupport.h"
#include "WebServiceProcess.h"
#include "account/AccountManager.h"
#include "account/CredentialStore.h"
#include "account/GoogleSignIn.h"
#include "core/TykSettings.h"
#include "platform/webservice/AccountRoutes.h"
#include "platform/webservice/IdentityRoutes.h"

#include <QFile>
#include <QJsonObject>
#include <QPainter>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct FindProgress : ::testing::Test {
    void SetUp() override
    {
        CredentialStore::usePrivateFileOnly(true);
        ASSERT_TRUE(service.start()) << qPrintable(service.error());
        TykSettings settings;
        settings.clear();
        // Both addresses are stored before this fixture first asks for the AccountManager, so the
        // registration below already goes to the service just started.
        settings.setValue(QLatin1String(AccountManager::BaseUrlKey), service.base().toString());
        settings.setValue(QStringLiteral("genpattern/stl_endpoint"),
                          service.url(QStringLiteral("/genpattern_stl.php")).toString());
        settings.sync();
        QFile::remove(CredentialStore::privateFilePath());
        // registerLogin reports by text: an empty string is success, and anything else is shown by
        // the failed comparison.
        ASSERT_EQ(AccountManager::getInstance()->registerLogin(IdentityRoutes::DemoEmail, AccountRoutes::DemoPassword),
                  QString());
    }
    void TearDown() override
    {
        // The manager is a singleton that would outlive this test's service, so it is dropped here
        // and the next test starts from a new one.
        AccountManager::destroyInstance();
        TykSettings().clear();
        QFile::remove(CredentialStore::privateFilePath());
    }
    // Two black discs 30 pixels wide with a white gap of about 30 between them (x 10 to 40 and 70
    // to 100), so a full run has exactly two separate elements to find.
    static QImage discs()
    {
        QImage picture(120, 60, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRect(10, 10, 30, 30));
        painter.drawEllipse(QRect(70, 10, 30, 30));
        return picture;
    }
    WebServiceProcess service;
};

} // namespace

TEST_F(FindProgress, StopDuringThePlanAsksNoConcept)
{
    // The stand-in's own plan, after a delay in which the user presses Stop.
    ASSERT_TRUE(service.script(QStringLiteral("/genlayers.php"),
                               {QJsonObject{{QStringLiteral("status"), 0}, {QStringLiteral("delay"), 600}}}));
    QWidget window;
    AiLayersProgressDialog progress(&window);
    ASSERT_TRUE(progress.dialog());
    EXPECT_EQ(progress.dialog()->windowTitle(), QStringLiteral("Find Elements"));
    EXPECT_EQ(progress.dialog()->labelText(), QStringLiteral("Looking at the design..."));
    // Armed before the blocking call below; it fires from the event loop that runs while
    // findElements waits. At 200 ms it falls well inside the scripted delay of 600.
    QTimer::singleShot(200, progress.dialog(), &QProgressDialog::cancel);
    QList<LayerElement> elements;
    QString message;
    EXPECT_FALSE(AiLayers::findElements(&progress, discs(), elements, &message));
    EXPECT_EQ(message, QStringLiteral("Stopped before anything was found."));
    // Just the plan's own request: a further one on this route would make the count 2.
    EXPECT_EQ(service.count(QStringLiteral("/genlayers.php")), 1);
}

TEST_F(FindProgress, AFullRunStepsThroughTheElements)
{
    QWidget window;
    AiLayersProgressDialog progress(&window);
    QList<LayerElement> elements;
    QString message;
    ASSERT_TRUE(AiLayers::findElements(&progress, discs(), elements, &message)) << qPrintable(message);
    EXPECT_EQ(elements.size(), 2);
    // One step more than the two discs. The label and maximum can still be read afterwards because
    // the dialog is hidden at the end, not deleted.
    EXPECT_EQ(progress.dialog()->maximum(), 3);
    EXPECT_TRUE(progress.dialog()->labelText().startsWith(QStringLiteral("Cutting out region 2  (2 of 2)")));
    EXPECT_FALSE(progress.dialog()->isVisible());
}
