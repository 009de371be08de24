/*
 * Shows the AI credit balance, or a link in its place, and passes clicks on as signals or opened
 * pages. refresh() posts a balance request, netFinished stores the answer in creditBalance and
 * accountUid, and applyState draws the label from those two alone. setBalance takes the same path
 * for a balance that arrives from elsewhere. Whoever changes either field must call applyState
 * afterwards, which also sets linkMode, on which the click handling relies.
 */
#include "account/dialogs/AiCreditsBar.h"

#include "account/AccountManager.h"
#include "account/dialogs/AiRelief.h"
#include "core/AccountService.h"
#include "mainwindow/WebLinks.h"
#include "web/AccountAddress.h"
#include "widgets/HbTheme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>
#include <QToolButton>

const char* const AiCreditsBar::CreditPagePath = "/product/ai-design-credits/";

namespace {

bool dark()
{
    return HbTheme::currentMode() == HbTheme::Dark;
}

QString creditColour()
{
    return dark() ? QStringLiteral("#f0f0f0") : QStringLiteral("#000000");
}

QString linkColour()
{
    return dark() ? QStringLiteral("#000000") : QStringLiteral("#2e8b3d");
}

// All three colour groups are set, so the text keeps its colour when the window loses focus or the
// label is disabled.
void paintText(QLabel* label, const QString& colour)
{
    QPalette palette = label->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText, QColor(colour));
        palette.setColor(group, QPalette::Text, QColor(colour));
    }
    label->setPalette(palette);
}

} // namespace

AiCreditsBar::AiCreditsBar(QWidget* parent)
    : QWidget(parent), m_network(NetworkManager::instance()),
      m_account(dynamic_cast<AccountManager*>(AccountService::instance()))
{
    // Remembers whether there was an account at all. A null m_account then means "gone" if there
    // was one, and "never there" otherwise; reachable() needs the difference.
    m_hadAccount = !m_account.isNull();
    AiRelief::registerPictures();
    generateButton = new QToolButton(this);
    generateButton->setAutoRaise(true);
    generateButton->setCursor(Qt::PointingHandCursor);
    const QPixmap picture(QStringLiteral(":/Generate Pattern"));
    // A missing picture has size 0 x 0, which would leave a button nobody can see or click, so a
    // fixed size takes its place.
    const QSize size = picture.width() > 0 && picture.height() > 0 ? picture.size() : QSize(178, 38);
    generateButton->setIconSize(size);
    generateButton->setFixedSize(size);
    connect(generateButton, &QToolButton::clicked, this, &AiCreditsBar::onButton);

    creditLabel = new QLabel(this);
    creditLabel->setTextFormat(Qt::PlainText);
    creditLabel->setFixedHeight(38);
    creditLabel->setStyleSheet(QStringLiteral("color:%1; font-weight:bold; padding-top:5px;").arg(creditColour()));
    paintText(creditLabel, creditColour());
    creditLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    creditLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    creditLabel->setCursor(Qt::PointingHandCursor);
    creditLabel->installEventFilter(this);
    connect(creditLabel, &QLabel::linkActivated, this, &AiCreditsBar::linkActivated);
    creditLabel->hide();

    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(30, 0, 16, 16);
    layout->setSpacing(6);
    layout->addWidget(generateButton, 0, Qt::AlignVCenter);
    layout->addStretch();
    layout->addWidget(creditLabel, 0, Qt::AlignVCenter);

    applyState();
    // Queued, so the first request starts from the event loop, after the constructor has finished
    // and m_timer exists.
    QTimer::singleShot(0, this, &AiCreditsBar::refresh);
    m_timer = new QTimer(this);
    m_timer->setInterval(RefreshMs);
    connect(m_timer, &QTimer::timeout, this, &AiCreditsBar::refresh);
    m_timer->start();
}

// The balance replies go with the receiver (~NetworkResponse), the client
// gone or not.
AiCreditsBar::~AiCreditsBar() = default;

bool AiCreditsBar::reachable() const
{
    return m_network && (!m_hadAccount || m_account);
}

QString AiCreditsBar::creditPage()
{
    return QLatin1String(WebLinks::storeSite) + QLatin1String(CreditPagePath);
}

void AiCreditsBar::applyState()
{
    generateButton->setStyleSheet(QString());
    generateButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    generateButton->setIcon(QIcon(QStringLiteral(":/Generate Pattern")));
    generateButton->setToolTip(tr("Generate a carving pattern with AI"));

    // The three values go into one arg() call, which fills them in a single pass; a '%' sequence
    // in a translated text is not replaced again.
    const QString link = QStringLiteral("<a href='%1' style='color:%2;font-weight:bold;text-decoration:none'>%3</a>");
    // Balance 0 or unknown with uid 0 asks for a sign-in. A positive balance is shown whatever the
    // uid. The rest, including the start values -1 and -1, offers credits to buy.
    if (creditBalance <= 0 && accountUid == 0) {
        linkMode = true;
        creditLabel->setToolTip(tr("Sign in to your Hobbelstane account"));
        creditLabel->setTextFormat(Qt::RichText);
        creditLabel->setStyleSheet(QStringLiteral("padding-top:5px;"));
        creditLabel->setText(link.arg(QStringLiteral("#signin"), linkColour(), tr("Sign in")));
    } else if (creditBalance > 0) {
        linkMode = false;
        creditLabel->setToolTip(tr("Click to buy more AI credits"));
        creditLabel->setTextFormat(Qt::PlainText);
        creditLabel->setStyleSheet(
            QStringLiteral("color:%1; font-weight:bold; padding-top:5px;").arg(creditColour()));
        paintText(creditLabel, creditColour());
        creditLabel->setText(tr("Credits = %1").arg(AiRelief::formatCredits(creditBalance)));
    } else {
        linkMode = true;
        creditLabel->setToolTip(tr("Buy AI credits"));
        creditLabel->setTextFormat(Qt::RichText);
        creditLabel->setStyleSheet(QStringLiteral("padding-top:5px;"));
        creditLabel->setText(link.arg(QStringLiteral("#buy"), linkColour(), tr("Buy Credits")));
    }
    creditLabel->show();
}

void AiCreditsBar::refresh()
{
    if (!reachable()) {
        m_timer->stop();
        return;
    }
    balanceUrl = QUrl(AiRelief::endpoint());
    // The request carries the account token.
    if (!AccountAddress::mayCarryCredentials(balanceUrl)) {
        qDebug("AI credits: address of host \"%s\" may not carry the account token; not asked",
               qPrintable(balanceUrl.host()));
        return;
    }
    VariantMap request{{QStringLiteral("op"), QStringLiteral("balance")}};
    AiRelief::addCommonKeys(request);
    // Fetching the token may have waited on the event loop.
    if (reachable())
        m_network->post(balanceUrl, request, BalanceTimeout, this, AiRelief::ResultCap);
}

void AiCreditsBar::netFinished(QUrl, QMap<QString, QVariant> reply)
{
    // A reply with uid 0 counts as a refused token the first time, since a stale token may be the
    // cause. If the retry brings uid 0 again, the reply goes on below and can lead to the sign-in
    // link.
    const bool refused = AiRelief::refusedToken(reply) ||
                         (reply.contains(QStringLiteral("uid")) && reply.value(QStringLiteral("uid")).toInt() == 0);
    if (refused && !balanceRetried) {
        balanceRetried = true;
        // Queued, so the token is dropped and the new request posted only after this callback has
        // returned.
        QTimer::singleShot(0, this, [this] {
            if (AccountService* account = AccountService::instance())
                account->forgetAssistantToken();
            refresh();
        });
        return;
    }
    // A reply without a balance leaves the label as it is. balanceRetried also stays set, so
    // repeated refusals do not fetch a new token each time.
    if (reply.value(QStringLiteral("type")).toString() != QLatin1String("balance") &&
        !reply.contains(QStringLiteral("balance")))
        return;
    balanceRetried = false;
    buyCreditsUrl = reply.value(QStringLiteral("buy_url")).toString();
    // -1 stands for "not told" and differs from 0, which means no account.
    accountUid = reply.contains(QStringLiteral("uid")) ? reply.value(QStringLiteral("uid")).toInt() : -1;
    const QVariant balance = reply.value(QStringLiteral("balance"));
    // A missing or null balance becomes -1, which applyState treats like an empty one.
    creditBalance = balance.isValid() && !balance.isNull() ? balance.toDouble() : -1;
    applyState();
}

void AiCreditsBar::setBalance(double balance)
{
    creditBalance = balance;
    // A positive balance proves there is an account, so an earlier uid 0 is dropped. When the
    // balance later falls to 0 the bar offers credits and not a sign-in.
    if (balance > 0)
        accountUid = -1;
    applyState();
}

void AiCreditsBar::onButton()
{
    emit generateClicked();
}

void AiCreditsBar::linkActivated(const QString& link)
{
    if (link == QLatin1String("#signin"))
        emit signInClicked();
    else
        openBuyUrl();
}

void AiCreditsBar::openBuyUrl()
{
    // A buy address from the service is opened only when it is https: it
    // leads to a payment page.
    const QUrl buy(buyCreditsUrl);
    if (!buyCreditsUrl.isEmpty() && buy.scheme() == QLatin1String("https"))
        WebLinks::open(buy);
    else
        WebLinks::open(QUrl(creditPage()));
}

bool AiCreditsBar::eventFilter(QObject* watched, QEvent* event)
{
    // Only the plain balance text is handled here; in link mode QLabel reports the click through
    // linkActivated.
    if (watched == creditLabel && !linkMode && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A release outside the label does nothing, so a press can be taken back by dragging away.
        if (mouse->button() == Qt::LeftButton && creditLabel->rect().contains(mouse->position().toPoint())) {
            WebLinks::open(QUrl(creditPage()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
