// The regenerate request of the import dialogs: body, address check, progress
// and the reply's private file.
#include "mesh/dialogs/RegenerateRequest.h"

#include "core/AccountService.h"
#include "core/Version.h"
#include "mesh/dialogs/ImportForm.h"
#include "web/AccountAddress.h"
#include "web/NetworkManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <QWizard>
#include <QWizardPage>

namespace {

// Shared by the requests of both dialogs; while it is 0, send uses TimeoutSeconds.
int g_timeoutSeconds = 0;

// The key under which the reply carries the result as Base64 text.
const char* resultField(RegenerateRequest::Kind kind)
{
    return kind == RegenerateRequest::Model ? "stl" : "heightmap";
}

} // namespace

RegenerateRequest::~RegenerateRequest()
{
    // The progress dialog is a child of the wizard's window. Should that window have destroyed it
    // first, the QPointer is null and nothing is deleted twice.
    if (progress)
        progress->deleteLater();
}

void RegenerateRequest::setTimeoutForTests(int seconds)
{
    g_timeoutSeconds = seconds;
}

bool RegenerateRequest::setContext(ImportForm& form, const QString& newSubject, const QString& newImageB64,
                                   const QString& newEndpoint)
{
    // The texts are replaced on each call, also when the panel already stands.
    subject = newSubject;
    imageB64 = newImageB64;
    endpoint = newEndpoint;
    const bool first = !contextSet;
    contextSet = true;
    if (!first)
        return false;
    // Strings are looked up under the wizard's own class name, so each dialog uses its own
    // translations.
    const char* context = m_dialog->metaObject()->className();
    auto* box = new QGroupBox(QCoreApplication::translate(context, "Not quite right?"), form.ThreeDPage);
    box->setObjectName(QStringLiteral("regenerateGroupBox"));
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(
        new QLabel(QCoreApplication::translate(context, "Describe a change, then regenerate:"), box));
    promptEdit = new QLineEdit(box);
    promptEdit->setObjectName(QStringLiteral("aiPromptEdit"));
    promptEdit->setPlaceholderText(
        imageB64.isEmpty()
            ? QCoreApplication::translate(context, "e.g. more petals, deeper relief, add a border")
            : QCoreApplication::translate(context, "re-run from the image"));
    layout->addWidget(promptEdit);
    regenerateButton = new QPushButton(QCoreApplication::translate(context, "Regenerate"), box);
    regenerateButton->setObjectName(QStringLiteral("regenerateButton"));
    // Push buttons in a dialog are auto-default, and Return in the prompt edit could otherwise
    // press this one.
    regenerateButton->setAutoDefault(false);
    layout->addWidget(regenerateButton);
    form.addToLeftColumn(box);
    return true;
}

bool RegenerateRequest::send(NetworkResponse* receiver)
{
    // busy holds until idle() runs, so a second click cannot post again while a reply is awaited.
    if (busy || !contextSet)
        return false;
    const QString change = promptEdit ? promptEdit->text().trimmed() : QString();
    QMap<QString, QVariant> body;
    if (!imageB64.isEmpty()) {
        body.insert(QStringLiteral("image_b64"), imageB64);
    } else {
        // Subject "rose" and change "add a border" give "rose, add a border"; either one alone is
        // used as it is.
        QString next = subject.isEmpty()  ? change
                       : change.isEmpty() ? subject
                                          : subject + QStringLiteral(", ") + change;
        if (next.isEmpty())
            return false;
        // The joined text becomes the subject, so a later change is added to this one.
        subject = next;
        body.insert(QStringLiteral("subject"), next);
    }
    // The token goes only where the rule lets it: nothing is fetched or sent otherwise.
    const QUrl url(endpoint);
    if (!AccountAddress::checkCredentials(url, "RegenerateRequest")) {
        warn("Network error: %1", QStringLiteral("the service address is not secure"));
        return false;
    }
    body.insert(QStringLiteral("version"), QString::fromLatin1(Version::fullVersionOrEmpty()));
    AccountService* account = AccountService::instance();
    // Fetching the token may sign in again and wait for the account service.
    const QString token = account ? account->assistantToken() : QString();
    body.insert(QStringLiteral("token"), token);
    body.insert(QStringLiteral("cid"), account ? account->customerId() : QString());

    busy = true;
    if (regenerateButton)
        regenerateButton->setEnabled(false);
    const char* context = m_dialog->metaObject()->className();
    // Minimum and maximum both 0 give a bar that shows activity without a percentage.
    progress = new QProgressDialog(
        m_kind == Model ? QCoreApplication::translate(context, "Regenerating… about 15–20 seconds.")
                        : QCoreApplication::translate(context, "Regenerating… about a minute."),
        QString(), 0, 0, m_dialog->window());
    progress->setCancelButton(nullptr);
    progress->setWindowTitle(QCoreApplication::translate(context, "AI Pattern"));
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    progress->show();
    // The post returns before the reply is there. The receiver must hand the outcome to finished
    // or failed, since those two end the busy state.
    NetworkManager::instance()->post(url, body, g_timeoutSeconds > 0 ? g_timeoutSeconds : TimeoutSeconds,
                                     receiver, ReplyCap);
    return true;
}

// Both finished and failed call this first, so the button works again and the progress dialog is
// hidden before a message box or the opened result appears.
void RegenerateRequest::idle()
{
    busy = false;
    if (regenerateButton)
        regenerateButton->setEnabled(true);
    if (progress) {
        progress->hide();
        progress->deleteLater();
    }
    // deleteLater leaves the deletion to the event loop; clearing the pointer now keeps the next
    // request and the destructor from meeting the old dialog.
    progress = nullptr;
}

void RegenerateRequest::finished(const QMap<QString, QVariant>& reply,
                                 const std::function<void(const QString& path)>& open)
{
    idle();
    const QString field = QLatin1String(resultField(m_kind));
    if (reply.isEmpty()) {
        // The web client hands a failed transfer over as an empty reply.
        const QString error = NetworkManager::instance()->lastError();
        warn("Network error: %1", error.isEmpty() ? QStringLiteral("no reply") : error);
        return;
    }
    // The result is looked for before the error, so a reply holding both is opened.
    if (reply.contains(field)) {
        // Decoding is strict: one invalid character fails the whole text instead of being skipped,
        // which would give damaged bytes.
        const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
            reply.value(field).toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.isEmpty()) {
            warn("The pattern came back empty — please try again.");
            return;
        }
        // A private file of our own, never a fixed name another user could
        // plant a link at; it goes when this function returns.
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/hb-regenerate-XXXXXX.") +
                            QLatin1String(m_kind == Model ? "stl" : "png"));
        // A short write, as on a full disk, counts as a failure, and flush brings out errors still
        // held back by buffering. A partial file is therefore not opened.
        if (!file.open() || file.write(decoded.decoded) != decoded.decoded.size() || !file.flush()) {
            warn("The pattern came back empty — please try again.");
            return;
        }
        // Closing keeps the file and its name on disk until the object is destroyed. The callback
        // must read it before it returns; the path is of no use afterwards.
        file.close();
        open(file.fileName());
        return;
    }
    if (reply.contains(QStringLiteral("error")))
        warn("Error: %1", reply.value(QStringLiteral("error")).toString());
}

void RegenerateRequest::failed(const QString& text)
{
    idle();
    warn("Network error: %1", text);
}

void RegenerateRequest::warn(const char* text, const QString& argument) const
{
    const char* context = m_dialog->metaObject()->className();
    // Translated with %1 still in place, since the lookup needs the constant text.
    QString message = QCoreApplication::translate(context, text);
    // Null and empty differ here: the default argument is null and leaves the text alone, while an
    // empty one still fills %1.
    if (!argument.isNull())
        message = message.arg(argument);
    QMessageBox::warning(m_dialog, QCoreApplication::translate(context, "AI Pattern"), message,
                         QMessageBox::Ok);
}
