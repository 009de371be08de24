// The Help menu: help topics, the account dialog, the About box and the
// maker's web pages; and the slots for watching a web request by hand.
// Program updates: the check after start, and the installer opened once it
// is stored complete and checked.
#include "mainwindow/HelpController.h"

#include "core/Version.h"
#include "core/dialogs/Prompts.h"
#include "mainwindow/AccountDialogProvider.h"
#include "mainwindow/ActionIcons.h"
#include "mainwindow/MainFormShell.h"
#include "mainwindow/MyProgressHelper.h"
#include "mainwindow/WebLinks.h"
#include "mainwindow/providers/ProgramUpdateProvider.h"
#include "platform/ribbon/RibbonMainWindow.h"
#include "widgets/Help.h"

#include <QAction>
#include <QDesktopServices>
#include <QDebug>
#include <QMessageBox>
#include <QNetworkReply>
#include <QPixmap>
#include <QRegularExpression>
#include <QStatusBar>
#include <QUrl>

namespace {

// "Browser reports error!"
const int BrowserErrorMessage = 55;

// "Plankwise_6_001_00010.exe", "6.001.00010,beta": the version's numbers.
QList<int> versionOf(const QString& text)
{
    // Finds the first version in the text, with dots or underscores between its parts. The third
    // part is optional and reads as 0 when absent, so "6.002" gives 6, 2, 0.
    static const QRegularExpression grammar(QStringLiteral("(\\d+)[._](\\d{3})(?:[._](\\d{5}))?"));
    const QRegularExpressionMatch match = grammar.match(text);
    // Text without a version gives an empty list, which sorts below every real version when lists
    // are compared.
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()};
}

} // namespace

HelpController::HelpController(MainFormShell& window, StatusController& status)
    : m_window(window)
    , m_status(status)
{
}

// The page is chosen by the object name of the action that sent the signal, so renaming an action
// changes its page. Called directly instead of through a signal, there is no sender and the lookup
// gets an empty name.
void HelpController::helpOpenInBrowser()
{
    const QObject* from = sender();
    const QString page = WebLinks::pageFor(from ? from->objectName() : QString());
    if (!launchURL(page.toUtf8().constData()))
        Prompts::instance().message(Prompts::Kind::Critical, m_window.ribbon(), BrowserErrorMessage, QString(), {tr("OK")});
}

void HelpController::helpHelpAction_activated()
{
    // Where no browser starts (none installed, none configured), the user
    // still learns where the help is.
    const QUrl page = Help::urlFor(Help::GettingStarted);
    if (!WebLinks::open(page))
        Prompts::instance().box(Prompts::Kind::Warning, m_window.ribbon(), tr("Help"),
                                tr("No web browser could be started to show the help. It is at:\n%1")
                                    .arg(page.toString()),
                                {tr("OK")});
}

// Without an installed account dialog the command does nothing.
void HelpController::helpManageAction_activated()
{
    if (AccountDialogProvider* accounts = AccountDialogProvider::instance())
        accounts->runManageDialog();
}

void HelpController::helpAboutAction_activated()
{
    QMessageBox box(m_window.ribbon());
    box.setWindowTitle(tr("About Hobbelstane Plankwise"));
    box.setTextFormat(Qt::RichText);
    // Selectable text lets the user copy the version number; the links can be reached by mouse and
    // by keyboard.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                Qt::LinksAccessibleByKeyboard);
    // The three values go into one arg call, which fills all place markers in a single pass.
    // Chained calls could mistake a percent sequence inside a web address for another marker.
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
    // A missing picture leaves the pixmap null, and the box falls back to the standard information
    // icon.
    if (!logo.isNull())
        box.setIconPixmap(logo);
    else
        box.setIcon(QMessageBox::Information);
    Prompts::instance().dialog(&box, QStringLiteral("AboutBox"));
}

// Logs the values of a reply that ended without error; a null or failed reply is passed over
// silently. The reply is not deleted here.
void HelpController::foo(QNetworkReply* reply, QMap<QString, QVariant> values)
{
    if (reply && reply->error() == QNetworkReply::NoError)
        qDebug() << "foo:reply:" << values;
}

void HelpController::foo_status(bool online)
{
    qDebug() << "foo:status" << (online ? "true" : "false");
}

void HelpController::foo_progress(long long received, long long total)
{
    qDebug() << "foo:progress" << received << total;
}

void HelpController::checkForUpdates()
{
    qDebug("in MainForm::checkForUpdates");
    // The provider is looked up at each use and may be absent, in which case there is no update
    // check at all.
    ProgramUpdateProvider* updates = ProgramUpdateProvider::instance();
    if (!updates)
        return;
    updates->showNewsCheck(m_window.ribbon());
    updates->autoUpdate();
}

// Compares versions as numbers, not as text, then either opens a matching installer that is
// already stored or starts one download. With a download, the work continues in finishUpdate.
void HelpController::launchUpdate()
{
    qDebug("Launching Plankwise Update");
    ProgramUpdateProvider* updates = ProgramUpdateProvider::instance();
    if (!updates || m_updateDownload)
        return; // a press while the download runs would open it twice
    const QStringList listed = updates->listedInstallers();
    if (listed.isEmpty())
        return;
    // The newest listed, wherever the service lists it.
    QString newest = listed.first();
    // Lists compare part by part from the left, so 6.002 beats 6.001.00010, and 10.000 beats
    // 6.001, which a text comparison would get wrong. Of equal versions the first listed stays.
    for (const QString& text : listed)
        if (versionOf(text) > versionOf(newest))
            newest = text;
    const QList<int> wanted = versionOf(newest);
    for (const QString& file : updates->downloadedInstallers()) {
        // Matching by numbers lets a listed "6.001.00010,beta" find the stored
        // "Plankwise_6_001_00010.exe" although the names differ.
        if (versionOf(file) == wanted) {
            updates->openInstaller(file);
            return;
        }
    }
    auto* helper = new MyProgressHelper(tr("Downloading Plankwise"), &m_status);
    // Connected, and remembered below, before the download is started, so that even an immediate
    // finish reaches finishUpdate.
    connect(helper, &MyProgressHelper::finish, this, &HelpController::finishUpdate);
    // This guarded pointer turns null by itself when the helper is destroyed. Until then further
    // presses return early; nothing else in this class resets it.
    m_updateDownload = helper;
    updates->downloadInstaller(newest, helper);
}

// Runs when the helper reports the end of the download. The provider is looked up again because it
// may have been removed in the meantime; that case and an empty name both end in the message,
// shown for ten seconds.
void HelpController::finishUpdate(const QString& file)
{
    ProgramUpdateProvider* updates = ProgramUpdateProvider::instance();
    if (file.isEmpty() || !updates) {
        m_window.ribbon()->statusBar()->showMessage(tr("The update could not be downloaded."), 10000);
        return;
    }
    updates->openInstaller(file);
}

// An absolute path becomes a file address and something typed like a web address gets its scheme
// added, so one slot serves both kinds of location.
void HelpController::openPdf(const QString& location)
{
    const QUrl url = QUrl::fromUserInput(location);
    QDesktopServices::openUrl(url);
}
