/*
 * Runs a chat column in which the user asks a question, the service answers, and each answer can
 * be rated. A question goes from onSend through postQuestion to the network and comes back in
 * netFinished or netError, with the panel busy in between; a blank endpoint is answered on the
 * spot instead. m_lastQuestion ties a reply to its question, m_history carries the finished turns
 * into the next request, and m_answers keeps the pairs that rating links point to by index. Links
 * inside answers come back through onAnchor, which shows a button, sends a rating or opens a web
 * page.
 */
#include "account/dialogs/AssistantPanel.h"

#include "account/AccountManager.h"
#include "account/dialogs/AiRelief.h"
#include "core/AccountService.h"
#include "core/TykSettings.h"
#include "core/Version.h"
#include "mainwindow/WebLinks.h"
#include "web/AccountAddress.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

const char* const AssistantPanel::EndpointKey = "assistant/endpoint";
const QString AssistantPanel::DefaultEndpoint = QStringLiteral("https://ai.hobbelstane.com/gimbelot.php");

// Ratings go through a receiver of their own: their replies must never be
// taken for the answer to a question that is still out. It only logs.
class AssistantPanel::FeedbackReceiver : public NetworkResponse {
public:
    void netFinished(QUrl, QMap<QString, QVariant> reply) override
    {
        if (reply.isEmpty())
            qDebug("assistant feedback: not delivered");
        else if (reply.contains(QStringLiteral("error")))
            qDebug("assistant feedback refused: %s", qPrintable(reply.value(QStringLiteral("error")).toString()));
        else
            qDebug("assistant feedback: delivered");
    }
    void netProgress(QUrl, qint64, qint64) override {}
    void netError(QUrl, QString text) override { qDebug("assistant feedback: %s", qPrintable(text)); }
};

AssistantPanel::AssistantPanel(QWidget* parent)
    : QWidget(parent), m_feedback(std::make_unique<FeedbackReceiver>())
{
    // Must come before the avatar is loaded below, or its resource path may find nothing and the
    // pixmap stays null.
    AiRelief::registerPictures();
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    m_avatar = QPixmap(QStringLiteral(":/Gimbelot Avatar"))
                   .scaled(34, 34, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    m_area = new QScrollArea(this);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setWidgetResizable(true);
    m_area->viewport()->setAutoFillBackground(true);
    m_area->viewport()->setBackgroundRole(QPalette::Base);
    m_column = new QWidget;
    m_column->setAutoFillBackground(true);
    m_column->setBackgroundRole(QPalette::Base);
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(4, 4, 4, 4);
    m_columnLayout->setSpacing(8);
    // This stretch stays the last item for good: it keeps a short conversation at the top, and
    // addRow counts on it when it inserts before the end.
    m_columnLayout->addStretch();
    m_area->setWidget(m_column);

    m_question = new QLineEdit(this);
    m_question->setPlaceholderText(tr("Ask how to do something, or which tool to use…"));
    m_ask = new QPushButton(tr("Ask"), this);
    // Where the service address is set (the stub answer points here).
    m_settings = new QToolButton(this);
    m_settings->setText(QStringLiteral("⚙"));
    m_settings->setToolTip(tr("Set the Gimbelot server"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(4);
    outer->addWidget(m_area, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(m_question, 1);
    row->addWidget(m_ask);
    row->addWidget(m_settings);
    outer->addLayout(row);

    connect(m_ask, &QPushButton::clicked, this, &AssistantPanel::onSend);
    connect(m_question, &QLineEdit::returnPressed, this, &AssistantPanel::onSend);
    connect(m_settings, &QToolButton::clicked, this, &AssistantPanel::onSettings);

    // The greeting goes in last because appendAssistant needs the avatar, the column and its
    // layout.
    appendAssistant(tr("Hi, I'm Gimbelot! Ask me how to do something in Plankwise, or which tool to use. After each "
                       "answer, please rate it 👍 / 👎 (and add a note on 👎) — your feedback helps improve me."));
}

// No reply may reach a destroyed panel: the panel's and its feedback
// receiver's go with each receiver (~NetworkResponse).
AssistantPanel::~AssistantPanel() = default;

void AssistantPanel::focusInput()
{
    m_question->setFocus(Qt::OtherFocusReason);
    m_question->selectAll();
}

QString AssistantPanel::endpoint() const
{
    return TykSettings().value(QLatin1String(EndpointKey), DefaultEndpoint).toString();
}

// Texts come out in the order shown, as the labels hold them, so markup and escapes are included.
// The closing stretch has no widget and is passed over, and the avatar labels drop out because
// they carry a pixmap and no text.
QStringList AssistantPanel::shownTexts() const
{
    QStringList out;
    for (int i = 0; i < m_columnLayout->count(); ++i) {
        QWidget* row = m_columnLayout->itemAt(i)->widget();
        if (!row)
            continue;
        for (QLabel* label : row->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                out << label->text();
    }
    return out;
}

// Both the button and the Enter key end up here. Clearing m_retried gives every new question its
// own single retry after a refused token; the retry itself goes straight to postQuestion, so it
// neither resets the flag nor shows the question twice.
void AssistantPanel::onSend()
{
    if (m_busy)
        return;
    const QString question = m_question->text().trimmed();
    if (question.isEmpty())
        return;
    appendUser(question);
    m_question->clear();
    m_retried = false;
    postQuestion(question);
}

VariantMap AssistantPanel::questionBody(const QString& question, bool withAccount) const
{
    // Without the account the context is taken directly from the provider, so the offline listing
    // never fetches a token. The keys added below replace any of the same name that the provider
    // supplied.
    VariantMap body = withAccount ? contextBody() : (contextProvider ? contextProvider() : VariantMap());
    body.insert(QStringLiteral("question"), question);
    body.insert(QStringLiteral("version"), QString::fromLatin1(Version::fullVersionOrEmpty()));
    // The conversation before this question.
    body.insert(QStringLiteral("history"), m_history);
    return body;
}

// Shared by questions and ratings. The token and cid travel together or not at all: with no
// account service or an empty token the request goes out with the context alone.
VariantMap AssistantPanel::contextBody() const
{
    VariantMap body = contextProvider ? contextProvider() : VariantMap();
    if (AccountService::instance()) {
        AccountManager* account = AccountManager::getInstance();
        // The token first: fetching it may also bring the computer id.
        const QString token = account->assistantToken();
        if (!token.isEmpty()) {
            body.insert(QStringLiteral("token"), token);
            body.insert(QStringLiteral("cid"), account->assistantCid());
        }
    }
    return body;
}

// Returns an empty url when the address is refused, after saying so in the column; callers must
// stop on it. They deal with a blank address beforehand, since that means offline mode and not an
// insecure server.
QUrl AssistantPanel::sendableEndpoint()
{
    const QUrl url(endpoint());
    if (AccountAddress::mayCarryCredentials(url))
        return url;
    // Every request carries the account token: nothing goes to an address
    // that would let others read it.
    qDebug("assistant: address of host \"%s\" may not carry the account token; nothing sent",
           qPrintable(url.host()));
    appendSystem(tr("The Gimbelot server address is not secure (it must use https); nothing was sent."));
    return {};
}

void AssistantPanel::postQuestion(const QString& question)
{
    // Kept before anything is sent, because netFinished pairs the answer with it and sends it
    // again after a refused token.
    m_lastQuestion = question;
    if (endpoint().isEmpty()) {
        // Offline: show what would have gone out, without the token.
        const VariantMap body = questionBody(question, false);
        QString listing;
        for (auto it = body.cbegin(); it != body.cend(); ++it) {
            if (it.key() == QLatin1String("question") || it.key() == QLatin1String("token"))
                continue;
            // A list, such as the history, has no single text to print, so its key is listed with
            // an empty value. Key and value are escaped because the result is shown as rich text.
            const QString value = it.value().typeId() == QMetaType::QVariantList ? QString() : it.value().toString();
            listing += QStringLiteral("&nbsp;&nbsp;<b>%1</b>: %2<br>").arg(it.key().toHtmlEscaped(), value.toHtmlEscaped());
        }
        appendAssistant(tr("<i>(stub — no Gimbelot endpoint configured; click ⚙ to set one)</i><br>I received your "
                           "question and this context:<br>%1")
                            .arg(listing));
        // Only the question joins the history here; the stub text is not recorded as an assistant
        // turn.
        pushHistory(QStringLiteral("user"), question);
        return;
    }
    const QUrl url = sendableEndpoint();
    if (url.isEmpty())
        return;
    const VariantMap body = questionBody(question, true);
    m_lastSent = body;
    // Busy is set before the post, since netFinished and netError are what clear it; in the other
    // order an immediate reply would leave the panel locked.
    setBusy(true);
    NetworkManager::instance()->post(url, body, QuestionTimeout, this);
}

// HistoryLimit counts single turns, not pairs: an answered question takes two places. The oldest
// turns go first, so the history may begin with an answer whose question has already been dropped.
void AssistantPanel::pushHistory(const QString& role, const QString& content)
{
    if (content.isEmpty())
        return;
    m_history.append(QVariantMap{{QStringLiteral("role"), role}, {QStringLiteral("content"), content}});
    while (m_history.size() > HistoryLimit)
        m_history.removeFirst();
}

// The flag makes onSend turn away a second question, so one m_lastQuestion is enough. The settings
// button and the rating links stay usable meanwhile.
void AssistantPanel::setBusy(bool busy)
{
    m_busy = busy;
    m_question->setEnabled(!busy);
    m_ask->setEnabled(!busy);
    m_ask->setText(busy ? QStringLiteral("…") : tr("Ask"));
}

void AssistantPanel::netFinished(QUrl, QMap<QString, QVariant> reply)
{
    // Cleared first, because the retry below sets the panel busy again through postQuestion;
    // clearing it afterwards would unlock the panel with a request still out.
    setBusy(false);
    if (reply.contains(QStringLiteral("answer"))) {
        const QString raw = reply.value(QStringLiteral("answer")).toString();
        static const QRegularExpression address(QStringLiteral("(https?://[^\\s<]+)"));
        // The order matters. Escaping comes first, so markup in the answer shows as text ("a<b"
        // becomes "a&lt;b") and a quote cannot end the href early. Line breaks come next, and the
        // address pattern stops at "<", so it does not swallow a <br> that follows an address.
        QString shown = raw.toHtmlEscaped();
        shown.replace(QLatin1Char('\n'), QLatin1String("<br>"));
        shown.replace(address, QStringLiteral("<a href=\"\\1\">\\1</a>"));
        const QString button = reply.value(QStringLiteral("highlight")).toString().trimmed();
        // The name is percent-encoded for the link and escaped for display: "Flip & Copy" travels
        // as "Flip%20%26%20Copy" and onAnchor decodes it again. Without a highlighter no link is
        // offered, as nothing could act on it.
        if (!button.isEmpty() && highlighter)
            shown += QStringLiteral("<br><a href=\"hbshow:%1\">▶ Show me the <b>%2</b> button</a>")
                         .arg(QString::fromLatin1(QUrl::toPercentEncoding(button)), button.toHtmlEscaped());
        // Rating links appear only when there is a question to pair with the answer and a server
        // to send the rating to. The link carries the pair's index, so the first answer gets
        // "hbfb:up:0" and "hbfb:down:0". Entries must not be removed or reordered, or links
        // already shown would rate a different answer.
        if (!m_lastQuestion.isEmpty() && !endpoint().isEmpty()) {
            m_answers.append({m_lastQuestion, raw});
            shown += QStringLiteral("<br><span style='color:gray'>%1 <a href=\"hbfb:up:%2\">&#128077;</a> &nbsp; "
                                    "<a href=\"hbfb:down:%2\">&#128078;</a></span>")
                         .arg(tr("Was this helpful?"))
                         .arg(m_answers.size() - 1);
        }
        appendAssistant(shown);
        // The question enters the history only now, together with its answer, so a question that
        // ended in an error is not sent along as context later.
        pushHistory(QStringLiteral("user"), m_lastQuestion);
        pushHistory(QStringLiteral("assistant"), raw);
        m_lastQuestion.clear();
        return;
    }
    if (reply.contains(QStringLiteral("error"))) {
        const QString error = reply.value(QStringLiteral("error")).toString();
        // The flag is set before the question goes out again, so a second refusal falls through to
        // the error message instead of looping. Forgetting the token first makes the repeated
        // request ask the account for one anew.
        if (AiRelief::refusedToken(reply) && !m_retried) {
            m_retried = true;
            if (AccountService::instance())
                AccountManager::getInstance()->forgetAssistantToken();
            postQuestion(m_lastQuestion);
            return;
        }
        appendSystem(tr("Error: %1").arg(error));
        return;
    }
    appendSystem(tr("Sorry, I didn't get a usable response."));
}

void AssistantPanel::netError(QUrl, QString text)
{
    setBusy(false);
    appendSystem(tr("Network error: %1").arg(text));
}

// Link targets are handled by scheme: "hbshow" and "hbfb" are the panel's own, made in
// netFinished, and an unknown scheme is ignored.
void AssistantPanel::onAnchor(const QUrl& url)
{
    const QString scheme = url.scheme();
    // Cuts off the scheme and its colon: for "hbfb:up:3" the scheme has 4 characters, so the rest
    // starts at 5 and reads "up:3". It stays encoded here, and only the button name is decoded.
    const QString rest = url.toString(QUrl::FullyEncoded).mid(scheme.size() + 1);
    if (scheme == QLatin1String("hbshow")) {
        const QString name = QUrl::fromPercentEncoding(rest.toUtf8());
        if (!name.isEmpty() && highlighter)
            highlighter(name);
        return;
    }
    if (scheme == QLatin1String("hbfb")) {
        const QStringList parts = rest.split(QLatin1Char(':'));
        const QString rating = parts.value(0);
        bool ok = false;
        int at = parts.value(1).toInt(&ok);
        if (!ok)
            at = 0;
        if (at < 0 || at >= m_answers.size())
            return;
        QString note;
        // Only a thumbs-down asks for a note. Cancelling the dialog drops the rating altogether,
        // while accepting it with an empty note still sends it.
        if (rating == QLatin1String("down")) {
            bool accepted = false;
            note = QInputDialog::getText(this, tr("Feedback"), tr("What was wrong or missing? (optional)"),
                                         QLineEdit::Normal, QString(), &accepted);
            if (!accepted)
                return;
        }
        const auto pair = m_answers.value(at);
        sendFeedback(pair.first, pair.second, rating, note);
        return;
    }
    // Web pages only: "httpfoo:" and the like are not the browser's.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        WebLinks::open(url);
}

// Built on contextBody, so the history is not added. The reply goes to m_feedback and the panel
// does not become busy, which lets a rating be sent while a question is still out.
void AssistantPanel::sendFeedback(const QString& question, const QString& answer, const QString& rating,
                                  const QString& comment)
{
    if (endpoint().isEmpty())
        return;
    const QUrl url = sendableEndpoint();
    if (url.isEmpty())
        return;
    VariantMap body = contextBody();
    body.insert(QStringLiteral("question"), question);
    body.insert(QStringLiteral("answer"), answer);
    body.insert(QStringLiteral("feedback"),
                QVariantMap{{QStringLiteral("rating"), rating}, {QStringLiteral("comment"), comment}});
    m_lastSent = body;
    NetworkManager::instance()->post(url, body, FeedbackTimeout, m_feedback.get());
}

void AssistantPanel::onSettings()
{
    bool accepted = false;
    const QString entered = QInputDialog::getText(this, tr("Gimbelot Server"),
                                                  tr("Gimbelot endpoint URL (blank = offline stub):"),
                                                  QLineEdit::Normal, endpoint(), &accepted);
    // Cancel keeps the old address, whereas an accepted blank is stored and switches to offline
    // mode. Whether an address may carry the token is decided at sending, in sendableEndpoint. A
    // new address counts from the next request, since endpoint() reads the setting each time.
    if (!accepted)
        return;
    const QString address = entered.trimmed();
    TykSettings().setValue(QLatin1String(EndpointKey), address);
    appendSystem(address.isEmpty() ? tr("Gimbelot set to offline stub mode.")
                                   : tr("Gimbelot server set to %1").arg(address));
}

// Takes finished HTML and shows it as it is, so callers must escape any text from outside before
// passing it in.
void AssistantPanel::appendAssistant(const QString& html)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    auto* avatar = new QLabel;
    avatar->setFixedSize(34, 34);
    avatar->setPixmap(m_avatar);
    row->addWidget(avatar, 0, Qt::AlignTop);
    auto* text = new QLabel(html);
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    // Has to stay off: with it on, the label would open links itself and not emit linkActivated,
    // and onAnchor would never see the panel's own schemes.
    text->setOpenExternalLinks(false);
    text->setStyleSheet(QStringLiteral("QLabel{background:#E9E9EB;color:#111111;border-radius:12px;padding:8px;}"));
    connect(text, &QLabel::linkActivated, this, [this](const QString& link) { onAnchor(QUrl(link)); });
    row->addWidget(text, 1);
    addRow(row);
}

void AssistantPanel::appendUser(const QString& text)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    // Escaped because the label is rich text; what the user types is shown literally, even if it
    // looks like markup.
    auto* label = new QLabel(text.toHtmlEscaped());
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMaximumWidth(220);
    label->setStyleSheet(QStringLiteral("QLabel{background:#2E75B6;color:#ffffff;border-radius:12px;padding:8px;}"));
    row->addWidget(label);
    addRow(row);
}

void AssistantPanel::appendSystem(const QString& text)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // Takes plain text, unlike appendAssistant: error texts from the service or the network are
    // escaped here, so callers must not escape them first.
    auto* label = new QLabel(text.toHtmlEscaped());
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("QLabel{color:gray;font-style:italic;}"));
    row->addWidget(label, 1);
    addRow(row);
}

// Takes over a filled layout: the holder becomes its owner and the parent of the widgets in it,
// which were made without one.
void AssistantPanel::addRow(QLayout* row)
{
    auto* holder = new QWidget(m_column);
    holder->setLayout(row);
    // The last item is the stretch, so the new row goes just before it: with three messages the
    // count is 4 and the row is inserted at 3.
    m_columnLayout->insertWidget(m_columnLayout->count() - 1, holder);
    // Once the layout has grown.
    QTimer::singleShot(0, this, [this] { m_area->verticalScrollBar()->setValue(m_area->verticalScrollBar()->maximum()); });
}
