// Reads the account service's purchase-list replies as the account dialog
// shows them: the reply through the purchase parse, its entries
// ("Title (id:checksum)j") through the purchase table's rows, and each row
// through the name it would be downloaded under. A bad entry gives no row or
// an empty name; a name is only ever a positive store id.
#include "FuzzSupport.h"

#include "account/AccountManager.h"
#include "account/GoogleSignIn.h"
#include "account/dialogs/ManageDialog.h"
#include "web/NetworkManager.h"
#include "web/dialogs/DownloadManager.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTableWidget>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

ManageDialog* dialog()
{
    static ManageDialog* made = [] {
        FuzzSupport::offlineApplication();
        // Every checksum is unknown but the one the seeds use for an installed item.
        ManageDialog::setCatalogueLookup([](const QString& checksum, QString* kind, QString*) {
            if (checksum != QLatin1String("ab34"))
                return false;
            *kind = QStringLiteral("Pattern");
            return true;
        });
        return new ManageDialog;
    }();
    return made;
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    const auto json = [](const QJsonObject& object) {
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    };
    const QJsonObject ok{{"id", 200}, {"message", "OK"}};
    seeds.add("lists", json({{"status", ok},
                             {"patterns", QJsonArray{"Rose (12:AB34)", "Old Mill (Oak) (40:ab12)"}},
                             {"projects", QJsonArray{"Birdhouse (2001:00f1)"}},
                             {"collections", QJsonArray{"Birds (3001:ff)"}}}));
    seeds.add("bad",
              json({{"status", ok}, {"patterns", QJsonArray{"0:ab", "x (x:ab)", "(1:)", 7, "A (-3:b)"}}}));
    seeds.add("refused",
              json({{"status", QJsonObject{{"id", 401}}}, {"patterns", QJsonArray{"Rose (12:AB34)"}}}));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ManageDialog* d = dialog();
    const VariantMap reply =
        NetworkManager::decodeBody(FuzzSupport::bytes(data, size), {}, "application/json", {}, 1 << 20);
    const AccountManager::Purchases bought = AccountManager::parsePurchases(reply);
    if (bought.status != 200 &&
        !(bought.patterns.isEmpty() && bought.projects.isEmpty() && bought.collections.isEmpty()))
        std::abort();
    const std::pair<QTableWidget*, const QStringList*> tables[] = {{d->patternsList, &bought.patterns},
                                                                   {d->projectsList, &bought.projects},
                                                                   {d->collectionsList, &bought.collections}};
    for (const auto& [table, entries] : tables) {
        d->fillContentTable(table, *entries);
        if (table->rowCount() != entries->size())
            std::abort();
        for (int row = 0; row < table->rowCount(); ++row) {
            QString name;
            d->_buildDownloadID(table->item(row, 2), name);
            bool ok = false;
            if (!name.isEmpty() && (name.toInt(&ok) <= 0 || !ok))
                std::abort();
        }
    }
    // What the event loop the dialog runs in would deliver: the layout and
    // paint requests of the rows' cell widgets, and the deletion of those a
    // refill replaced. Left queued, they pile up with every input (each new
    // one is compared with all queued before it) and so do the widgets.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
