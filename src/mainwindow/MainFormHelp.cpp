// The Help menu: help topics, the account dialog, the About box and the
// maker's web pages; and the slots for watching a web request by hand.
#include "mainwindow/MainForm.h"

#include "core/Version.h"
#include "core/dialogs/Prompts.h"
#include "mainwindow/AccountDialogProvider.h"
#include "mainwindow/ActionIcons.h"
#include "mainwindow/WebLinks.h"
#include "widgets/Help.h"

#include <QAction>
#include <QDebug>
#include <QMessageBox>
#include <QNetworkReply>
#include <QPixmap>
#include <QUrl>

namespace {

// Holds the one provider that instance() hands out. It is null until setInstance() gives it one,
// and nothing here deletes it, so the installer keeps ownership.
AccountDialogProvider* installedAccountDialogs = nullptr;

// "Browser reports error!"
const int BrowserErrorMessage = 55;

} // namespace

AccountDialogProvider* AccountDialogProvider::instance()
{
    return installedAccountDialogs;
}

// The pointer is stored before the refresh, so commands refreshed here already see the new
// provider. Null may be passed to uninstall one.
void AccountDialogProvider::setInstance(AccountDialogProvider* provider)
{
    installedAccountDialogs = provider;
    // A provider can be installed while there is no main window; then there are no commands to
    // refresh.
    if (mainForm)
        mainForm->commands().refresh(CommandRegistry::Providers);
}

void MainForm::helpOpenInBrowser()
{
    // The page is chosen by the object name of whatever sent the signal, so renaming an action
    // changes the page it opens. A direct call has no sender and passes an empty name.
    const QObject* from = sender();
    const QString page = WebLinks::pageFor(from ? from->objectName() : QString());
    // The UTF-8 bytes are a temporary that lasts until this condition has been evaluated, so the
    // pointer is good for the length of the call only.
    if (!launchURL(page.toUtf8().constData()))
        Prompts::instance().message(Prompts::Kind::Critical, this, BrowserErrorMessage, QString(), {tr("OK")});
}

void MainForm::helpHelpAction_activated()
{
    // Where no browser starts (none installed, none configured), the user
    // still learns where the help is.
    const QUrl page = Help::urlFor(Help::GettingStarted);
    if (!WebLinks::open(page))
        Prompts::instance().box(Prompts::Kind::Warning, this, tr("Help"),
                                tr("No web browser could be started to show the help. It is at:\n%1")
                                    .arg(page.toString()),
                                {tr("OK")});
}

void MainForm::helpManageAction_activated()
{
    // Without an installed provider the command does nothing.
    if (AccountDialogProvider* accounts = AccountDialogProvider::instance())
        accounts->runManageDialog();
}

void MainForm::helpAboutAction_activated()
{
    QMessageBox box(this);
    box.setWindowTitle(tr("About Hobbelstane Plankwise"));
    box.setTextFormat(Qt::RichText);
    // Setting these flags replaces the style's own, so both link flags are needed for the two
    // links to work by mouse and by keyboard.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                Qt::LinksAccessibleByKeyboard);
    // The three values go in through one arg() call, which fills the markers in a single pass: a
    // percent sign inside an address is not taken for another marker.
    box.setText(tr("<h3>Hobbelstane Plankwise</h3>"
                   "<p>Version %1</p>"
                   "<p>Copyright &copy; Hobbelstane. All rights reserved.</p>"
                   "<hr/>"
                   "<p><b>Credits &amp; Acknowledgements</b></p>"
                   "<p>The curated SVG artwork of the image search uses icons of the collection "
                   "credited <a href=\"%2\">here</a>, licensed under "
                   "<a href=\"%3\">CC BY 3.0</a>.</p>")
                    .arg(QString::fromLatin1(Version::fullVersionOrEmpty()),
                         QLatin1String(WebLinks::artworkCreditsSite), QLatin1String(WebLinks::ccBy30Licence)));
    // Drawn at the box's size from the vector picture, sharp on any screen.
    const QPixmap logo = ActionIcons::hasPicture(QStringLiteral(":/Plankwise 5 Logo"))
                             ? ActionIcons::icon(QStringLiteral(":/Plankwise 5 Logo")).pixmap(64, 64)
                             : QPixmap();
    // A picture that is missing or draws as nothing leaves the pixmap null, and the standard
    // information icon stands in.
    if (!logo.isNull())
        box.setIconPixmap(logo);
    else
        box.setIcon(QMessageBox::Information);
    Prompts::instance().dialog(&box, QStringLiteral("AboutBox"));
}

void MainForm::foo(QNetworkReply* reply, QMap<QString, QVariant> values)
{
    // A null reply, or one that ended in an error, prints nothing.
    if (reply && reply->error() == QNetworkReply::NoError)
        qDebug() << "foo:reply:" << values;
}

void MainForm::foo_status(bool online)
{
    qDebug() << "foo:status" << (online ? "true" : "false");
}

void MainForm::foo_progress(long long received, long long total)
{
    qDebug() << "foo:progress" << received << total;
}
