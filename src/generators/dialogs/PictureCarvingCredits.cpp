// The credit box of the picture-carving dialog: what a carving costs, the
// account's balance from the AI relief service (one retry after a refused
// token) and the way to buy more.
#include "generators/dialogs/PictureCarvingDialog.h"

#include "core/AccountService.h"
#include "core/TykSettings.h"
#include "core/Version.h"
#include "mainwindow/WebLinks.h"
#include "web/AccountAddress.h"
#include "web/NetworkManager.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

// A static library's resources are linked in only when asked for; the
// macro declares a function, so it stays outside any namespace.
static void initResources()
{
    // The macro needs the resource file's base name and expands to a call of a function declared
    // at global scope.
    Q_INIT_RESOURCE(generatorsdialogs);
}

namespace {

// Side of the icon in logical pixels; the pixmap behind it grows with the screen's scale, to 56 by
// 56 at a ratio of 2.
constexpr int IconSize = 28;

void registerResources()
{
    // A function-local static runs its initialiser once, so opening the dialog again does not
    // register the resources a second time.
    static const bool done = [] {
        initResources();
        return true;
    }();
    (void)done;
}

} // namespace

QString PictureCarvingDialog::storeCreditPage()
{
    return QLatin1String(WebLinks::storeSite) + QStringLiteral("/product/ai-design-credits/");
}

// Creates m_balance and m_costLine but leaves both empty: refresh() writes the cost and
// netFinished() the balance. The constructor therefore has to call this before its first
// refresh().
QFrame* PictureCarvingDialog::makeCreditBox(QWidget* parent)
{
    registerResources();
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("InfoBox"));
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(10);

    auto* icon = new QLabel(box);
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap(QSize(IconSize, IconSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        // The painter lives in its own scope so that it has finished with the pixmap before the
        // label takes it.
        QPainter painter(&pixmap);
        QIcon(QStringLiteral(":/np-ai")).paint(&painter, QRect(0, 0, IconSize, IconSize));
    }
    icon->setPixmap(pixmap);
    layout->addWidget(icon, 0, Qt::AlignTop);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(tr("Uses AI Credits"), box);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_balance = new QLabel(box);
    m_balance->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 11px;"));
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    titleRow->addWidget(m_balance);
    text->addLayout(titleRow);
    m_costLine = new QLabel(box);
    m_costLine->setWordWrap(true);
    text->addWidget(m_costLine);
    auto* linkRow = new QHBoxLayout;
    auto* more = new QPushButton(tr("Get More Credits"), box);
    more->setObjectName(QStringLiteral("GetCreditsButton"));
    more->setProperty("role", QStringLiteral("link"));
    more->setCursor(Qt::PointingHandCursor);
    // Push buttons in a dialog are auto-default; without this, Enter with the focus here would
    // open the web page.
    more->setAutoDefault(false);
    linkRow->addWidget(more);
    linkRow->addStretch(1);
    text->addLayout(linkRow);
    layout->addLayout(text, 1);
    connect(more, &QPushButton::clicked, this, &PictureCarvingDialog::getCredits);
    return box;
}

// Reads the address afresh at each call, so a changed setting counts for the retry too. The answer
// comes back later through netFinished() or netError(). Without a network manager nothing is sent
// and the label stays as it is.
void PictureCarvingDialog::queryBalance()
{
    m_balanceUrl = QUrl(TykSettings().value(QLatin1String(EndpointKey), DefaultEndpoint).toString());
    NetworkManager* network = NetworkManager::instance();
    if (!network)
        return;
    // The request carries the account token and the customer id.
    if (!AccountAddress::mayCarryCredentials(m_balanceUrl)) {
        qDebug("Picture carving: the AI service address of host \"%s\" may not carry the account token; "
               "the balance is not asked",
               qPrintable(m_balanceUrl.host()));
        m_balance->clear();
        return;
    }
    VariantMap request{{QStringLiteral("op"), QStringLiteral("balance")},
                       {QStringLiteral("version"), QString::fromLatin1(Version::fullVersionOrEmpty())}};
    if (AccountService* account = AccountService::instance()) {
        request.insert(QStringLiteral("token"), account->assistantToken());
        // After the token: fetching it may renew the customer id.
        request.insert(QStringLiteral("cid"), account->customerId());
    }
    // Passing this dialog as the receiver is what brings the reply to the two handlers below.
    network->post(m_balanceUrl, request, BalanceTimeoutSeconds, this);
}

// Handles a reply in order: an empty one goes to netError(), a first sign-in refusal starts one
// retry and ends here, and the rest updates the buying address, the cost and the balance label.
void PictureCarvingDialog::netFinished(QUrl url, QMap<QString, QVariant> reply)
{
    // The client reports a failed transfer as an empty reply.
    if (reply.isEmpty()) {
        netError(url, QString());
        return;
    }
    // Only a uid that is present and reads as 0 means no user; a reply without a uid does not
    // count as signed out.
    const bool noUser = reply.contains(QStringLiteral("uid")) && reply.value(QStringLiteral("uid")).toInt() == 0;
    const bool signIn =
        reply.value(QStringLiteral("error")).toString().contains(QLatin1String("sign in"), Qt::CaseInsensitive) ||
        noUser;
    // The flag is set before the retry and not cleared again in this class, so a second refusal
    // falls through to the code below instead of looping. With a uid of 0 the label then asks the
    // user to sign in.
    if (signIn && !m_signInRetried) {
        m_signInRetried = true;
        // The zero timer lets this handler return before the next request is posted, and with the
        // dialog as context the call is dropped if the dialog is gone by then. The old token has
        // to be forgotten first, or the retry could send the refused one again.
        QTimer::singleShot(0, this, [this] {
            if (AccountService* account = AccountService::instance())
                account->forgetAssistantToken();
            queryBalance();
        });
        return;
    }
    // A reply without an address empties the member, and getCredits() then falls back to the store
    // page.
    m_buyUrl = reply.value(QStringLiteral("buy_url")).toString();
    if (reply.contains(QStringLiteral("cost_3d"))) {
        // A zero, negative or unreadable cost keeps the last known one, and an unchanged cost
        // emits nothing: with 8 stored, a reply of 10 emits costChanged(10), a reply of 0 nothing.
        const int c = reply.value(QStringLiteral("cost_3d")).toInt();
        if (c > 0 && c != m_cost) {
            m_cost = c;
            emit costChanged(c);
        }
    }
    const QVariant balance = reply.value(QStringLiteral("balance"));
    if (noUser) {
        m_balance->setText(tr("Sign in to use"));
    } else if (balance.isValid() && !balance.isNull()) {
        // One decimal, dropped when it is zero: 12.5 stays "12.5", while 12 and 12.04 both show as
        // "12".
        QString amount = QString::number(balance.toDouble(), 'f', 1);
        if (amount.endsWith(QLatin1String(".0")))
            amount.chop(2);
        m_balance->setText(tr("%1 credits left").arg(amount));
    }
    // Rewrites the cost line, which may have a new m_cost to show.
    refresh();
}

// A failed query only blanks the balance; the cost and the buying address keep their last values,
// and the dialog stays usable.
void PictureCarvingDialog::netError(QUrl, QString)
{
    m_balance->clear();
}

void PictureCarvingDialog::getCredits()
{
    // The address comes from the service: only a web page goes to the
    // desktop's handler, never a file or a program's own scheme.
    const QUrl buy(m_buyUrl);
    // An empty or malformed address fails these tests, as does one without a host. QUrl stores the
    // scheme in lower case, so the plain comparison also matches "HTTPS".
    const bool web = buy.isValid() && !buy.host().isEmpty() &&
                     (buy.scheme() == QLatin1String("https") || buy.scheme() == QLatin1String("http"));
    WebLinks::open(web ? buy : QUrl(storeCreditPage()));
}
