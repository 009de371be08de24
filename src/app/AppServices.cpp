#include "app/AppServices.h"

#include "account/AccountManager.h"
#include "account/GoogleSignIn.h"
#include "board/dialogs/BoardDialogs.h"
#include "board/dialogs/DesignTipsDialog.h"
#include "carving/CarvingPathOps.h"
#include "compiler/PocketRegionData.h"
#include "compiler/Script.h"
#include "compiler/VectorGroupData.h"
#include "curves/SplineOutlineProvider.h"
#include "library/LibraryCollectionDB.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/PanelRegistry.h"
#include "paths/ops/Simplify.h"
#include "render/BoardRenderer.h"
#include "text/TextDialog.h"
#include "views/BoardWin.h"
#include "web/SupportUploader.h"
#include "widgets/SplashStatus.h"

namespace {

// The outline operations above the carving tree that exist so far.
class AppPathOps : public CarvingPathOps {
public:
    bool offsetCarving(Carving*, double, int) override
    {
        qDebug("offsetCarving: carving offsets are not available in this build");
        return false;
    }
    bool simplifyCarving(Carving* carving, double tolerance, double cornerAngle) override
    {
        return ::simplifyCarving(carving, tolerance, cornerAngle) != nullptr;
    }
};

void reportConversion(unsigned char percent)
{
    SplashStatus::updateCheckpoint(SplashConvertingPatterns, percent);
}

} // namespace

namespace AppServices {

void installModelServices()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    BoardRenderer::install();
    Script::install();
    PocketRegionData::installLoader();
    VectorGroupData::install();
    SplineOutlineProvider::installSplineOutlines();
    static AppPathOps pathOps;
    CarvingPathOps::setInstance(&pathOps);
    LibraryCollectionDB::setProgressReporter(reportConversion);
    BoardDialogs::install();
}

void installPanels()
{
    if (PanelRegistry::has(QLatin1String(MainForm::TextDialogKey)))
        return;
    PanelRegistry::registerFactory(QLatin1String(MainForm::TextDialogKey),
                                   [](MainForm& window, QWidget*) -> QObject* { return new TextDialog(&window); });
    PanelRegistry::registerFactory(QStringLiteral("DesignTipsDialog"), [](MainForm& window, QWidget* parent) -> QObject* {
        BoardWin* view = window.activeWin();
        return new DesignTipsDialog(parent, view ? view->board() : nullptr);
    });
}

void installAccountServices()
{
    static SupportUploader uploader;
    CrashUploader::setInstance(&uploader);
    AccountManager::getInstance();
}

} // namespace AppServices
