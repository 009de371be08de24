/*
 * Lets the user make, import, crop and refine one picture, then closes accepted for a 3D or
 * line-art job. onPreview and onRefine build a request and hand it to post2d, which marks the
 * dialog busy, posts it and arms a watchdog; netFinished or netError ends the busy state. Balance
 * queries run beside this through their own receiver and never touch m_busy. The current picture
 * lives in m_image, m_imageB64 and m_imageUrl, which showImage keeps in step. After showImage,
 * setBusy has to run, because it decides which buttons are enabled.
 */
#include "account/dialogs/AiGeneratePatternDialog.h"

#include "account/AccountManager.h"
#include "account/GoogleSignIn.h"
#include "account/dialogs/AiRelief.h"
#include "account/dialogs/ImageCropDialog.h"
#include "core/AccountService.h"
#include "web/AccountAddress.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One value for all dialogs of the process. A change applies from the next request on; timers
// already running keep their time.
int& watchdogStore()
{
    static int ms = 150000;
    return ms;
}


} // namespace

// Hears the balance queries alone, so that their replies are never taken for
// a picture request's.
class AiGeneratePatternDialog::BalanceReceiver : public NetworkResponse {
public:
    // The plain pointer is enough because the dialog owns the receiver and does not hand it on.
    explicit BalanceReceiver(AiGeneratePatternDialog* dialog) : m_dialog(dialog) {}
    void netFinished(QUrl, QMap<QString, QVariant> reply) override { m_dialog->balanceReply(reply); }
    void netProgress(QUrl, qint64, qint64) override {}
    // A balance query that timed out shows nothing.
    void netError(QUrl, QString) override {}

    // Whether the current balance query already had its second try with a fresh token. It is kept
    // apart from the dialog's m_retried, as both kinds of request can be under way at once.
    bool retried = false;

private:
    AiGeneratePatternDialog* m_dialog;
};

void AiGeneratePatternDialog::setWatchdogMs(int ms)
{
    watchdogStore() = ms;
}

int AiGeneratePatternDialog::watchdogMs()
{
    return watchdogStore();
}

AiGeneratePatternDialog::AiGeneratePatternDialog(QWidget* parent)
    : QDialog(parent), m_balanceReceiver(std::make_unique<BalanceReceiver>(this))
{
    setWindowTitle(QStringLiteral("Generate Pattern"));
    setModal(true);
    setMinimumSize(560, 560);
    // Fixed for the life of the dialog, so the check stored in m_secure holds for every address
    // posted to, and abort() names the same address as post().
    m_url = QUrl(AiRelief::endpoint());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("Describe the pattern to carve (e.g. \"a rose\", \"a soaring eagle\", \"an oak leaf\")"), this));

    auto* describeRow = new QHBoxLayout;
    m_description = new QLineEdit(this);
    m_description->setPlaceholderText(QStringLiteral("a rose"));
    m_generate = new QPushButton(QStringLiteral("Generate (1 credit)"), this);
    m_generate->setToolTip(QStringLiteral("Generate a 2D image from your description"));
    m_generate->setDefault(true);
    describeRow->addWidget(m_description, 1);
    describeRow->addWidget(m_generate);
    layout->addLayout(describeRow);

    auto* styleRow = new QHBoxLayout;
    styleRow->addWidget(new QLabel(QStringLiteral("Style:"), this));
    m_style = new QComboBox(this);
    m_style->addItem(QStringLiteral("Realistic"), QStringLiteral("realistic"));
    m_style->addItem(QStringLiteral("Artistic"), QStringLiteral("artistic"));
    m_style->setToolTip(
        QStringLiteral("Realistic = lifelike detail and texture; Artistic = a cleaner, decorative carved look"));
    styleRow->addWidget(m_style);
    styleRow->addSpacing(16);
    styleRow->addWidget(new QLabel(QStringLiteral("Shape:"), this));
    m_shape = new QComboBox(this);
    m_shape->addItem(QStringLiteral("Rectangle"), QStringLiteral("rectangle"));
    m_shape->addItem(QStringLiteral("Square"), QStringLiteral("square"));
    m_shape->addItem(QStringLiteral("Circle"), QStringLiteral("circle"));
    m_shape->setToolTip(QStringLiteral("The overall shape of the carved pattern"));
    styleRow->addWidget(m_shape);
    styleRow->addStretch();
    layout->addLayout(styleRow);

    layout->addWidget(new QLabel(QStringLiteral("Or import an image to convert to a 3D pattern"), this));
    auto* importRow = new QHBoxLayout;
    m_import = new QPushButton(QStringLiteral("Import Image…"), this);
    m_import->setToolTip(QStringLiteral("Start from a photo instead (a face works best cropped to the head)"));
    m_crop = new QPushButton(QStringLiteral("Crop…"), this);
    m_crop->setToolTip(QStringLiteral("Trim the picture above to the part you want to carve"));
    importRow->addWidget(m_import);
    importRow->addWidget(m_crop);
    importRow->addStretch();
    layout->addLayout(importRow);

    m_preview = new QLabel(QStringLiteral("(your image will appear here)"), this);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setMinimumHeight(320);
    m_preview->setFrameStyle(QFrame::StyledPanel);
    // With an ignored width the pixmap does not set the label's minimum, so the dialog can be made
    // narrower again after a wide picture was shown.
    m_preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    layout->addWidget(m_preview, 1);

    layout->addWidget(new QLabel(QStringLiteral("Refine or edit your image by describing what you want different"), this));
    auto* changeRow = new QHBoxLayout;
    m_change = new QLineEdit(this);
    m_change->setPlaceholderText(QStringLiteral("e.g. more petals, add a border, remove the text"));
    m_apply = new QPushButton(QStringLiteral("Apply Change (1 credit)"), this);
    changeRow->addWidget(m_change, 1);
    changeRow->addWidget(m_apply);
    layout->addLayout(changeRow);

    auto* portraitRow = new QHBoxLayout;
    portraitRow->addWidget(new QLabel(QStringLiteral("Is this a photograph of a person?"), this));
    m_portrait = new QCheckBox(QStringLiteral("Yes"), this);
    portraitRow->addWidget(m_portrait);
    portraitRow->addStretch();
    layout->addLayout(portraitRow);

    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_status->setStyleSheet(QStringLiteral("color:gray"));
    layout->addWidget(m_status);

    auto* buttonRow = new QHBoxLayout;
    m_save = new QPushButton(QStringLiteral("Save Image"), this);
    m_save->setToolTip(QStringLiteral("Save the current image to a file"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_lineArt = new QPushButton(QStringLiteral("Make Line Art (8 credits)"), this);
    m_lineArt->setToolTip(QStringLiteral("Draw the picture above as plain outlines to V-carve or cut on the laser -- "
                                         "takes a couple of minutes"));
    m_make3d = new QPushButton(QStringLiteral("Make 3D (8 credits)"), this);
    m_make3d->setToolTip(QStringLiteral("Turn the approved image into a 3D carving"));
    // Buttons in a dialog become the default when they get the focus. Turning that off leaves
    // Generate as the one that Return presses.
    for (QPushButton* button : {m_save, m_cancel, m_lineArt, m_make3d, m_crop, m_import, m_apply})
        button->setAutoDefault(false);
    buttonRow->addWidget(m_save);
    buttonRow->addWidget(m_cancel);
    buttonRow->addStretch();
    buttonRow->addWidget(m_lineArt);
    buttonRow->addWidget(m_make3d);
    layout->addLayout(buttonRow);

    connect(m_generate, &QPushButton::clicked, this, &AiGeneratePatternDialog::onPreview);
    connect(m_description, &QLineEdit::returnPressed, this, &AiGeneratePatternDialog::onPreview);
    connect(m_import, &QPushButton::clicked, this, &AiGeneratePatternDialog::onImportImage);
    connect(m_crop, &QPushButton::clicked, this, &AiGeneratePatternDialog::onCropImage);
    connect(m_apply, &QPushButton::clicked, this, &AiGeneratePatternDialog::onRefine);
    connect(m_change, &QLineEdit::returnPressed, this, &AiGeneratePatternDialog::onRefine);
    connect(m_make3d, &QPushButton::clicked, this, &AiGeneratePatternDialog::onMake3d);
    connect(m_lineArt, &QPushButton::clicked, this, &AiGeneratePatternDialog::onLineArt);
    connect(m_save, &QPushButton::clicked, this, &AiGeneratePatternDialog::onSave);
    connect(m_cancel, &QPushButton::clicked, this, &AiGeneratePatternDialog::reject);

    setBusy(false);
    // The account token goes only where it is safe: elsewhere nothing is sent.
    m_secure = AccountAddress::checkCredentials(m_url, "AiGeneratePatternDialog");
    if (!m_secure)
        m_status->setText(AiRelief::NotSecure);
    queryBalance();
}

// The replies of the dialog and of its balance receiver go with each
// receiver (~NetworkResponse).
AiGeneratePatternDialog::~AiGeneratePatternDialog() = default;

QString AiGeneratePatternDialog::subject() const
{
    return m_description->text().trimmed();
}

QString AiGeneratePatternDialog::endpoint() const
{
    return AiRelief::endpoint();
}

// Line art wins over the portrait box, which matters for the 3D models only.
QString AiGeneratePatternDialog::model() const
{
    if (m_lineArtChosen)
        return QStringLiteral("lineart");
    return m_portrait->isChecked() ? QStringLiteral("hitem3d_portrait") : QStringLiteral("hitem3d");
}

QString AiGeneratePatternDialog::style() const
{
    return m_style ? m_style->currentData().toString() : QStringLiteral("realistic");
}

QString AiGeneratePatternDialog::shape() const
{
    return m_shape ? m_shape->currentData().toString() : QStringLiteral("rectangle");
}

// Finds a size in the description and returns its larger side in inches, or 0 for none. "12 x 8
// inch oak leaf" gives width 12, height 8, result 12 and rest "oak leaf". "10 inch rose" gives
// width 10, height 0 and rest "rose". Each output pointer may be null.
double AiGeneratePatternDialog::parseSizeInches(const QString& text, double* width, double* height, QString* rest)
{
    static const QRegularExpression two(
        QStringLiteral(R"((\d+(?:\.\d+)?)\s*("|(?:inches|inch|in)\b)?\s*(?:x|by)\s*(\d+(?:\.\d+)?)\s*("|(?:inches|inch|in)\b)?)"),
        QRegularExpression::CaseInsensitiveOption);
    // The word boundary belongs to the written units only: "3 indigo birds" is not read as 3
    // inches, while a quote mark needs no boundary after it.
    static const QRegularExpression one(QStringLiteral(R"((\d+(?:\.\d+)?)\s*(?:"|(?:inches|inch|in)\b))"),
                                        QRegularExpression::CaseInsensitiveOption);
    double w = 0, h = 0, size = 0;
    QRegularExpressionMatch match = two.match(text);
    // Two numbers without a unit ("a 12 x 8 sign") name no size.
    if (match.hasMatch() && (match.capturedStart(2) >= 0 || match.capturedStart(4) >= 0)) {
        // One unit is enough for both numbers, so "12 x 8 in" and "12 in x 8" mean the same.
        w = match.captured(1).toDouble();
        h = match.captured(3).toDouble();
        size = std::max(w, h);
    } else {
        match = one.match(text);
        if (match.hasMatch()) {
            w = match.captured(1).toDouble();
            size = w;
        } else {
            match = QRegularExpressionMatch();
        }
    }
    // Without a match the text comes back unchanged; with one, the gap left by the size is closed
    // by simplified().
    if (rest) {
        QString remaining = text;
        if (match.hasMatch())
            remaining.remove(match.capturedStart(0), match.capturedLength(0));
        *rest = match.hasMatch() ? remaining.simplified() : text;
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
    return size;
}

double AiGeneratePatternDialog::sizeInches() const
{
    return parseSizeInches(subject());
}

QString AiGeneratePatternDialog::aspect() const
{
    double w = 0, h = 0;
    parseSizeInches(subject(), &w, &h);
    // A single number has no height and so no ratio; the request then goes without one.
    if (h <= 0)
        return {};
    // The numbers are passed on as typed, not reduced: "12 x 8 inch" gives "12:8" and "7.5 x 5
    // inch" gives "7.5:5".
    return QStringLiteral("%1:%2").arg(QString::number(w), QString::number(h));
}

// Makes a file name from the description: "a rose, 10\"" becomes "a rose 10.png". The length is
// cut first and characters are dropped afterwards, so the result can be shorter than the limit but
// not longer, apart from the suffix.
QString AiGeneratePatternDialog::proposedFileName(const QString& description)
{
    QString name = description.trimmed();
    if (name.size() > SaveNameLength)
        name.truncate(SaveNameLength);
    if (name.isEmpty())
        name = QStringLiteral("pattern");
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9 _-]"));
    name.remove(unsafe);
    name = name.simplified();
    // Checked a second time because the filter can remove everything, as with a description
    // written wholly in non-Latin letters.
    if (name.isEmpty())
        name = QStringLiteral("pattern");
    return name + QStringLiteral(".png");
}

void AiGeneratePatternDialog::setLineArtOffered(bool offered)
{
    m_lineArt->setVisible(offered);
}

void AiGeneratePatternDialog::queryBalance()
{
    if (!m_secure)
        return;
    VariantMap request{{QStringLiteral("op"), QStringLiteral("balance")}};
    AiRelief::addCommonKeys(request);
    NetworkManager::instance()->post(m_url, request, BalanceTimeout, m_balanceReceiver.get(), AiRelief::ResultCap);
}

// A refused token is dropped and the query repeated once. A second refusal goes on below and is
// reported like any other failed query.
void AiGeneratePatternDialog::balanceReply(const VariantMap& reply)
{
    if (AiRelief::refusedToken(reply) && !m_balanceReceiver->retried && AccountService::instance()) {
        m_balanceReceiver->retried = true;
        AccountManager::getInstance()->forgetAssistantToken();
        queryBalance();
        return;
    }
    m_balanceReceiver->retried = false;
    // Runs before the checks below, so that prices in the reply reach the buttons even when there
    // is no balance.
    updateBalance(reply);
    // {"uid": 0}: no AI account for this token, which is no failure.
    if (reply.contains(QStringLiteral("balance")) || reply.contains(QStringLiteral("uid")) ||
        reply.value(QStringLiteral("type")).toString() == QLatin1String("balance"))
        return;
    // A failed query says so, but never ends (or repeats) a picture request
    // that runs meanwhile.
    if (m_busy)
        return;
    const QString error = reply.value(QStringLiteral("error")).toString();
    m_status->setText(error.isEmpty() ? QStringLiteral("Sorry, that didn't work — please try again.")
                                      : QStringLiteral("Error: %1").arg(error));
}

// Posts a picture request and returns without waiting for its answer. On return m_busy tells the
// caller whether the request is really under way.
void AiGeneratePatternDialog::post2d(const VariantMap& request)
{
    if (!m_secure) {
        m_status->setText(AiRelief::NotSecure);
        return;
    }
    // Kept without the common keys, so that a repeat after a refused token adds them afresh and
    // does not carry the old token.
    m_lastRequest = request;
    setBusy(true);
    // Numbers the requests so that late code can recognise its own. If request 1 is answered after
    // 20 seconds and request 2 is running when the watchdog of request 1 fires, 1 differs from 2
    // and nothing is aborted.
    const int counter = ++m_requestCounter;
    VariantMap body = request;
    AiRelief::addCommonKeys(body);
    // Fetching the token serves events: the dialog may have been closed.
    if (!m_busy || counter != m_requestCounter)
        return;
    NetworkManager::instance()->post(m_url, body, RequestTimeout, this, AiRelief::ResultCap);
    QTimer::singleShot(watchdogStore(), this, [this, counter] {
        if (!m_busy || counter != m_requestCounter)
            return;
        // Aborted before the buttons come back, so the old request is out of the way when the user
        // starts a new one.
        NetworkManager::instance()->abort(m_url, this);
        setBusy(false, QStringLiteral("That took too long — please try again."));
    });
}

void AiGeneratePatternDialog::onPreview()
{
    if (m_busy)
        return;
    const QString description = subject();
    if (description.isEmpty()) {
        m_description->setFocus();
        m_status->setText(QStringLiteral("Type a description first (or use Import Image)."));
        return;
    }
    QString rest;
    parseSizeInches(description, nullptr, nullptr, &rest);
    // The size leaves the subject and travels as the aspect: "12 x 8 inch oak leaf" sends "oak
    // leaf" and "12:8". If only a size was typed, the whole text is sent, so the subject is never
    // empty.
    VariantMap request{{QStringLiteral("op"), QStringLiteral("image")},
                       {QStringLiteral("subject"), rest.isEmpty() ? description : rest},
                       {QStringLiteral("style"), style()},
                       {QStringLiteral("shape"), shape()}};
    const QString ratio = aspect();
    if (!ratio.isEmpty())
        request.insert(QStringLiteral("aspect"), ratio);
    post2d(request);
    // post2d returns idle when the address is refused or the dialog was closed meanwhile. The
    // progress text must not cover the message set there.
    if (m_busy)
        m_status->setText(QStringLiteral("Making a 2D preview…"));
}

void AiGeneratePatternDialog::onRefine()
{
    if (m_busy)
        return;
    if (m_imageB64.isEmpty() && m_imageUrl.isEmpty()) {
        m_status->setText(QStringLiteral("Make a preview first."));
        return;
    }
    const QString change = m_change->text().trimmed();
    if (change.isEmpty()) {
        m_change->setFocus();
        m_status->setText(QStringLiteral("Type the change to make."));
        return;
    }
    VariantMap request{{QStringLiteral("op"), QStringLiteral("edit")}, {QStringLiteral("instruction"), change}};
    // The address is used while the picture is still the one the service sent. After an import or
    // a crop showImage has cleared it, and the picture itself is sent.
    if (!m_imageUrl.isEmpty())
        request.insert(QStringLiteral("image_url"), m_imageUrl);
    else
        request.insert(QStringLiteral("image_b64"), m_imageB64);
    if (!subject().isEmpty())
        request.insert(QStringLiteral("subject"), subject());
    post2d(request);
    if (m_busy)
        m_status->setText(QStringLiteral("Applying your change…"));
}

// Makes `image` the current picture: the full image for preview, crop and save, and a JPEG in
// base64 for the requests.
void AiGeneratePatternDialog::showImage(const QImage& image)
{
    m_image = image;
    // The old address belongs to the previous picture. A caller that has an address for the new
    // one must set it after this call.
    m_imageUrl.clear();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha channel, so the picture is brought to a format without one first.
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 92);
    m_imageB64 = QString::fromLatin1(jpeg.toBase64());
    updatePreview();
}

void AiGeneratePatternDialog::updatePreview()
{
    if (!m_preview || m_image.isNull())
        return;
    QSize room = m_preview->contentsRect().size();
    // Before the first layout the label has hardly any room, and a picture scaled to that would be
    // a speck.
    if (room.width() < 16 || room.height() < 16)
        room = QSize(360, 320);
    // Scaled from the full picture each time, so repeated resizing does not blur it. A 1024 x 512
    // picture in a room of 360 x 320 becomes 360 x 180.
    m_preview->setPixmap(QPixmap::fromImage(m_image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void AiGeneratePatternDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    updatePreview();
}

// The one place that switches m_busy and the controls together. An empty message leaves the status
// line as it is.
void AiGeneratePatternDialog::setBusy(bool busy, const QString& message)
{
    m_busy = busy;
    m_generate->setEnabled(!busy);
    m_import->setEnabled(!busy);
    // Read at the time of the call, so a new picture must be stored before setBusy(false), or its
    // buttons stay disabled.
    const bool picture = !m_imageB64.isEmpty();
    m_crop->setEnabled(!busy && !m_image.isNull());
    for (QWidget* w : {static_cast<QWidget*>(m_change), static_cast<QWidget*>(m_apply),
                       static_cast<QWidget*>(m_make3d), static_cast<QWidget*>(m_lineArt),
                       static_cast<QWidget*>(m_save)})
        w->setEnabled(!busy && picture);
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
    if (!message.isEmpty())
        m_status->setText(message);
}

// Takes over what the reply contains and leaves the rest: a missing balance or price changes
// nothing on screen.
void AiGeneratePatternDialog::updateBalance(const VariantMap& reply)
{
    const QVariant balance = reply.value(QStringLiteral("balance"));
    if (balance.isValid() && !balance.isNull()) {
        const double value = balance.toDouble();
        // Signalled only on a change, since picture replies and balance queries can both report
        // the same value.
        if (value != m_balance) {
            m_balance = value;
            emit balanceChanged(value);
        }
    }
    const auto price = [&reply](const char* key, QPushButton* button, const char* text) {
        const QVariant cost = reply.value(QLatin1String(key));
        if (cost.isValid() && !cost.isNull())
            button->setText(QString::fromUtf8(text).arg(AiRelief::formatCredits(cost.toDouble())));
    };
    price("cost_image", m_generate, "Generate (%1 credit)");
    price("cost_refine", m_apply, "Apply Change (%1 credit)");
    price("cost_3d", m_make3d, "Make 3D (%1 credits)");
    price("cost_lineart", m_lineArt, "Make Line Art (%1 credits)");
}

void AiGeneratePatternDialog::netFinished(QUrl, QMap<QString, QVariant> reply)
{
    // The first refusal repeats the request while the dialog stays busy, and post2d gives the
    // repeat its own number and watchdog. A second refusal in a row falls through and ends as an
    // error.
    if (AiRelief::refusedToken(reply) && !m_retried && AccountService::instance()) {
        m_retried = true;
        AccountManager::getInstance()->forgetAssistantToken();
        // The refused request itself, with a fresh token.
        if (!m_lastRequest.isEmpty())
            post2d(m_lastRequest);
        return;
    }
    m_retried = false;
    // Done for every kind of reply, because a picture reply or a refusal for lack of credits can
    // carry the new balance too.
    updateBalance(reply);
    const QString type = reply.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("balance"))
        return;
    if (reply.value(QStringLiteral("code")).toString() == QLatin1String("insufficient_tokens")) {
        // Ends the busy state before the message box opens. The box runs an event loop, in which
        // the watchdog could otherwise fire and report a timeout.
        setBusy(false, QStringLiteral("You're out of AI credits."));
        outOfCredits(reply);
        return;
    }
    if (type == QLatin1String("image") && reply.contains(QStringLiteral("image_b64"))) {
        bool ok = false;
        const QImage picture = AiRelief::decodeImage(AiRelief::decodeBase64(reply.value(QStringLiteral("image_b64")), &ok));
        // A picture that cannot be decoded is not shown; the code goes on to the failure text
        // below, and the previous picture stays.
        if (ok && !picture.isNull()) {
            showImage(picture);
            // Has to follow showImage, which clears the address.
            m_imageUrl = reply.value(QStringLiteral("image_url")).toString();
            setBusy(false);
            m_status->clear();
            return;
        }
    }
    const QString error = reply.value(QStringLiteral("error")).toString();
    // Without an "error" entry the general text is shown, which also covers replies of an unknown
    // type.
    setBusy(false, reply.contains(QStringLiteral("error")) ? QStringLiteral("Error: %1").arg(error)
                                                           : QStringLiteral("Sorry, that didn't work — please try again."));
}

void AiGeneratePatternDialog::netError(QUrl, QString text)
{
    // An error that comes in after the request has ended must not replace the message already
    // shown.
    if (m_busy)
        setBusy(false, QStringLiteral("Network error: %1").arg(text));
}

void AiGeneratePatternDialog::outOfCredits(const VariantMap& reply)
{
    const QString error = reply.value(QStringLiteral("error")).toString();
    QMessageBox box(QMessageBox::Information, QStringLiteral("Out of AI credits"),
                    error.isEmpty() ? QStringLiteral("You don't have enough AI credits for that.") : error,
                    QMessageBox::Close, this);
    // The purchase page opens in the browser only over https.
    const QUrl buy(reply.value(QStringLiteral("buy_url")).toString());
    QPushButton* get = nullptr;
    // Without a usable address the box has only its Close button, and `get` stays null for the
    // test after exec().
    if (buy.isValid() && buy.scheme() == QLatin1String("https") && !buy.host().isEmpty())
        get = box.addButton(QStringLiteral("Get Credits…"), QMessageBox::AcceptRole);
    box.exec();
    if (get && box.clickedButton() == get)
        QDesktopServices::openUrl(buy);
}

void AiGeneratePatternDialog::onImportImage()
{
    if (m_busy)
        return;
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Import Image"), QString(),
                                                      QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    if (!path.isEmpty())
        importImageFile(path);
}

// Replaces the current picture only after the file was read and the crop dialog accepted;
// cancelling keeps the old one.
void AiGeneratePatternDialog::importImageFile(const QString& path)
{
    const QImage picture = AiRelief::readImageFile(path);
    if (picture.isNull()) {
        m_status->setText(QStringLiteral("Could not read that image."));
        return;
    }
    ImageCropDialog crop(picture, this);
    if (crop.exec() != QDialog::Accepted)
        return;
    showImage(crop.cropped());
    setBusy(false);
    m_status->clear();
}

void AiGeneratePatternDialog::onCropImage()
{
    if (m_busy || m_image.isNull())
        return;
    ImageCropDialog crop(m_image, this);
    if (crop.exec() != QDialog::Accepted)
        return;
    const QImage result = crop.cropped();
    // An empty crop result keeps the current picture, as showImage would store whatever it is
    // given.
    if (result.isNull())
        return;
    showImage(result);
    setBusy(false, QStringLiteral("Cropped. Generate, Make 3D or Make Line Art will use this."));
}

void AiGeneratePatternDialog::onMake3d()
{
    if (m_busy)
        return;
    // Disabled buttons already prevent this in normal use; the check covers direct calls of the
    // slot.
    if (m_imageB64.isEmpty()) {
        m_status->setText(QStringLiteral("Make or import a preview first."));
        return;
    }
    accept();
}

void AiGeneratePatternDialog::onLineArt()
{
    if (m_busy)
        return;
    if (m_imageB64.isEmpty() && m_imageUrl.isEmpty()) {
        m_status->setText(QStringLiteral("Generate or import a picture first -- line art is drawn from the picture above."));
        return;
    }
    // Set before accept(), so that model() already answers "lineart" when code reacts to the
    // dialog's end.
    m_lineArtChosen = true;
    accept();
}

void AiGeneratePatternDialog::onSave()
{
    if (m_image.isNull()) {
        m_status->setText(QStringLiteral("Make a preview first."));
        return;
    }
    QString proposed = proposedFileName(subject());
    QString path;
    // Asks for a name until it is free, replaced on purpose or given up. The file dialog's own
    // overwrite question is switched off, because it offers no way to rename.
    for (;;) {
        path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Image"), proposed,
                                            QStringLiteral("PNG image (*.png);;JPEG image (*.jpg)"), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
        if (path.isEmpty())
            return;
        if (!QFileInfo::exists(path))
            break;
        QMessageBox ask(QMessageBox::Question, QStringLiteral("File exists"),
                        QStringLiteral("\"%1\" already exists.").arg(QFileInfo(path).fileName()), QMessageBox::NoButton,
                        this);
        QPushButton* replace = ask.addButton(QStringLiteral("Replace"), QMessageBox::AcceptRole);
        QPushButton* rename = ask.addButton(QStringLiteral("Rename…"), QMessageBox::ActionRole);
        ask.addButton(QMessageBox::Cancel);
        ask.setDefaultButton(rename);
        ask.exec();
        if (ask.clickedButton() == replace)
            break;
        // Cancel and closing the box both end the save without writing.
        if (ask.clickedButton() != rename)
            return;
        // Reopens the file dialog with the chosen path, so only the name needs changing.
        proposed = path;
    }
    // QImage takes the format from the file's suffix. A suffix it does not know makes the save
    // fail, and the status line says so.
    const bool saved = m_image.save(path);
    m_status->setText(saved ? QStringLiteral("Saved: %1").arg(QFileInfo(path).fileName())
                            : QStringLiteral("Could not save the image."));
}

// The Cancel button, Escape and closing the window all come here. The question is asked only when
// there is a picture and no request is running; No is the default, so a stray Return keeps the
// picture.
void AiGeneratePatternDialog::reject()
{
    if (!m_busy && !m_image.isNull()) {
        const auto answer = QMessageBox::question(
            this, QStringLiteral("Discard this pattern?"),
            QStringLiteral("You'll lose the image you generated. Close the AI Pattern window anyway?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    if (m_busy) {
        NetworkManager::instance()->abort(m_url, this);
        // Clearing m_busy also stops a post2d that is still waiting for its token: it sees the
        // change and does not send the request.
        setBusy(false);
    }
    QDialog::reject();
}
