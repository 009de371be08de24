/*
 * Builds the form, keeps Save enabled only while name and category hold text, and answers the
 * caller's questions from the live fields. The writing assistant runs beside this:
 * aiAssistDescription() checks its preconditions, posts one request and disables its button, and
 * assistDone() ends that request. Either the network reply or a time limit can get there first,
 * and m_pending decides which of them counts. The three-line limit on the description holds for
 * typed, pasted and assistant text alike.
 */
#include "templates/dialogs/SaveTemplateDialog.h"

#include "templates/TemplateSlug.h"
#include "templates/TemplateStore.h"

#include "core/AccountService.h"
#include "core/dialogs/Prompts.h"
#include "web/AccountAddress.h"
#include "web/StoreSite.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Shared by all dialogs and read when a request is posted, so a change does not affect a request
// already running.
int assistLimitMs = 60000;

// The names end up in a rich-text label, so a font called A<B has to be escaped or its name would
// be read as markup.
QString escapedList(const QStringList& list)
{
    QStringList out;
    for (const QString& s : list)
        out << s.toHtmlEscaped();
    return out.join(QStringLiteral(", "));
}

} // namespace

void SaveTemplateDialog::setAssistLimit(int ms)
{
    assistLimitMs = ms;
}

SaveTemplateDialog::SaveTemplateDialog(QWidget* parent, const QString& name, const TemplateCatalog::Audit& audit)
    : QDialog(parent)
    , m_audit(audit)
{
    setWindowTitle(tr("Save as Template"));
    resize(520, 380);
    auto* main = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_name = new QLineEdit(name, this);
    m_name->setObjectName(QStringLiteral("TemplateName"));
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("TemplateCategory"));
    m_category->setEditable(true);
    QStringList categories = TemplateCatalog::categories(TemplateCatalog::scan());
    // These four are offered even when the scan finds no templates, so the list is never empty and
    // index 0 is valid. The comparison is case-sensitive.
    for (const char* c : {"Sign", "Lithophane", "Box", "Other"})
        if (!categories.contains(QLatin1String(c)))
            categories << QLatin1String(c);
    m_category->addItems(categories);
    m_category->setCurrentIndex(0);

    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("TemplateDescription"));
    m_description->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_description->setPlaceholderText(tr("What this template is for, and what the user should change in it."));
    m_description->setFixedHeight(3 * m_description->fontMetrics().lineSpacing() + 12);
    m_assist = new QPushButton(tr("AI Assist"), this);
    // Push buttons in a dialog are auto-default, so with focus this one would take Enter away from
    // Save Template.
    m_assist->setAutoDefault(false);
    m_assist->setToolTip(tr("Write the description from the template's name and category. Needs you to be signed in."));
    auto* descriptionRow = new QHBoxLayout;
    descriptionRow->setContentsMargins(0, 0, 0, 0);
    descriptionRow->addWidget(m_description, 1);
    auto* assistColumn = new QVBoxLayout;
    assistColumn->setContentsMargins(0, 0, 0, 0);
    assistColumn->addWidget(m_assist);
    assistColumn->addStretch();
    descriptionRow->addLayout(assistColumn);

    auto* note = new QLabel(tr("The gallery picture is taken from the board view as it looks now."), this);
    note->setWordWrap(true);
    auto* summary = new QLabel(auditSummary(audit), this);
    summary->setObjectName(QStringLiteral("TemplateAudit"));
    summary->setWordWrap(true);
    summary->setTextFormat(Qt::RichText);
    form->addRow(tr("Name:"), m_name);
    form->addRow(tr("Category:"), m_category);
    form->addRow(tr("Description:"), descriptionRow);
    form->addRow(QString(), note);
    form->addRow(tr("This project:"), summary);
    main->addLayout(form);

    m_lock = new QCheckBox(tr("Lock everything except the patterns, text and cutout"), this);
    m_lock->setChecked(true);
    m_estimate = new QCheckBox(tr("Estimate carve time now (simulates the carve -- can take a few minutes)"), this);
    m_estimate->setChecked(true);
    main->addWidget(m_lock);
    main->addWidget(m_estimate);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_save = buttons->addButton(tr("Save Template"), QDialogButtonBox::AcceptRole);
    m_save->setDefault(true);
    main->addWidget(buttons);

    connect(m_name, &QLineEdit::textChanged, this, &SaveTemplateDialog::validate);
    connect(m_category, &QComboBox::editTextChanged, this, &SaveTemplateDialog::validate);
    connect(m_description, &QPlainTextEdit::textChanged, this, &SaveTemplateDialog::limitDescriptionLines);
    connect(m_assist, &QPushButton::clicked, this, &SaveTemplateDialog::aiAssistDescription);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The name was filled in before the signals were connected, so the Save button's first state
    // has to be set by hand.
    validate();
}

SaveTemplateDialog::~SaveTemplateDialog() = default;

// Trimmed, so a name of blanks counts as empty in validate() and never reaches the file name.
QString SaveTemplateDialog::name() const
{
    return m_name->text().trimmed();
}

QString SaveTemplateDialog::category() const
{
    return m_category->currentText().trimmed();
}

QString SaveTemplateDialog::description() const
{
    return m_description->toPlainText().trimmed();
}

bool SaveTemplateDialog::estimateCarveTime() const
{
    return m_estimate->isChecked();
}

bool SaveTemplateDialog::lockStructure() const
{
    return m_lock->isChecked();
}

// Worked out anew on each call from the current fields and the files on disk, so two calls can
// differ. A caller that needs one fixed target should keep the result.
QString SaveTemplateDialog::tvnPath() const
{
    const QString folder = TemplateCatalog::userDir() + QLatin1Char('/') + templateSlug(category());
    const QString slug = templateSlug(name());
    // An existing project of that name is the window's to ask about; a lone
    // manifest or picture of that base belongs to another template.
    const QString own = folder + QLatin1Char('/') + slug + QStringLiteral(".tvn");
    if (QFileInfo::exists(own))
        return own;
    const QString free = TemplateStore::freeProjectPath(folder, slug);
    // When no free path comes back, the plain one is returned, so the caller still gets a path
    // ending in .tvn.
    return free.isEmpty() ? own : free;
}

// Joins the bits, a warning for unidentified lettering if there is any, and exactly one font
// paragraph. Names are escaped here, so the audit has to supply them as plain text.
QString SaveTemplateDialog::auditSummary(const TemplateCatalog::Audit& audit)
{
    QStringList parts;
    parts << (audit.bits.isEmpty() ? tr("<b>Bits:</b> none set.") : tr("<b>Bits:</b> %1").arg(escapedList(audit.bits)));
    if (!audit.unidentifiedFonts.isEmpty())
        parts << tr("<span style=\"color:#c0392b\"><b>Lettering that could not be identified: %1.</b> The font this "
                    "text was made with is not on this computer, so it will carve differently elsewhere.</span>")
                     .arg(escapedList(audit.unidentifiedFonts));
    // The order of the tests matters. An audit that was not checked may have an empty
    // notClearedFonts list, and testing that list first would report its fonts as cleared. With
    // fonts A and B checked and only B in notClearedFonts, the last branch lists both and then
    // warns about B.
    if (audit.fonts.isEmpty())
        parts << tr("<b>Fonts:</b> no text in this project.");
    else if (!audit.fontsChecked)
        parts << tr("<b>Fonts:</b> %1 (not checked for commercial use)").arg(escapedList(audit.fonts));
    else if (audit.notClearedFonts.isEmpty())
        parts << tr("<b>Fonts:</b> %1 &mdash; all cleared for commercial use.").arg(escapedList(audit.fonts));
    else
        parts << tr("<b>Fonts:</b> %1<br><span style=\"color:#c0392b\"><b>Not cleared for commercial use: %2.</b> "
                    "Anyone selling what they carve from this template would need their own licence. Re-letter it "
                    "in a commercial-safe font to avoid passing that on.</span>")
                     .arg(escapedList(audit.fonts), escapedList(audit.notClearedFonts));
    return parts.join(QStringLiteral("<br>"));
}

void SaveTemplateDialog::validate()
{
    m_save->setEnabled(!name().isEmpty() && !category().isEmpty());
}

// Counts lines by their line breaks, so a long line that merely wraps on screen is one line.
// Pasting five lines keeps the first three.
void SaveTemplateDialog::limitDescriptionLines()
{
    const QStringList lines = m_description->toPlainText().split(QLatin1Char('\n'));
    if (lines.size() <= MaxDescriptionLines)
        return;
    // Replacing the text would emit textChanged and call this slot again from within itself. It
    // also puts the cursor back at the start, hence the move to the end below.
    const QSignalBlocker block(m_description);
    m_description->setPlainText(lines.mid(0, MaxDescriptionLines).join(QLatin1Char('\n')));
    m_description->moveCursor(QTextCursor::End);
}

// All checks come before the button is touched, so an early return leaves the dialog as it was.
// Without an account service the token stays empty, which ends in the same message as not being
// signed in.
void SaveTemplateDialog::aiAssistDescription()
{
    Prompts& prompts = Prompts::instance();
    AccountService* account = AccountService::instance();
    // Acting for the user: a fresh token, never one kept from an earlier request.
    if (account)
        account->forgetAssistantToken();
    const QString token = account ? account->assistantToken() : QString();
    const QString cid = account ? account->customerId() : QString();
    if (token.isEmpty()) {
        prompts.box(Prompts::Kind::Warning, this, tr("Not signed in"),
                    tr("Please sign in to your Hobbelstane account to use the writing assistant."), {tr("OK")});
        return;
    }
    if (name().isEmpty()) {
        prompts.box(Prompts::Kind::Information, this, tr("AI Assist"),
                    tr("Give the template a name first, so the assistant knows what it is describing."), {tr("OK")});
        return;
    }
    const QUrl url = StoreSite::url(QStringLiteral("/wp-json/hobbelstane/v1/writing-assist"));
    // Has to stay ahead of the post, because the form body carries the customer id and the token
    // to this address.
    if (!AccountAddress::checkCredentials(url, "writing assistant")) {
        prompts.box(Prompts::Kind::Warning, this, tr("AI Assist"), tr("The writing assistant is unavailable right now."),
                    {tr("OK")});
        return;
    }
    // The entries become one string joined by full stops, so a template Porch in category Sign
    // starts as "Project template name: Porch. Category: Sign". An empty category is left out.
    QStringList context{tr("Project template name: %1").arg(name())};
    if (!category().isEmpty())
        context << tr("Category: %1").arg(category());
    context << tr("This is a Hobbelstane project template: a ready-made design the customer opens and personalises "
                  "by retyping its text and swapping its patterns.")
            << tr("Describe it in at most %1 short lines.").arg(MaxDescriptionLines);

    // Created on first use and kept for later requests. As a child of the dialog it goes away with
    // it, along with any reply still open.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    // assistDone() puts this label back. Because the button stays disabled until then, a second
    // click can neither save "Working…" as the label nor replace m_pending.
    m_assistText = m_assist->text();
    m_assist->setEnabled(false);
    m_assist->setText(tr("Working…"));

    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    const std::pair<const char*, QString> fields[] = {{"cid", cid},
                                                      {"token", token},
                                                      {"field_type", QStringLiteral("product_description")},
                                                      {"existing_text", description()},
                                                      {"context", context.join(QStringLiteral(". "))}};
    for (const auto& [field, value] : fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(QLatin1String(field)));
        part.setBody(value.toUtf8());
        multipart->append(part);
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QNetworkReply* reply = m_network->post(request, multipart);
    // post() does not take ownership of the multipart, which must live as long as the upload. As a
    // child of the reply it is deleted with it.
    multipart->setParent(reply);
    m_pending = reply;
    // The dialog is the context of this connection and the reply that of the timer below, so
    // deleting the reply also cancels the timer.
    connect(reply, &QNetworkReply::finished, this, [this, reply] { assistDone(reply, false); });
    // A service that never answers must not leave the button on "Working…".
    QTimer::singleShot(assistLimitMs, reply, [this, reply] { assistDone(reply, true); });
}

// Reached from the finished signal and from the timer. The first call clears m_pending, so a later
// one for the same reply returns at once, even if the timer fires before deleteLater() has taken
// effect.
void SaveTemplateDialog::assistDone(QNetworkReply* reply, bool timedOut)
{
    if (reply != m_pending)
        return;
    m_pending = nullptr;
    if (timedOut) {
        // abort() emits finished itself, so the reply is disconnected first to keep it from
        // calling back into this function.
        reply->disconnect(this);
        reply->abort();
    }
    // Status 0 stands for no HTTP answer: a timeout, or a connection that failed before any status
    // arrived. Both end in the error message below.
    const int status = timedOut ? 0 : reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Reads at most 1 MiB (1 << 20 = 1048576 bytes). JSON cut off there does not parse, leaves an
    // empty object and is treated as a failure.
    const QByteArray body = timedOut ? QByteArray() : reply->read(qint64(1) << 20);
    reply->deleteLater();
    m_assist->setEnabled(true);
    m_assist->setText(m_assistText);
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QJsonObject answer = doc.isObject() ? doc.object() : QJsonObject();
    // Needs both the status and a real JSON true; toBool() gives false for a missing value or for
    // the string "true".
    if (status == 200 && answer.value(QStringLiteral("ok")).toBool() == true) {
        // Blank lines are dropped before the limit is applied, so they do not use up any of it: A,
        // blank, B, C, D becomes A, B, C.
        QStringList lines;
        for (const QString& line : answer.value(QStringLiteral("result")).toString().trimmed().split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                lines << line;
        m_description->setPlainText(lines.mid(0, MaxDescriptionLines).join(QLatin1Char('\n')));
        return;
    }
    // The service's own error text is preferred. A timeout has no body, so it gets the general
    // message.
    QString error = answer.value(QStringLiteral("error")).toString();
    if (error.isEmpty())
        error = tr("The writing assistant is unavailable right now.");
    Prompts::instance().box(Prompts::Kind::Warning, this, tr("AI Assist"), error, {tr("OK")});
}
