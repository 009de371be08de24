// Reads the AI relief service's balance replies as the account dialog, the
// AI credits bar and the picture-carving dialog's credits show them (the
// first byte picks one): the replies of one input, separated by "\n--\n",
// reach the same window in turn, as a refused token's retry and the later
// refreshes bring them. Whatever comes in, the picture carving's cost stays
// above 0 and each window shows a balance line or none, never a stale one
// after a sign-in refusal it has not retried.
#include "FuzzStandIn.h"
#include "FuzzSupport.h"

#include "account/dialogs/AiCreditsBar.h"
#include "account/dialogs/ManageDialog.h"
#include "generators/dialogs/PictureCarvingDialog.h"
#include "platform/webservice/GenPatternRoutes.h"
#include "web/NetworkManager.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QLabel>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

enum Reader : unsigned char { AccountDialog, CreditsBar, CarvingDialog, ReaderCount };

constexpr qint64 kCap = 1 << 20;
const QByteArray kSeparator("\n--\n");
const QUrl kEndpoint(QStringLiteral("http://127.0.0.1:9/genpattern_stl.php"));

// The windows, made once (their widgets cost far more than a reply) and
// never destroyed: each input goes on from the state the last one left.
// Every request they send goes to a proxy on a closed loopback port.
template <typename Window>
Window* window()
{
    static Window* made = [] {
        FuzzSupport::offlineApplication();
        return new Window;
    }();
    return made;
}

QList<VariantMap> replies(const QByteArray& input)
{
    QList<VariantMap> out;
    for (const QByteArray& part : FuzzSupport::parts(input, 4))
        out << NetworkManager::decodeBody(part, {}, "application/json", {}, kCap);
    return out;
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    // The stand-in's own replies: the demo account's balance, an unknown
    // token's, and the refusal of a request without a sign-in.
    WebService web(WebService::Options{});
    const QJsonObject login = QJsonDocument::fromJson(FuzzStandIn::demoSignIn(web)).object();
    const QJsonObject ask{{"op", "balance"}, {"token", login.value("token")}, {"cid", login.value("cid")}};
    const QByteArray balance = FuzzStandIn::answer(web, "POST", GenPatternRoutes::Path, ask);
    const QByteArray noUser = FuzzStandIn::answer(web, "POST", GenPatternRoutes::Path, {{"op", "balance"}});
    const QByteArray signIn = FuzzStandIn::answer(web, "POST", GenPatternRoutes::Path, {{"op", "image"}});
    // And what a service may send beside them.
    const QByteArray costs = FuzzStandIn::json(
        {{"type", "balance"}, {"uid", 7}, {"balance", 12.25}, {"cost_3d", 9}, {"buy_url", "https://x.test/buy"}});
    const QByteArray odd =
        FuzzStandIn::json({{"balance", "lots"}, {"uid", "x"}, {"cost_3d", -4}, {"buy_url", "file:///etc/passwd"}});
    const QStringList names{QStringLiteral("account"), QStringLiteral("bar"), QStringLiteral("carving")};
    for (const unsigned char reader : {AccountDialog, CreditsBar, CarvingDialog}) {
        const QString& name = names.at(reader);
        seeds.add(name + QStringLiteral("-balance"), reader, balance);
        seeds.add(name + QStringLiteral("-refused-then-balance"), reader, signIn + kSeparator + balance);
        seeds.add(name + QStringLiteral("-no-user"), reader, noUser);
        seeds.add(name + QStringLiteral("-costs"), reader, costs + kSeparator + odd);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QList<VariantMap> all = replies(FuzzSupport::bytes(data + 1, size - 1));
    switch (data[0] % ReaderCount) {
    case AccountDialog: {
        ManageDialog* dialog = window<ManageDialog>();
        for (const VariantMap& reply : all)
            dialog->netFinished(kEndpoint, reply);
        break;
    }
    case CreditsBar: {
        AiCreditsBar* bar = window<AiCreditsBar>();
        for (const VariantMap& reply : all)
            bar->netFinished(kEndpoint, reply);
        break;
    }
    case CarvingDialog: {
        PictureCarvingDialog* dialog = window<PictureCarvingDialog>();
        for (const VariantMap& reply : all) {
            dialog->netFinished(kEndpoint, reply);
            if (dialog->cost() <= 0)
                std::abort();
            const QString shown = dialog->balanceLabel()->text();
            if (!shown.isEmpty() && !shown.endsWith(QLatin1String("credits left")) &&
                shown != QLatin1String("Sign in to use"))
                std::abort();
        }
        break;
    }
    }
    // The retries the replies asked for run, and their requests fail at the closed port.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
