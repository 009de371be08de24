/*
 * Lists a pattern, template or project on the web store through a form posted as one multipart
 * request. Each constructor stores what is to be sent, makes the network manager and calls
 * build(), which lays out the form and requests the tag list. doPublish() checks the entries,
 * fetches a token and starts the upload; publishAnswered() acts on the outcome. Requests go
 * through send(), which gives them a time limit, a size cap and at most one callback. m_upload
 * marks a running upload, which done() cancels; a non-null m_keywords means typed keywords replace
 * the tag list.
 */
#include "web/dialogs/PublishPatternDialog.h"

#include "core/AccountService.h"
#include "core/dialogs/Prompts.h"
#include "templates/TemplateCatalog.h"
#include "templates/TemplateInfo.h"
#include "web/AccountAddress.h"
#include "web/StoreSite.h"
#include "web/dialogs/InstrSection.h"
#include "web/dialogs/PublishReplies.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHttpMultiPart>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// In milliseconds. The first two bound a whole request; the last is the longest silence allowed
// during an upload, whose total time has no bound. They are shared by all dialogs.
int publishTagsLimitMs = 15000;
int publishAssistLimitMs = 60000;
int publishUploadStallMs = 60000;

const QString PublishStorePath = QStringLiteral("/wp-json/hobbelstane/v1/");

// Acting for the user: the account's token fetched afresh for every request,
// never one kept from an earlier one. False when nobody is signed in.
bool freshCredentials(QString* token, QString* cid)
{
    // Without an account service, token and cid are left as they were, so callers may use them
    // only after a true result.
    AccountService* account = AccountService::instance();
    if (!account)
        return false;
    account->forgetAssistantToken();
    *token = account->assistantToken();
    *cid = account->customerId();
    return !token->isEmpty();
}

} // namespace

// Affects requests sent after the call; one already running keeps the limit it was started with.
// The tag list is requested from the constructor, so its limit has to be set before the dialog is
// made.
void PublishPatternDialog::setLimits(int tagsMs, int assistMs, int uploadMs)
{
    publishTagsLimitMs = tagsMs;
    publishAssistLimitMs = assistMs;
    publishUploadStallMs = uploadMs;
}

PublishPatternDialog::PublishPatternDialog(QByteArray bytes, QImage thumbnail, QString title, QWidget* parent)
    : QDialog(parent), m_kind(Kind::Pattern), m_bytes(std::move(bytes)), m_thumbnail(std::move(thumbnail))
{
    // Made before build(), which ends by requesting the tags through it. As a child of the dialog
    // it is deleted along with it.
    m_network = new QNetworkAccessManager(this);
    build(title);
}

// For a template the manifest is drawn from info here and sent as its own part of the upload,
// while the description prefills its field. The initial description must be set before build()
// runs, as build() reads it.
PublishPatternDialog::PublishPatternDialog(QByteArray bytes, QImage thumbnail, const TemplateInfo& info,
                                           QWidget* parent)
    : QDialog(parent), m_kind(Kind::Template), m_bytes(std::move(bytes)), m_thumbnail(std::move(thumbnail)),
      m_manifest(TemplateCatalog::manifestJson(info)), m_initialDescription(info.description)
{
    m_network = new QNetworkAccessManager(this);
    build(info.name);
}

// The project's file name labels row 0 of the file list, and the bit and board lines prefill the
// Materials tab. All three are set in the initializer list because build() lays out those tabs
// from them.
PublishPatternDialog::PublishPatternDialog(QByteArray bytes, QString projectFileName, QImage thumbnail, QString title,
                                           QStringList bitLines, QStringList boardLines,
                                           std::function<QImage()> pictureSource, QWidget* parent)
    : QDialog(parent), m_kind(Kind::Project), m_bytes(std::move(bytes)), m_thumbnail(std::move(thumbnail)),
      m_projectFileName(std::move(projectFileName)), m_bitLines(std::move(bitLines)),
      m_boardLines(std::move(boardLines)), m_pictureSource(std::move(pictureSource))
{
    m_network = new QNetworkAccessManager(this);
    build(title);
}

PublishPatternDialog::~PublishPatternDialog() = default;

// The word put into the dialog's sentences. Pattern leaves the switch for the last return, which
// also gives every path through the function a value.
QString PublishPatternDialog::noun() const
{
    switch (m_kind) {
    case Kind::Project:
        return tr("project");
    case Kind::Template:
        return tr("template");
    case Kind::Pattern:
        break;
    }
    return tr("pattern");
}

// Trimmed, so a title made of spaces counts as empty in doPublish(). It is also empty as long as
// build() has not made the field.
QString PublishPatternDialog::titleText() const
{
    return m_title ? m_title->text().trimmed() : QString();
}

// The check box wins over the amount: with 4.50 still standing in the disabled field and the box
// checked, this gives 0.
double PublishPatternDialog::price() const
{
    return m_free->isChecked() ? 0.0 : m_price->value();
}

// Counts the main file alone, without the thumbnail or added files, in units of 1024: 1536 bytes
// read as 1.50 KiB in an English locale.
QString PublishPatternDialog::itemSize() const
{
    return QLocale().formattedDataSize(m_bytes.size(), 2, QLocale::DataSizeIecFormat);
}

// Lays out the form to suit m_kind, which the constructors set beforehand along with the prefill
// data. The tag request comes last because its answer works on the publish button, the tag model
// and the labels made here.
void PublishPatternDialog::build(const QString& title)
{
    setWindowTitle(m_kind == Kind::Template ? tr("Publish to Mallowyard") : tr("Share on Mallowyard"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* header = new QHBoxLayout;
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("PublishPicture"));
    picture->setFixedSize(128, 128);
    picture->setAlignment(Qt::AlignCenter);
    picture->setStyleSheet(QStringLiteral("background:#000; border:1px solid #555;"));
    if (!m_thumbnail.isNull())
        picture->setPixmap(
            QPixmap::fromImage(m_thumbnail.scaled(120, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    header->addWidget(picture);
    QString intro;
    switch (m_kind) {
    case Kind::Template:
        intro = tr("Sell this template on the Mallowyard store, or share it for free. Buyers install it straight into "
                   "Plankwise from the Mallowyard tab of the template gallery, and it opens only for someone who has "
                   "it. Selling needs a Stripe account connected to your Mallowyard store. You keep the rights; you "
                   "can edit or unpublish it later on the store.");
        break;
    case Kind::Project:
        intro = tr("Share this project on the Mallowyard store for free, or sell it. Buyers get the project file and "
                   "an instructions PDF the store makes from the Materials, Steps and Final tabs -- the same template "
                   "as the website. Selling needs a Stripe account connected to your Mallowyard store; sharing for "
                   "free needs nothing.");
        break;
    case Kind::Pattern:
        intro = tr("Share this pattern on the Mallowyard store for free, or sell it. Selling needs a Stripe account "
                   "connected to your Mallowyard store, so you get paid; sharing for free needs nothing. You keep the "
                   "rights; you can edit or unpublish it later on the store.");
        break;
    }
    auto* introLabel = new QLabel(intro, this);
    introLabel->setWordWrap(true);
    introLabel->setTextFormat(Qt::PlainText);
    header->addWidget(introLabel, 1);
    layout->addLayout(header);

    if (m_kind != Kind::Pattern) {
        auto* size = new QLabel(tr("Upload size: %1").arg(itemSize()), this);
        size->setObjectName(QStringLiteral("PublishSize"));
        size->setAlignment(Qt::AlignRight);
        layout->addWidget(size);
    }

    auto* listing = new QWidget(this);
    auto* form = new QFormLayout(listing);
    m_title = new QLineEdit(title.left(120), listing);
    m_title->setObjectName(QStringLiteral("PublishTitle"));
    m_title->setMaxLength(120);
    form->addRow(tr("Title:"), m_title);

    auto* priceRow = new QHBoxLayout;
    m_free = new QCheckBox(tr("Share for free"), listing);
    m_free->setObjectName(QStringLiteral("PublishFree"));
    m_price = new QDoubleSpinBox(listing);
    m_price->setObjectName(QStringLiteral("PublishPrice"));
    m_price->setPrefix(QStringLiteral("$"));
    m_price->setRange(0, 999.99);
    m_price->setDecimals(2);
    m_price->setValue(4.50);
    connect(m_free, &QCheckBox::toggled, m_price, [this](bool free) { m_price->setEnabled(!free); });
    // Templates start with a price, patterns and projects start free.
    m_free->setChecked(m_kind != Kind::Template);
    // Set by hand as well, since toggled fires only on a change: a template's new box is already
    // unchecked, so setChecked(false) emits nothing and the connection above does not run.
    m_price->setEnabled(!m_free->isChecked());
    priceRow->addWidget(m_free);
    priceRow->addWidget(m_price);
    priceRow->addStretch(1);
    form->addRow(tr("Price:"), priceRow);

    auto* descriptionCell = new QVBoxLayout;
    m_description = new QPlainTextEdit(listing);
    m_description->setObjectName(QStringLiteral("PublishDescription"));
    m_description->setMaximumHeight(90);
    m_description->setPlaceholderText(tr("Describe your %1 for buyers…").arg(noun()));
    if (!m_initialDescription.isEmpty())
        m_description->setPlainText(m_initialDescription);
    descriptionCell->addWidget(m_description);
    auto* assistRow = new QHBoxLayout;
    assistRow->addStretch(1);
    m_assist = new QPushButton(tr("AI Assist"), listing);
    m_assist->setObjectName(QStringLiteral("PublishAssist"));
    m_assist->setToolTip(tr("Write or polish this description for you, from the title and tags you have entered."));
    connect(m_assist, &QPushButton::clicked, this, &PublishPatternDialog::aiAssistDescription);
    assistRow->addWidget(m_assist);
    descriptionCell->addLayout(assistRow);
    form->addRow(tr("Description:"), descriptionCell);

    // Kept as a member so that showTagFallback() can put the keyword field where the list was.
    m_tagCell = new QVBoxLayout;
    m_tags = new QComboBox(listing);
    m_tags->setObjectName(QStringLiteral("PublishTags"));
    m_tagModel = new QStandardItemModel(m_tags);
    auto* headerRow = new QStandardItem(tr("Choose tags…"));
    // Row 0 is a heading, not a tag: enabled, but neither selectable nor checkable. It carries the
    // text shown by the closed box. Tags begin at row 1, and selectedTags() and eventFilter() rely
    // on that.
    headerRow->setFlags(Qt::ItemIsEnabled);
    m_tagModel->appendRow(headerRow);
    auto* view = new QListView(m_tags);
    m_tags->setModel(m_tagModel);
    m_tags->setView(view);
    // Clicks land on the viewport, not on the view itself. Installed after setView(), because the
    // filter installed last is asked first: eventFilter() then sees a release before the combo box
    // can treat it as a choice.
    view->viewport()->installEventFilter(this);
    m_tagCell->addWidget(m_tags);
    m_tagSummary = new QLabel(listing);
    m_tagSummary->setObjectName(QStringLiteral("PublishTagSummary"));
    m_tagSummary->setWordWrap(true);
    m_tagSummary->setTextFormat(Qt::PlainText);
    m_tagCell->addWidget(m_tagSummary);
    form->addRow(tr("Tags:"), m_tagCell);

    // A project's listing becomes the first of several tabs. The rights box, status line and
    // buttons are added below the tabs, so they stay in view whichever one is open.
    if (m_kind == Kind::Project) {
        auto* tabs = new QTabWidget(this);
        tabs->setObjectName(QStringLiteral("PublishTabs"));
        tabs->addTab(listing, tr("Listing"));
        buildInstructions(tabs);
        layout->addWidget(tabs, 1);
        resize(760, 620);
    } else {
        layout->addWidget(listing);
    }

    m_rights = new QCheckBox(tr("I own the rights to this %1 and accept the Mallowyard terms.").arg(noun()), this);
    m_rights->setObjectName(QStringLiteral("PublishRights"));
    layout->addWidget(m_rights);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("PublishStatus"));
    m_status->setWordWrap(true);
    m_status->setTextFormat(Qt::PlainText);
    m_status->hide();
    layout->addWidget(m_status);

    auto* buttons = new QDialogButtonBox(this);
    m_publish = buttons->addButton(m_kind == Kind::Template ? tr("Publish") : tr("Share"),
                                   QDialogButtonBox::AcceptRole);
    m_publish->setObjectName(QStringLiteral("PublishButton"));
    // Cancel is not among the widgets setBusy() disables, so a running upload can still be stopped
    // by closing the dialog.
    buttons->addButton(QDialogButtonBox::Cancel);
    // The publish button starts the upload; only a successful one accepts.
    disconnect(buttons, &QDialogButtonBox::accepted, nullptr, nullptr);
    connect(m_publish, &QPushButton::clicked, this, &PublishPatternDialog::doPublish);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    updateTagSummary();
    loadTags();
}

// Locks the form for an upload and unlocks it afterwards. The disabled publish button also tells
// tagsArrived() that an upload is running. The status line is only shown here; hiding it is left
// to endBusy().
void PublishPatternDialog::setBusy(bool busy)
{
    const bool on = !busy;
    // The instruction fields exist only for a project and the keyword field only after the
    // fallback, so each pointer is tested before use.
    for (QWidget* w : std::initializer_list<QWidget*>{m_publish, m_title, m_free, m_description, m_assist, m_keywords,
                                                       m_rights, m_files, m_bits, m_boards, m_other, m_steps, m_final,
                                                       m_appendixes})
        if (w)
            w->setEnabled(on);
    // These two depend on more than the busy state: the price stays disabled while the item is
    // free, and the tag list stays disabled once keywords have replaced it.
    m_price->setEnabled(on && !m_free->isChecked());
    m_tags->setEnabled(on && !m_keywords);
    if (busy) {
        m_status->setText(tr("Publishing…"));
        m_status->show();
    }
}

void PublishPatternDialog::endBusy()
{
    setBusy(false);
    m_status->hide();
}

void PublishPatternDialog::done(int result)
{
    // Closed (Cancel or success): nothing of an upload still running is shown.
    if (m_upload) {
        // The order matters. abort() can emit finished at once, so the connections to this dialog
        // are cut first; otherwise send()'s handler would run the upload's callback and show a
        // message for a dialog that is closing. With m_upload already cleared, a second call finds
        // nothing to stop.
        QNetworkReply* upload = m_upload;
        m_upload = nullptr;
        upload->disconnect(this);
        upload->abort();
        upload->deleteLater();
    }
    QDialog::done(result);
}

// Watches a reply that has been started and hands its end to done: the HTTP status, the body and
// an error text. The status is 0 for a time-out, a cancelled or oversized reply, or no response.
// Without stallOnly, limitMs bounds the whole request. With it, progress restarts the clock, so a
// three-minute upload passes a 60000 ms limit if no pause lasts a minute. The reply's deletion is
// taken care of here.
QNetworkReply* PublishPatternDialog::send(QNetworkReply* reply, int limitMs, bool stallOnly,
                                          std::function<void(int, const QByteArray&, const QString&)> done)
{
    // Shared by the copies of end that the connections hold: the first to run it wins, and later
    // ones return at once.
    auto finished = std::make_shared<bool>(false);
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    const auto end = [reply, finished, timer, done](int status, const QByteArray& body, const QString& error) {
        if (*finished)
            return;
        *finished = true;
        timer->stop();
        // Disconnected before abort(), whose finished signal would come back into these handlers.
        // The deletion is scheduled before the callback runs, so callbacks work from the arguments
        // they get and not from the reply.
        reply->disconnect();
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
        done(status, body, error);
    };
    connect(timer, &QTimer::timeout, this, [end] { end(0, {}, tr("The store did not answer in time.")); });
    connect(reply, &QNetworkReply::downloadProgress, this, [reply, end, timer, stallOnly, limitMs](qint64 received,
                                                                                                   qint64) {
        // Checks both what has come in altogether and what waits unread, so that an overlong
        // answer is cut off while it arrives instead of piling up in memory until it ends.
        if (received > PublishReplies::MaxReplyBytes || reply->bytesAvailable() > PublishReplies::MaxReplyBytes) {
            end(0, {}, tr("The store's answer was too large."));
            return;
        }
        if (stallOnly)
            timer->start(limitMs);
    });
    // While a large body is being sent there may be no download progress for a long time, so bytes
    // going out have to restart the clock too.
    if (stallOnly)
        connect(reply, &QNetworkReply::uploadProgress, timer, [timer, limitMs] { timer->start(limitMs); });
    connect(reply, &QNetworkReply::finished, this, [reply, end] {
        // A cancelled reply counts as status 0 even if a status line had arrived, so that part of
        // an answer is not taken for a whole one.
        const int status = reply->error() == QNetworkReply::OperationCanceledError
                               ? 0
                               : reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Asks for one byte past the cap: an answer of exactly MaxReplyBytes passes, and a longer
        // one is recognised. The body is read after an HTTP error as well, because the callbacks
        // get status and body together.
        const QByteArray body = reply->read(PublishReplies::MaxReplyBytes + 1);
        if (body.size() > PublishReplies::MaxReplyBytes) {
            end(0, {}, tr("The store's answer was too large."));
            return;
        }
        end(status, body, reply->error() == QNetworkReply::NoError ? QString() : reply->errorString());
    });
    timer->start(limitMs);
    return reply;
}

// ---- Tags ----

void PublishPatternDialog::loadTags()
{
    // Stays disabled until tagsArrived() enables it or puts the keyword field in its place. The
    // request carries no token, so tags load for a user who is not signed in.
    m_tags->setEnabled(false);
    m_tagSummary->setText(tr("Loading tags…"));
    QNetworkRequest request(StoreSite::url(PublishStorePath + QStringLiteral("pattern-tags")));
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    send(m_network->get(request), publishTagsLimitMs, false,
         [this](int status, const QByteArray& body, const QString&) { tagsArrived(status, body); });
}

void PublishPatternDialog::tagsArrived(int status, const QByteArray& body)
{
    const std::optional<QList<PublishReplies::Tag>> tags = PublishReplies::parseTags(status, body);
    if (!tags) {
        showTagFallback();
        return;
    }
    // An upload may have begun while the tags were loading. The publish button is disabled then,
    // so the list stays locked with the rest of the form until endBusy().
    m_tags->setEnabled(m_publish->isEnabled());
    for (const PublishReplies::Tag& tag : *tags) {
        auto* row = new QStandardItem(tag.name);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // The check box is drawn only for a row that has a check state, so the unchecked state is
        // set explicitly.
        row->setData(Qt::Unchecked, Qt::CheckStateRole);
        if (tag.count > 0)
            row->setToolTip(tr("%1 pattern(s) in the store use this tag").arg(tag.count));
        m_tagModel->appendRow(row);
    }
    updateTagSummary();
}

// Gives the names of the checked rows in list order, skipping the heading. The result is empty in
// keyword mode, and also before the tags have arrived.
QStringList PublishPatternDialog::selectedTags() const
{
    QStringList out;
    if (!m_tagModel || m_keywords)
        return out;
    for (int row = 1; row < m_tagModel->rowCount(); ++row)
        if (m_tagModel->item(row)->checkState() == Qt::Checked)
            out << m_tagModel->item(row)->text();
    return out;
}

void PublishPatternDialog::updateTagSummary()
{
    if (m_keywords)
        return;
    // With Bowl and Oak checked, the label reads "Selected: Bowl, Oak" and the heading "2 tag(s)
    // selected". The index goes back to 0 so that the closed box shows that count and not the name
    // of one tag.
    const QStringList tags = selectedTags();
    m_tagSummary->setText(tags.isEmpty() ? tr("Pick the tags buyers would search for. You can choose several.")
                                         : tr("Selected: %1").arg(tags.join(QStringLiteral(", "))));
    m_tagModel->item(0)->setText(tags.isEmpty() ? tr("Choose tags…") : tr("%1 tag(s) selected").arg(tags.size()));
    m_tags->setCurrentIndex(0);
}

void PublishPatternDialog::showTagFallback()
{
    // m_keywords doubles as the mark of keyword mode, so a second call must not add another field.
    if (m_keywords)
        return;
    // Hidden and not deleted, because setBusy() and eventFilter() go on using m_tags.
    m_tags->hide();
    m_keywords = new QLineEdit(m_tags->parentWidget());
    m_keywords->setObjectName(QStringLiteral("PublishKeywords"));
    m_keywords->setPlaceholderText(tr("comma, separated, keywords"));
    // As in tagsArrived(), a field that appears during an upload starts out locked.
    m_keywords->setEnabled(m_publish->isEnabled());
    m_tagCell->insertWidget(0, m_keywords);
    m_tagSummary->setText(tr("The store's tag list could not be loaded — type keywords instead."));
}

// Turns a mouse release on a tag in the open list into a change of its check mark. Releases on the
// heading or on the blank space below the rows go on to the base class.
bool PublishPatternDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && m_tags && watched == m_tags->view()->viewport()) {
        const QModelIndex index = m_tags->view()->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (index.isValid() && index.row() > 0) {
            QStandardItem* row = m_tagModel->item(index.row());
            row->setCheckState(row->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            updateTagSummary();
            // Swallowed, so that the combo box neither takes the tag as its current choice nor
            // closes the list, and several tags can be checked in one go.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- The writing assistant ----

void PublishPatternDialog::runAiAssist(QPushButton* button, const QString& fieldType, const QString& existingText,
                                       const QString& context, std::function<void(const QString&)> onResult)
{
    // Both refusals below return before the button is touched, so they have nothing to restore,
    // and onResult is not called for them.
    Prompts& prompts = Prompts::instance();
    QString token, cid;
    if (!freshCredentials(&token, &cid)) {
        prompts.box(Prompts::Kind::Warning, this, tr("Not signed in"),
                    tr("Please sign in to your Hobbelstane account to use the writing assistant."), {tr("OK")});
        return;
    }
    const QUrl url = StoreSite::url(PublishStorePath + QStringLiteral("writing-assist"));
    // Tested before the token is put into a request to this address.
    if (!AccountAddress::checkCredentials(url, "writing assistant")) {
        prompts.box(Prompts::Kind::Warning, this, tr("AI Assist"), tr("The writing assistant is unavailable right now."),
                    {tr("OK")});
        return;
    }
    // The button may be destroyed while the answer is on its way; the guard is null then and the
    // restoring is skipped. The caption is remembered because "Working…" replaces it until the
    // answer, good or bad, is in.
    QPointer<QPushButton> guard(button);
    const QString text = button->text();
    button->setEnabled(false);
    button->setText(tr("Working…"));

    auto* body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    body->append(PublishReplies::textPart(QStringLiteral("cid"), cid));
    body->append(PublishReplies::textPart(QStringLiteral("token"), token));
    body->append(PublishReplies::textPart(QStringLiteral("field_type"), fieldType));
    body->append(PublishReplies::textPart(QStringLiteral("existing_text"), existingText));
    body->append(PublishReplies::textPart(QStringLiteral("context"), context));
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QNetworkReply* reply = m_network->post(request, body);
    // The multipart has to live as long as it is being sent. As a child of the reply it is deleted
    // with it, which send() arranges.
    body->setParent(reply);
    send(reply, publishAssistLimitMs, false,
         [this, guard, text, onResult = std::move(onResult)](int status, const QByteArray& answer, const QString&) {
             if (guard) {
                 guard->setEnabled(true);
                 guard->setText(text);
             }
             const PublishReplies::Assist assist = PublishReplies::parseAssist(status, answer);
             if (assist.ok) {
                 onResult(assist.result);
                 return;
             }
             Prompts::instance().box(Prompts::Kind::Warning, this, tr("AI Assist"),
                                     assist.error.isEmpty() ? tr("The writing assistant is unavailable right now.")
                                                            : PublishReplies::shownAsPlain(assist.error),
                                     {tr("OK")});
         });
}

// Joins title and tags into a context such as "Pattern title: Rose. Tags: Bowl, Oak" and sends it
// with the text already in the field. At least one of the two must be non-empty. The result
// replaces the whole description.
void PublishPatternDialog::aiAssistDescription()
{
    QStringList context;
    if (!titleText().isEmpty())
        context << tr("%1 title: %2").arg(m_kind == Kind::Project ? tr("Project") : tr("Pattern"), titleText());
    const QStringList tags = selectedTags();
    if (!tags.isEmpty())
        context << tr("Tags: %1").arg(tags.join(QStringLiteral(", ")));
    const QString existing = m_description->toPlainText().trimmed();
    if (context.isEmpty() && existing.isEmpty()) {
        Prompts::instance().box(Prompts::Kind::Information, this, tr("AI Assist"),
                                tr("Add a title, pick some tags, or start a description first, so the assistant "
                                   "knows what to write about."),
                                {tr("OK")});
        return;
    }
    QPointer<QPlainTextEdit> field(m_description);
    runAiAssist(m_assist, QStringLiteral("product_description"), existing, context.join(QStringLiteral(". ")),
                [field](const QString& result) {
                    if (field)
                        field->setPlainText(result);
                });
}

// ---- The upload ----

void PublishPatternDialog::doPublish()
{
    // The checks up to setBusy(true) leave the form as it was when they refuse. publishAnswered()
    // can call this again to share for free, so each run starts over with its own checks, token
    // and body.
    Prompts& prompts = Prompts::instance();
    if (titleText().isEmpty()) {
        prompts.box(Prompts::Kind::Warning, this, tr("Missing title"), tr("Please enter a title."), {tr("OK")});
        return;
    }
    if (!m_rights->isChecked()) {
        prompts.box(Prompts::Kind::Warning, this, tr("Accept terms"),
                    tr("Please confirm you own the rights and accept the vendor terms."), {tr("OK")});
        return;
    }
    QString token, cid;
    if (!freshCredentials(&token, &cid)) {
        prompts.box(Prompts::Kind::Warning, this, tr("Not signed in"),
                    tr("Please sign in to your Hobbelstane account before publishing."), {tr("OK")});
        return;
    }
    const char* path = m_kind == Kind::Project    ? "publish-project"
                       : m_kind == Kind::Template ? "publish-template"
                                                  : "publish-pattern";
    const QUrl url = StoreSite::url(PublishStorePath + QLatin1String(path));
    if (!AccountAddress::checkCredentials(url, "store publishing")) {
        prompts.box(Prompts::Kind::Warning, this, tr("Couldn't publish"),
                    tr("The %1 could not be published: %2")
                        .arg(noun(), tr("the store's address may not carry your account.")),
                    {tr("OK")});
        return;
    }
    // Locked before the project's parts are gathered, since that step reads files and may show
    // messages.
    setBusy(true);
    auto* body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    if (m_kind == Kind::Project && !appendProjectParts(body)) {
        // No reply owns the body yet, so it is deleted by hand here.
        delete body;
        endBusy();
        return;
    }
    using PublishReplies::textPart;
    body->append(textPart(QStringLiteral("cid"), cid));
    body->append(textPart(QStringLiteral("token"), token));
    body->append(textPart(QStringLiteral("title"), titleText()));
    body->append(textPart(QStringLiteral("price"), PublishReplies::priceText(price())));
    body->append(textPart(QStringLiteral("description"), m_description->toPlainText()));
    // Either typed keywords or checked tags are sent, not both. Without a checked tag the tags
    // part is still sent, with an empty value.
    if (m_keywords)
        body->append(textPart(QStringLiteral("keywords"), m_keywords->text()));
    else
        body->append(textPart(QStringLiteral("tags"), selectedTags().join(QLatin1Char(','))));
    if (m_kind == Kind::Template) {
        body->append(textPart(QStringLiteral("category"), QStringLiteral("Templates")));
        if (!m_manifest.isEmpty())
            body->append(textPart(QStringLiteral("manifest"), QString::fromUtf8(m_manifest)));
    }
    // A project matches neither branch, because appendProjectParts() has already added its file as
    // project_0.
    if (m_kind == Kind::Pattern)
        body->append(PublishReplies::filePart(QStringLiteral("pattern"), QStringLiteral("pattern.ptn"),
                                              "application/octet-stream", m_bytes));
    else if (m_kind == Kind::Template)
        body->append(PublishReplies::filePart(QStringLiteral("project"), QStringLiteral("template.tvn"),
                                              "application/octet-stream", m_bytes));
    // Sends the picture at the size it was given, not the reduced one from the header, encoded as
    // PNG in memory. A null picture leaves the part out.
    if (!m_thumbnail.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        m_thumbnail.save(&buffer, "PNG");
        body->append(PublishReplies::filePart(QStringLiteral("thumb"), QStringLiteral("thumb.png"), "image/png", png));
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QNetworkReply* reply = m_network->post(request, body);
    body->setParent(reply);
    // From here on done() can cancel the upload if the dialog is closed.
    m_upload = reply;
    send(reply, publishUploadStallMs, true, [this](int status, const QByteArray& answer, const QString& error) {
        // Cleared first: send() has already scheduled the reply's deletion, and a successful
        // answer leads through accept() to done(), which would otherwise abort and release the
        // same reply again.
        m_upload = nullptr;
        publishAnswered(status, answer, error);
    });
}

void PublishPatternDialog::publishAnswered(int status, const QByteArray& body, const QString& error)
{
    using PublishReplies::Outcome;
    // Only Published closes the dialog; the other outcomes unlock the form so that the user can
    // change something and try again. The value box() returns is compared as the index of the
    // pressed button.
    Prompts& prompts = Prompts::instance();
    const PublishReplies::Publish answer = PublishReplies::parsePublish(status, body, error);
    const auto open = [](const QUrl& page) {
        if (!page.isEmpty())
            QDesktopServices::openUrl(page);
    };
    switch (answer.outcome) {
    case Outcome::TooLarge:
        endBusy();
        prompts.box(Prompts::Kind::Warning, this, tr("Too large to upload"),
                    tr("This %1 is %2, which is larger than Mallowyard accepts in one upload. Please let us know -- the "
                       "store's upload limit has to be raised for templates this size.")
                        .arg(noun(), itemSize()),
                    {tr("OK")});
        return;
    case Outcome::NeedsSeller:
        if (prompts.box(Prompts::Kind::Question, this, tr("Become a seller"),
                        tr("You need a free Mallowyard seller account to publish on the store. Open the seller sign-up "
                           "page now?"),
                        {tr("Yes"), tr("No")}, 0, 1) == 0)
            open(answer.page);
        endBusy();
        return;
    case Outcome::NeedsStripe: {
        // Has to come before the question. Sharing for free starts a new upload from inside this
        // case, and unlocking after that would open the form while it runs.
        endBusy();
        const int pressed = prompts.box(
            Prompts::Kind::Information, this, tr("Connect Stripe to sell"),
            tr("To sell on Mallowyard you need a Stripe account connected to your store, so the sale can be paid out "
               "to you. You only do this once, in your Mallowyard vendor dashboard.\n\nYou can also share this %1 for "
               "free right now.")
                .arg(noun()),
            {tr("Set Up Stripe"), tr("Share for Free"), tr("Cancel")}, 0, 2);
        if (pressed == 0) {
            open(answer.page);
        } else if (pressed == 1) {
            // Checking the box makes price() return 0 whatever amount is left in the field, so the
            // second upload goes out as a free one.
            m_free->setChecked(true);
            doPublish();
        }
        return;
    }
    case Outcome::NeedsLink:
        if (prompts.box(Prompts::Kind::Question, this, tr("Link your account"),
                        tr("Your Hobbelstane account isn't linked to a Mallowyard account yet. Open the link page now?"),
                        {tr("Yes"), tr("No")}, 0, 1) == 0)
            open(answer.page);
        endBusy();
        return;
    case Outcome::Published: {
        QString title, text;
        if (answer.draft) {
            title = tr("Uploaded");
            text = tr("Your %1 was uploaded to Mallowyard and is held as a draft while templates are being finished. "
                      "It is not on sale and customers cannot see it yet.")
                       .arg(noun());
        } else {
            title = tr("Published");
            // A price of 0 with the box unchecked is announced as free too.
            text = (m_free->isChecked() || m_price->value() <= 0)
                       ? tr("Your %1 is now shared for free on Mallowyard.").arg(noun())
                       : tr("Your %1 is now live on Mallowyard.").arg(noun());
        }
        QStringList buttons{tr("OK")};
        // A draft is not visible to customers, so its page is not offered even when the answer
        // names one.
        const bool offerPage = !answer.page.isEmpty() && !answer.draft;
        if (offerPage)
            buttons << tr("View in store");
        if (prompts.box(Prompts::Kind::Information, this, title, text, buttons, 0, 0) == 1 && offerPage)
            open(answer.page);
        // The form is left locked, as the dialog closes here with the accepted result.
        accept();
        return;
    }
    case Outcome::Failed:
        break;
    }
    // Reached by Failed alone, since the other cases return. The dialog stays open with the
    // entries kept, so the upload can be tried again.
    prompts.box(Prompts::Kind::Warning, this, tr("Couldn't publish"),
                PublishReplies::shownAsPlain(tr("The %1 could not be published: %2").arg(noun(), answer.message)),
                {tr("OK")});
    endBusy();
}
