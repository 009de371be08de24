// The store item panel: one store item shown from its record, installed
// through the save-to-library dialog (patterns) or the download manager
// (projects). Every request it sends blocks in a local event loop, during
// which the panel may be closed or deleted: a guarded pointer and the closing
// flag are checked after each one before any member is touched.
#include "web/dialogs/PatternQuorrel.h"

#include "library/dialogs/ColWidget.h"
#include "library/dialogs/LibraryPrompts.h"
#include "patterns/Pattern.h"
#include "views/PatternWin.h"
#include "web/AccountAddress.h"
#include "web/dialogs/MediaManager.h"
#include "web/dialogs/StoreItems.h"
#include "widgets/ViewArea.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The description comes from the store: it shows as written, but loads no
// picture or style sheet and follows no link by itself.
class StoreDescription : public QTextBrowser {
public:
    // A clicked link only emits a signal that nothing here is connected to, so the description
    // stays on screen. Were links opened, the browser would move to the link's address and, with
    // loadResource() answering nothing, lose the text.
    explicit StoreDescription(QWidget* parent) : QTextBrowser(parent)
    {
        setOpenLinks(false);
        setOpenExternalLinks(false);
    }
    // The document asks here for each picture and style sheet that its markup names. An invalid
    // variant means "not found", so neither a local file nor an address is read for it.
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

// Starts from the widget's own font, so that family and style stay as inherited and only the size
// and, if asked, the weight change.
QFont sized(const QWidget* widget, int points, bool bold = false)
{
    QFont font = widget->font();
    font.setPointSize(points);
    if (bold)
        font.setWeight(QFont::Bold);
    return font;
}

QLabel* textLabel(QWidget* parent, const char* name, int points, bool bold, const char* colour)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // Store texts are outside input: shown as plain text, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(sized(label, points, bold));
    label->setStyleSheet(QStringLiteral("color:%1;").arg(QLatin1String(colour)));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

// Turns the raw reply into what _load() shows, testing types because a reply can hold any JSON
// value. For example, a title "Oak" with a price of 2.5 gives ok = true and price "2.5", while a
// title that is a number leaves ok false and every other field empty.
PatternQuorrel::RecordType PatternQuorrel::parseRecord(const QMap<QString, QVariant>& reply)
{
    RecordType record;
    const QVariant title = reply.value(QStringLiteral("title"));
    // A reply without a title is an error text or no record at all.
    if (reply.isEmpty() || title.typeId() != QMetaType::QString || title.toString().isEmpty())
        return record;
    record.ok = true;
    record.title = title.toString();
    const QVariant price = reply.value(QStringLiteral("price"));
    // A price of another type, such as a flag, a list or null, leaves the text empty, and _load()
    // then shows no price at all.
    if (price.typeId() == QMetaType::QString || price.typeId() == QMetaType::Double ||
        price.typeId() == QMetaType::Int || price.typeId() == QMetaType::LongLong)
        record.price = price.toString();
    record.description = reply.value(QStringLiteral("description")).toString();
    if (reply.contains(QStringLiteral("link")))
        record.link = QUrl(reply.value(QStringLiteral("link")).toString(), QUrl::TolerantMode);
    // A missing "detail" decodes to an empty array, which makes _load() ask elsewhere for a
    // project's picture. The bytes are not yet known to be a picture; decodePicture() finds that
    // out.
    record.detail = QByteArray::fromBase64(reply.value(QStringLiteral("detail")).toString().toLatin1());
    return record;
}

// A record without a link leaves an empty address, which is not valid, so the answer is false and
// the purchase button stays disabled.
bool PatternQuorrel::mayOpenLink(const QUrl& link)
{
    return link.isValid() && !link.host().isEmpty() && AccountAddress::mayCarryCredentials(link);
}

// The kind must be settled before _init(), because _makeWidget() builds the left side from it. A
// null item counts as Library: it gets a picture label instead of the 3-D view, and no Install
// button.
PatternQuorrel::PatternQuorrel(const QString& id, CollectionItem* item, QWidget* parent)
    : QWidget(parent), m_id(id), m_item(item), m_anchor(parent)
{
    if (item && item->itemIsA("Pattern"))
        m_kind = Pattern;
    else if (item && item->itemIsA("Project"))
        m_kind = Project;
    else
        m_kind = Library;
    _init();
}

// The item stays null until _load() has downloaded it; m_downloadOnLoad is what tells _load() to
// do so.
PatternQuorrel::PatternQuorrel(const QString& id, const QUrl& url, QWidget* parent)
    : QWidget(parent), m_id(id), m_anchor(parent), m_downloadUrl(url), m_kind(Pattern), m_downloadOnLoad(true)
{
    _init();
}

PatternQuorrel::~PatternQuorrel()
{
    // The view shows a copy of the pattern; the item goes only when owned.
    if (m_ownsItem)
        delete m_item;
}

void PatternQuorrel::_init()
{
    // Closing the panel also deletes it, so code that runs an event loop must check that the panel
    // still exists afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    _makeWidget();
    m_title->setText(tr("Loading…"));
    m_installButton->setEnabled(false);
    m_purchaseButton->setEnabled(false);
    // The install slot has a route for patterns and projects only, so a collection offers no
    // button for it.
    if (m_kind == Library)
        m_installButton->hide();
    // Connects the on_<object name>_<signal> slots to the child widgets of that name, so it must
    // come after _makeWidget(). Renaming "closePushButton", "installPushButton" or
    // "purchasePushButton" without its slot would leave that button without effect.
    QMetaObject::connectSlotsByName(this);

    // The anchor's centre, halved as integers; without an anchor the screen's.
    QPoint centre;
    if (m_anchor)
        centre = m_anchor->mapToGlobal(QPoint(m_anchor->width() / 2, m_anchor->height() / 2));
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        centre = screen->availableGeometry().center();
    // Half the panel is 305 by 235, so an anchor of 1000 by 800 at the screen's origin has its
    // centre at (500, 400) and puts the panel's corner at (195, 165).
    setGeometry(QRect(centre - QPoint(PanelSize.width() / 2, PanelSize.height() / 2), PanelSize));
    show();
    setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    // Queued, so that the panel is on screen before the first request blocks.
    QTimer::singleShot(0, this, [this] { _load(); });
}

// Builds either m_view (patterns) or m_picture (projects and collections) and leaves the other
// null, so later code must go by the kind or test the pointer.
void PatternQuorrel::_makeWidget()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* left = new QWidget(this);
    left->setObjectName(QStringLiteral("quorrelLeft"));
    // Has the plain widget paint the background from its style sheet. The selector by object name
    // keeps the colour from spreading to the child widgets.
    left->setAttribute(Qt::WA_StyledBackground);
    left->setStyleSheet(QStringLiteral("#quorrelLeft { background:#d9e6f2; }"));
    // The two panes' fixed widths, 340 and 270, add up to the panel's 610. Less the margins of 20
    // on each side, this one leaves exactly 300 for the view or picture.
    left->setFixedWidth(340);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(20, 20, 20, 20);
    leftLayout->addStretch();
    if (m_kind == Pattern) {
        auto* area = new ViewArea(left, "PatternToolArea");
        area->allowHBar(false);
        area->allowVBar(false);
        m_view = new PatternWin(area, "PatternTool");
        m_view->setObjectName(QStringLiteral("PatternTool"));
        m_view->enableTexture(false);
        m_view->enableRender(false);
        m_view->setFastStepSize(1);
        m_view->arcBall().setRadius(2);
        area->setChild(m_view, m_view);
        area->updateArea(false);
        area->setMinimumSize(300, 300);
        leftLayout->addWidget(area, 0, Qt::AlignCenter);
    } else {
        m_picture = new QLabel(left);
        m_picture->setObjectName(QStringLiteral("pictureLabel"));
        m_picture->setMinimumSize(300, 300);
        m_picture->setAlignment(Qt::AlignCenter);
        m_picture->setStyleSheet(QStringLiteral("background:#000000;"));
        leftLayout->addWidget(m_picture, 0, Qt::AlignCenter);
    }
    leftLayout->addStretch();
    layout->addWidget(left);

    m_rightPane = new QWidget(this);
    m_rightPane->setObjectName(QStringLiteral("quorrelRight"));
    m_rightPane->setAttribute(Qt::WA_StyledBackground);
    m_rightPane->setStyleSheet(QStringLiteral("#quorrelRight { background:#ffffff; }"));
    m_rightPane->setFixedWidth(270);
    auto* right = new QVBoxLayout(m_rightPane);
    right->setContentsMargins(15, 18, 15, 18);
    right->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addStretch();
    m_closeButton = new QPushButton(QStringLiteral("✕"), m_rightPane);
    m_closeButton->setObjectName(QStringLiteral("closePushButton"));
    m_closeButton->setFixedSize(22, 22);
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_closeButton->setStyleSheet(QStringLiteral(
        "QPushButton { border:1px solid #555555; color:#333333; background:#ffffff; font-size:12px; padding:0px; }"
        "QPushButton:hover { background:#eeeeee; }"));
    top->addWidget(m_closeButton);
    right->addLayout(top);
    right->addSpacing(8);

    auto* logo = new QLabel(m_rightPane);
    logo->setObjectName(QStringLiteral("logoLabel"));
    const QPixmap picture(QStringLiteral(":/Pattern Quorrel Logo"));
    if (!picture.isNull())
        logo->setPixmap(picture.scaledToWidth(150, Qt::SmoothTransformation));
    logo->setAlignment(Qt::AlignLeft);
    right->addWidget(logo);
    right->addSpacing(14);

    m_title = textLabel(m_rightPane, "titleLabel", 16, false, "#222222");
    m_title->setWordWrap(true);
    right->addWidget(m_title);
    right->addSpacing(8);
    m_price = textLabel(m_rightPane, "priceLabel", 15, true, "#222222");
    right->addWidget(m_price);
    right->addSpacing(12);
    QLabel* heading = textLabel(m_rightPane, "descriptionHeading", 10, true, "#333333");
    heading->setText(tr("Description:"));
    right->addWidget(heading);
    right->addSpacing(4);

    m_description = new StoreDescription(m_rightPane);
    m_description->setObjectName(QStringLiteral("descriptionBrowser"));
    m_description->setFont(sized(m_description, 10));
    m_description->setFrameShape(QFrame::NoFrame);
    m_description->setStyleSheet(
        QStringLiteral("QTextBrowser { background:transparent; color:#222222; border:none; }"));
    m_description->viewport()->setAutoFillBackground(false);
    // The only stretched entry of the column: the description takes the height the others leave,
    // and longer text scrolls.
    right->addWidget(m_description, 1);
    right->addSpacing(16);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    m_purchaseButton = new QPushButton(tr("Purchase in Store"), m_rightPane);
    m_purchaseButton->setObjectName(QStringLiteral("purchasePushButton"));
    m_purchaseButton->setStyleSheet(QStringLiteral(
        "QPushButton { background:#5cb85c; color:#ffffff; border:none; font-size:13px; }"
        "QPushButton:hover { background:#4cae4c; }QPushButton:disabled { background:#9dcf9d; }"));
    m_installButton = new QPushButton(tr("Install"), m_rightPane);
    m_installButton->setObjectName(QStringLiteral("installPushButton"));
    m_installButton->setStyleSheet(QStringLiteral(
        "QPushButton { background:#f0ad4e; color:#333333; border:none; font-size:13px; }"
        "QPushButton:hover { background:#ec971f; }QPushButton:disabled { background:#f5d9a8; color:#888888; }"));
    // Equal stretch gives both buttons the same width; with Install hidden, the purchase button
    // fills the row.
    for (QPushButton* button : {m_purchaseButton, m_installButton}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(40);
        buttons->addWidget(button, 1);
    }
    right->addLayout(buttons);
    layout->addWidget(m_rightPane);
    setFixedSize(PanelSize);
}

// Does nothing for a pattern panel, which has no label, and a null picture leaves the label black.
// A picture of 600 by 400 becomes 300 by 200, centred with black above and below.
void PatternQuorrel::_showPicture(const QImage& picture)
{
    if (m_picture && !picture.isNull())
        m_picture->setPixmap(
            QPixmap::fromImage(picture.scaled(300, 300, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Fetches the record, fills in the texts, then gets the picture or the pattern according to the
// kind. It runs once from the timer in _init() and again whenever Install is pressed while there
// is no item.
void PatternQuorrel::_load()
{
    if (m_closing)
        return;
    QPointer<PatternQuorrel> alive(this);
    const QMap<QString, QVariant> reply = storeRecord(m_id);
    // The pointer has to be tested first, since m_closing is itself a member of the panel that may
    // be gone.
    if (!alive || m_closing)
        return;
    const RecordType record = parseRecord(reply);
    // Without a record nothing further is requested, not even the pattern's download, and with
    // both buttons disabled the panel can only be closed.
    if (!record.ok) {
        m_title->setText(tr("Unavailable"));
        m_description->setPlainText(tr("This item could not be loaded. Please try again later."));
        m_installButton->setEnabled(false);
        m_purchaseButton->setEnabled(false);
        return;
    }
    m_title->setText(record.title);
    m_price->setText(record.price.isEmpty() ? QString() : QStringLiteral("$") + record.price);
    // Plain text goes in separately because its line breaks would be lost if it were read as HTML.
    if (Qt::mightBeRichText(record.description))
        m_description->setHtml(record.description);
    else
        m_description->setPlainText(record.description);
    m_storeLink = record.link;
    // Only a page the browser may be sent to can be offered.
    m_purchaseButton->setEnabled(mayOpenLink(m_storeLink));

    if (m_kind == Project) {
        QByteArray bytes = record.detail;
        // A record without a picture costs a second blocking request, the lookup by the same id,
        // and therefore a second check of the panel.
        if (bytes.isEmpty()) {
            bytes = getPatternInfo(m_id).detail;
            if (!alive || m_closing)
                return;
        }
        const QImage picture = decodePicture(bytes);
        if (m_item && m_item->itemIsA("Project"))
            static_cast<::Project*>(m_item)->thumbnail = picture;
        _showPicture(picture);
        m_installButton->setEnabled(true);
    } else if (m_kind == Pattern) {
        // An item already held is never downloaded again; after a failed download it is still
        // null, so a retry comes through here too.
        if (m_downloadOnLoad && !m_item) {
            m_installButton->setText(tr("Downloading…"));
            m_installButton->setEnabled(false);
            CollectionItem* downloaded = downloadItem(m_downloadUrl);
            // The download has not reached m_item yet, so the destructor would not free it and it
            // must be deleted here. Deleting null is harmless.
            if (!alive || m_closing) {
                delete downloaded;
                return;
            }
            m_item = downloaded;
            // The panel downloaded it: nobody else will release it.
            if (m_item)
                m_ownsItem = true;
            m_installButton->setText(tr("Install"));
        }
        // The button now serves as the retry: its slot finds no item and calls _load() again.
        if (!m_item) {
            m_installButton->setText(tr("Retry Download"));
            m_installButton->setToolTip(tr("The pattern could not be downloaded."));
            m_installButton->setEnabled(true);
            return;
        }
        m_installButton->setToolTip(QString());
        // A download reply may also hold a project or a collection, depending on its file name.
        // Such an item is not a pattern to show, and Install stays disabled.
        if (m_item->itemIsA("Pattern")) {
            m_view->setPattern(*static_cast<::Pattern*>(m_item));
            if (auto* area = qobject_cast<ViewArea*>(m_view->parentWidget()))
                area->resetView();
            m_view->update();
            m_installButton->setEnabled(true);
        }
    } else if (m_picture && m_item && m_item->itemIsA("Library")) {
        _showPicture(static_cast<::Library*>(m_item)->thumbnail);
    }
}

void PatternQuorrel::on_installPushButton_clicked()
{
    // Disabled first, so that a second click cannot start the same work while a dialog or a
    // download is under way.
    m_installButton->setEnabled(false);
    if (!m_item) {
        // A pattern whose download failed: the record and the download anew.
        _load();
        return;
    }
    if (m_item->itemIsA("Pattern")) {
        QPointer<PatternQuorrel> alive(this);
        auto* pattern = static_cast<::Pattern*>(m_item);
        const bool saved = LibraryPrompts::instance()->saveToLibrary(pattern, pattern->name);
        if (!alive)
            return;
        if (saved) {
            ColWidget::rescanAll(QStringLiteral("Pattern"));
            // The catalogue learns of the new pattern at once.
            if (MediaManager* media = MediaManager::getInstance())
                media->scanBackground();
        }
        // Install stays disabled, saved or not.
        return;
    }
    if (m_item->itemIsA("Project")) {
        // The dialog must exist before the download starts, because the manager is handed this
        // panel to report to, and progress() drops reports while there is no dialog.
        _startProgress();
        DownloadManager::getInstance()->downloadFile(DownloadManager::Project, m_id, this);
    }
}

void PatternQuorrel::_startProgress()
{
    // A flag left from an earlier cancel would make complete() ignore the result of this download.
    m_canceled = false;
    // The range 0 to 0 shows a busy bar until progress() sets a real maximum.
    m_progress = new QProgressDialog(tr("Downloading…"), tr("Cancel"), 0, 0, this);
    m_progress->setWindowTitle(QStringLiteral("Mallowyard"));
    m_progress->setMinimumDuration(0);
    m_progress->setAutoClose(true);
    connect(m_progress, &QProgressDialog::canceled, this, [this] {
        // Set before the abort, so that a complete() caused by it returns quietly instead of
        // reporting a failed download.
        m_canceled = true;
        DownloadManager::getInstance()->abortDownload(DownloadManager::Project, m_id);
        if (m_progress) {
            // Deleted later, not at once, because the dialog is still emitting the signal being
            // handled.
            m_progress->deleteLater();
            m_progress = nullptr;
        }
        m_installButton->setEnabled(true);
    });
    m_progress->show();
}

void PatternQuorrel::progress(int received, int expected)
{
    if (!m_progress)
        return;
    // The maximum goes first, so that the value is measured against the right range: 250 of 1000
    // shows a quarter. When the value reaches the maximum, the dialog resets and hides itself.
    m_progress->setMaximum(expected);
    m_progress->setValue(received);
}

// Takes down the dialog, checks the file and has the manager open it. Success announces the
// installation and closes the panel; any failure ends in one warning, with Install enabled again
// for another try. The name serves as the store id, both in the log and in the signal.
void PatternQuorrel::complete(DownloadManager::DLTypeEnum kind, QString name, QString file)
{
    if (m_progress) {
        m_progress->reset();
        m_progress->deleteLater();
        m_progress = nullptr;
    }
    // The cancel handler has already enabled Install again, so nothing is left to do.
    if (m_canceled)
        return;
    DownloadManager* manager = DownloadManager::getInstance();
    // Another kind or an empty file name gives an empty path; the file check is then skipped and
    // the download counts as failed.
    const QString path = kind == DownloadManager::Project && !file.isEmpty() ? manager->path(kind, file) : QString();
    bool valid = false;
    qint64 size = -1;
    if (!path.isEmpty()) {
        QFile archive(path);
        // Taken before a bad file is removed, so the log tells its real size; -1 means there was
        // no file.
        size = archive.exists() ? archive.size() : -1;
        if (archive.open(QIODevice::ReadOnly)) {
            // Zip archives begin with the letters PK. A file shorter than two bytes fails the
            // comparison as well, so an empty download is removed too.
            valid = archive.read(2) == "PK";
            archive.close();
        }
        // What is no zip archive is of no use to anyone: it goes.
        if (!valid && archive.exists())
            archive.remove();
    }
    qWarning("PatternQuorrel: download id=%s file=\"%s\" size=%lld validZip=%d", qPrintable(name),
             qPrintable(path), static_cast<long long>(size), valid ? 1 : 0);
    QPointer<PatternQuorrel> alive(this);
    if (valid && manager->open(DownloadManager::Project, file)) {
        if (!alive)
            return;
        emit installed(file, name);
        // Stops a _load() still waiting further up the call stack from touching the panel once its
        // request returns.
        m_closing = true;
        close();
        deleteLater();
        return;
    }
    if (!alive)
        return;
    // The box runs its own event loop until it is answered, hence the further check before the
    // button is touched.
    QMessageBox::warning(this, tr("Download failed"),
                         tr("This project could not be downloaded. Please try again later."), QMessageBox::Ok);
    if (alive)
        m_installButton->setEnabled(true);
}

void PatternQuorrel::on_purchasePushButton_clicked()
{
    m_purchaseButton->setEnabled(false);
    // Checked again because this public slot can also be called without the button, whose disabled
    // state is otherwise the only bar.
    if (mayOpenLink(m_storeLink))
        QDesktopServices::openUrl(m_storeLink);
}

void PatternQuorrel::on_closePushButton_clicked()
{
    // Deletion is deferred, so for a while the guarded pointer in _load() is still set; this flag
    // tells it that the panel is on its way out.
    m_closing = true;
    deleteLater();
    close();
}
