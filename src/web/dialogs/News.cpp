/*
 * Requests the current news article with one POST and builds a popup over the parent window from
 * the reply; a refused address, a failed reply or an empty article closes the widget before it is
 * shown. Both constructors hand their reply to _fill, which builds the widgets, decodes the
 * banner, sizes the popup and connects the buttons. Two stored settings link one popup to the
 * next: the id of the article last shown and the reader's reaction to it. requestBody reads both,
 * _fill clears the reaction once the service answers OK and stores the id after showing, and the
 * button slots write a new reaction before closing.
 */
#include "web/dialogs/News.h"

#include "core/AccountService.h"
#include "core/TykSettings.h"
#include "web/AccountAddress.h"

#include <QBuffer>
#include <QDebug>
#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <memory>

const char* const News::articleKey = "/Activity/NewsArticle";
const char* const News::actionKey = "/Activity/NewsAction";
// An empty or unset value under this key makes articleUrl fall back to DefaultBaseUrl.
const char* const News::BaseUrlKey = "news/baseUrl";
const char* const News::DefaultBaseUrl = "https://api.hobbelstane.com";
const char* const News::ArticlePath = "/api.php/Article";

namespace {

// Becomes the document's default style sheet, which is applied when HTML is set, so it has to be
// in place before _fill calls setHtml. Its colours are the ones that count, since _sanitizeHtml
// strips the article's own.
const char* const DocumentStyle =
    "body { font-size:15px; line-height:1.55; color:#000000; text-align:center; }"
    "h1 { font-size:23px; font-weight:600; margin:0 0 12px 0; color:#000000; }"
    "h2 { font-size:19px; font-weight:600; margin:16px 0 6px 0; color:#000000; }"
    "h3 { font-size:16px; font-weight:600; margin:14px 0 6px 0; color:#000000; }"
    "p { margin:0 0 12px 0; }"
    "ul, ol { margin:0 0 12px 22px; }"
    "a { color:#c8760a; text-decoration:none; }"
    "img { max-width:100%; height:auto; }";

// Margins of the inner layout (left 34 and right 34) and what surrounds the
// body vertically besides the banner and the button (28 + 26 + 20).
const int TextMargins = 68;
const int VerticalChrome = 74;

} // namespace

NewsBrowser::NewsBrowser(QWidget* parent) : QTextBrowser(parent)
{
    // With link opening off, a click still emits anchorClicked, and News::anchorClicked decides
    // what happens to the address.
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant NewsBrowser::loadResource(int, const QUrl&)
{
    return {};
}

News::News(bool show, QWidget* parent) : QWidget(parent), m_parent(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    resize(m_width, m_height);
    const QUrl url = articleUrl();
    // The request carries the account's e-mail: it goes only where
    // credentials may.
    if (!AccountAddress::checkCredentials(url, "News")) {
        // With WA_DeleteOnClose the deletion is deferred to the event loop, so closing inside the
        // constructor is possible and the caller can still read shown() right after construction.
        close();
        return;
    }
    _fill(NetworkManager::instance()->post(url, requestBody(show), TimeoutSeconds));
}

// No address check and no request here, but _fill still clears the stored reaction and stores the
// article id, just as after a fetch.
News::News(QWidget* parent, const VariantMap& reply) : QWidget(parent), m_parent(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    resize(m_width, m_height);
    _fill(reply);
}

News::~News() = default;

QUrl News::articleUrl()
{
    QUrl url(_getKey(QLatin1String(BaseUrlKey)).isEmpty() ? QString::fromLatin1(DefaultBaseUrl)
                                                          : _getKey(QLatin1String(BaseUrlKey)));
    const QString path = url.path();
    // A trailing slash is dropped so that the join has exactly one: "/base/" and "/base" both give
    // "/base/api.php/Article", and an empty path gives "/api.php/Article".
    url.setPath((path.endsWith(QLatin1Char('/')) ? path.chopped(1) : path) + QLatin1String(ArticlePath));
    return url;
}

VariantMap News::requestBody(bool show)
{
    // Everything goes in the body of a POST: an address (with its query)
    // ends up in logs and proxies, the e-mail must not.
    VariantMap body;
    const QString last = _getKey(QLatin1String(articleKey));
    // Without "last" the request names no article already seen; that is the case in show mode and
    // before a first article was stored.
    if (!show && !last.isEmpty())
        body.insert(QStringLiteral("last"), last);
    const QString action = _getKey(QLatin1String(actionKey));
    if (!action.isEmpty()) {
        const AccountService* account = AccountService::instance();
        const QString email = account ? account->email() : QString();
        // The e-mail goes along only when there is a reaction to report and an account with an
        // address; the reaction is sent even without it.
        if (!email.isEmpty())
            body.insert(QStringLiteral("email"), email);
        body.insert(QStringLiteral("action"), action);
    }
    return body;
}

QString News::_getKey(const QString& key)
{
    return TykSettings().value(key).toString();
}

void News::_setKey(const QString& key, const QString& value)
{
    TykSettings().setValue(key, value);
}

// Stores a letter for the button and the whole seconds since the popup was shown: closing after
// 12.7 s gives "X12", the link button "C12". A clock that was never started counts as 0.
void News::_recordAction(Buttons button)
{
    const QString letter = button == CloseButton ? QStringLiteral("X") : QStringLiteral("C");
    _setKey(QLatin1String(actionKey),
            letter + QString::number(m_clock.isValid() ? m_clock.elapsed() / 1000 : 0));
}

void News::_clearAction()
{
    // requestBody treats an empty value as no reaction, so the key need not be removed.
    _setKey(QLatin1String(actionKey), QString());
}

QString News::_sanitizeHtml(QString html)
{
    // The quoted forms come before the unquoted one: on color="light blue" the last pattern alone
    // would stop at the space and leave blue" behind in the tag.
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("(?i)(?:color|background(?:-color)?)\\s*:\\s*[^;\"'}]*;?")),
        QRegularExpression(QStringLiteral("(?i)\\s(?:bgcolor|color)\\s*=\\s*\"[^\"]*\"")),
        QRegularExpression(QStringLiteral("(?i)\\s(?:bgcolor|color)\\s*=\\s*'[^']*'")),
        QRegularExpression(QStringLiteral("(?i)\\s(?:bgcolor|color)\\s*=\\s*[^\\s>]+")),
    };
    for (const QRegularExpression& pattern : patterns)
        html.remove(pattern);
    return html;
}

QImage News::decodeBanner(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(BannerAllocationMb);
    // The size is asked for before any pixels are decoded, so an oversized picture is turned away
    // early. A format that reports no size is refused too. The products are taken in qint64 so
    // that large claimed dimensions cannot overflow int.
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > MaxBannerPixels)
        return {};
    // Scaled to the popup's width it must still fit a popup.
    if (qint64(size.height()) * PopupWidth / size.width() > MaxBannerHeight)
        return {};
    return reader.read();
}

bool News::mayOpen(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

// Builds the fixed parts with placeholder content for _fill to replace, and sets m_banner,
// m_closeButton, m_body and m_linkButton, which _fill uses without null checks.
QFrame* News::_makeWidget()
{
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("newsFrame"));
    // The id selector keeps the white background on this frame instead of passing it to the child
    // widgets.
    frame->setStyleSheet(QStringLiteral("#newsFrame { background:#ffffff; }"));
    frame->setGeometry(0, 0, m_width, m_height);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_banner = new QLabel(frame);
    // Without a usable banner this black strip stays, which also keeps the white close button
    // visible.
    m_banner->setFixedHeight(200);
    m_banner->setMinimumWidth(PopupWidth);
    m_banner->setScaledContents(false);
    m_banner->setAlignment(Qt::AlignCenter);
    m_banner->setStyleSheet(QStringLiteral("QLabel { background:#000000; }"));
    layout->addWidget(m_banner);

    m_closeButton = new QPushButton(QStringLiteral("\u00d7"), frame);
    // This name and linkPushButton below must match the on_..._clicked slots, because
    // connectSlotsByName pairs them by name.
    m_closeButton->setObjectName(QStringLiteral("closePushButton"));
    m_closeButton->setFixedSize(28, 28);
    m_closeButton->setCursor(Qt::PointingHandCursor);
    // The button is in no layout, so it is placed by hand: x = 620 - 40 = 580 leaves 12 pixels
    // right of its 28. The raise() at the end keeps it above the banner.
    m_closeButton->move(m_width - 40, 12);
    m_closeButton->setStyleSheet(QStringLiteral(
        "QPushButton { border:none; border-radius:14px; color:#ffffff; font-weight:bold; font-size:18px;"
        " background:rgba(0,0,0,0.35); } QPushButton:hover { background:rgba(0,0,0,0.6); }"));

    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(34, 28, 34, 26);
    inner->setSpacing(20);
    m_body = new NewsBrowser(frame);
    m_body->setFrameShape(QFrame::NoFrame);
    m_body->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_body->setStyleSheet(
        QStringLiteral("QTextBrowser { background:transparent; border:none; color:#000000; }"));
    m_body->document()->setDefaultStyleSheet(QLatin1String(DocumentStyle));
    connect(m_body, &QTextBrowser::anchorClicked, this, &News::anchorClicked);
    inner->addWidget(m_body);

    m_linkButton = new QPushButton(tr("Close"), frame);
    m_linkButton->setObjectName(QStringLiteral("linkPushButton"));
    m_linkButton->setCursor(Qt::PointingHandCursor);
    QFont font = m_linkButton->font();
    font.setPointSize(15);
    font.setWeight(QFont::Bold);
    m_linkButton->setFont(font);
    m_linkButton->setMinimumHeight(46);
    m_linkButton->setStyleSheet(
        QStringLiteral("QPushButton { background:#faaf3b; color:#3a2600; border:none; border-radius:6px;"
                       " padding:8px 40px; } QPushButton:hover { background:#fcc729; }"));
    inner->addWidget(m_linkButton, 0, Qt::AlignHCenter);
    layout->addLayout(inner);
    m_closeButton->raise();
    return frame;
}

// Runs once per instance, from a constructor. The order matters: widgets first, then their
// content, then the measuring, and the settings last.
void News::_fill(const VariantMap& reply)
{
    const QString status = reply.value(QStringLiteral("Status")).toString();
    if (reply.isEmpty() || status != QLatin1String("OK")) {
        // The stored reaction stays: it is sent again next time.
        qDebug() << "News error" << status;
        close();
        return;
    }
    // An OK means the request with the reaction got through, so it is cleared even when no article
    // follows; otherwise it would be reported again.
    _clearAction();
    const VariantMap article = reply.value(QStringLiteral("News")).toMap();
    if (article.isEmpty()) {
        close();
        return;
    }

    m_frame = _makeWidget();

    const QVariant bannerText = reply.value(QStringLiteral("News")).toMap().value(QStringLiteral("banner"));
    // A banner that is missing or not a string becomes a null image and leaves the placeholder
    // strip.
    const QImage picture = bannerText.typeId() == QMetaType::QString
                               ? decodeBanner(QByteArray::fromBase64(bannerText.toString().toLatin1()))
                               : QImage();
    if (!picture.isNull()) {
        const QImage scaled = picture.scaledToWidth(PopupWidth, Qt::SmoothTransformation);
        m_banner->setPixmap(QPixmap::fromImage(scaled));
        // setFixedHeight also sets the maximum height, which is what the size calculation below
        // reads back.
        m_banner->setFixedHeight(scaled.height());
        m_closeButton->move(PopupWidth - m_closeButton->width() - 12, 12);
        m_closeButton->raise();
    }

    m_body->setHtml(_sanitizeHtml(article.value(QStringLiteral("body")).toString()));
    QTextCursor cursor(m_body->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // Merging changes just the alignment of the blocks and keeps their margins and other
    // formatting.
    cursor.mergeBlockFormat(centred);

    const QString linkName = article.value(QStringLiteral("link_name")).toString();
    if (!linkName.isEmpty())
        m_linkButton->setText(linkName);
    m_link = QUrl(article.value(QStringLiteral("link")).toString());

    // Finds the buttons among the children by object name, so it must follow _makeWidget. A second
    // call would connect the slots twice.
    QMetaObject::connectSlotsByName(this);

    // The body's height: what the text needs, within the room the parent
    // (and the screen) leave beside the banner and the button.
    // Laid out on a copy: the browser lays its own document out at its
    // viewport's width, which the layout has not set yet.
    const std::unique_ptr<QTextDocument> document(m_body->document()->clone());
    // The text width is 620 - 68 = 552, the popup without the inner side margins.
    document->setTextWidth(PopupWidth - TextMargins);
    const int need = int(document->size().height() + 4);
    int limit = m_parent ? m_parent->height() : 800;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        limit = qMin(limit, int(screen->availableGeometry().height() * 0.95));
    const int bannerHeight = m_banner->maximumHeight();
    const int buttonHeight = m_linkButton->sizeHint().height();
    const int room = limit - bannerHeight - buttonHeight - VerticalChrome;
    // With a limit of 800, a banner of 200 and a button of 46, room is 480 and cap 464. A text
    // needing 300 gets 300 and the popup is 620 high; one needing 900 gets 464 and scrolls. In a
    // very small parent cap is still 80, so the popup may then be taller than the parent.
    const int cap = qMax(room, 96) - 16;
    const int bodyHeight = qMax(qMin(need, cap), 60);
    m_body->setFixedHeight(bodyHeight);
    m_height = bannerHeight + buttonHeight + bodyHeight + VerticalChrome;

    // No layout manages the frame inside the popup, so it has to be given the new height
    // explicitly.
    m_frame->setGeometry(0, 0, m_width, m_height);
    _place();
    // It stays centred over the start screen as the window changes size.
    if (m_parent)
        m_parent->installEventFilter(this);
    show();
    setFocus();
    m_shown = true;

    // Stored only after showing, so an article that never appeared is not reported as seen in
    // "last".
    _setKey(QLatin1String(articleKey), QString::number(article.value(QStringLiteral("id")).toInt()));
    m_clock.start();
}

void News::_place()
{
    int x = 0;
    int y = 0;
    if (m_parent) {
        x = (m_parent->width() - m_width) / 2;
        y = (m_parent->height() - m_height) / 2;
    }
    // A popup larger than its parent would get negative offsets: 700 high over 600 gives y = -50,
    // which becomes 8, so the top with the close button stays in view.
    setGeometry(qMax(x, 0), qMax(y, 8), m_width, m_height);
}

bool News::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_parent && event->type() == QEvent::Resize)
        _place();
    // The resize is only observed; passing it on lets the parent handle it as usual.
    return QWidget::eventFilter(watched, event);
}

void News::on_closePushButton_clicked()
{
    _recordAction(CloseButton);
    close();
}

void News::on_linkPushButton_clicked()
{
    // The reaction is recorded whether or not there is a link to open; with no link, or one that
    // mayOpen refuses, the button just closes the popup.
    _recordAction(LinkButton);
    m_linkButton->setEnabled(false);
    if (!m_link.isEmpty()) {
        if (mayOpen(m_link))
            QDesktopServices::openUrl(m_link);
        else
            qDebug("News: the article's link is not an https address; not opened");
    }
    m_linkButton->setEnabled(true);
    close();
}

// Unlike the link button, a link in the text leaves the popup open and records no reaction.
void News::anchorClicked(const QUrl& url)
{
    if (mayOpen(url))
        QDesktopServices::openUrl(url);
    else
        qDebug("News: a link in the article is not an https address; not opened");
}
