/*
 * Builds and runs the account window: a row of tab buttons turns an outer stack of pages, and an
 * inner stack holds the login form, the registration form and a signed-in page. Who is signed in
 * is known to AccountManager alone; _initTabs and _showAccountPage bring the buttons and the inner
 * stack in line with it and have to run after each change. The AI credit balance travels
 * separately: queryTokenBalance posts the request, netFinished receives the reply, and
 * updateTokenBalance writes it to both the purchases page and the signed-in page.
 */
#include "account/dialogs/ManageDialog.h"

#include "account/AccountManager.h"
#include "account/dialogs/AiRelief.h"
#include "account/dialogs/FirstLoginAssistant.h"
#include "core/Log.h"
#include "core/TykSettings.h"
#include "core/Version.h"
#include "link/dialogs/FileDialog.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormStartWizardHost.h"
#include "mainwindow/WebLinks.h"
#include "web/AccountAddress.h"
#include "web/dialogs/DownloadManager.h"
#include "web/dialogs/News.h"
#include "widgets/PopupMessage.h"
#include "widgets/TextReader.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTimer>
#include <QTimerEvent>
#include <QVBoxLayout>

const char* const ManageDialog::LostPasswordPath = "/my-account/lost-password/";

namespace {

const char* const StartScreenKey = "/startwizard/startup";
const char* const DescriptionKey = "/account/L2";
const char* const CreditPagePath = "/product/ai-design-credits/";

// The hover colour is limited to unchecked buttons, so the chosen tab keeps its solid colour under
// the mouse.
const char* const TabStyle =
    "QPushButton { border: none; border-radius: 4px; text-align: left; padding: 6px 10px; }"
    "QPushButton:checked { background-color: #F2C94C; color: #1A1A1A; }"
    "QPushButton:hover:!checked { background-color: rgba(242,201,76,0.35); }";

// The e-mail rule of both forms: a top-level domain of two to four letters,
// or an address in square brackets.
const char* const EmailPattern =
    "^([a-zA-Z0-9_\\-\\.]+)@((\\[[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.)|(([a-zA-Z0-9\\-]+\\.)+))"
    "([a-zA-Z]{2,4}|[0-9]{1,3})(\\]?)$";

// The page of the setting (the same one the splash's link opens), else the
// store site's.
QString recoverPage()
{
    const QString fallback =
        QLatin1String(WebLinks::storeSite) + QLatin1String(ManageDialog::LostPasswordPath);
    return TykSettings().value(QStringLiteral("account/lostPasswordUrl"), fallback).toString();
}

} // namespace

ManageDialog::ManageDialog(QWidget* parent, const char*, bool, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    AiRelief::registerPictures();
    setupUi(this);
    stackedWidget->setCurrentIndex(AccountIndex);
    accountStackedWidget->setCurrentIndex(0);
    purchasesTabWidget->setCurrentIndex(0);

    // This replaces the flags given to the base class. CustomizeWindowHint switches off the
    // default decorations, so just the title, the system menu and the close button named here are
    // asked for.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    for (QLineEdit* field : {loginPasswordLineEdit, passwordLineEdit, verifyLineEdit})
        _addShowPassword(field);

    cardBrowser = new FileDialog(this);
    cardBrowser->setMode(FileDialog::Browse);
    auto* storageLayout = new QVBoxLayout(storageWidget);
    storageLayout->addWidget(cardBrowser->w());

    const QImage logo(QStringLiteral(":/Manage-Logo"));
    // If the picture cannot be loaded, both labels keep what the form gave them.
    if (!logo.isNull()) {
        const QPixmap scaled = QPixmap::fromImage(logo.scaledToWidth(330, Qt::SmoothTransformation));
        d4Label->setPixmap(scaled);
        softwareTitleLabel->setPixmap(scaled);
    }

    QPushButton* tabs[] = {accountInfoButton, purchasesButton, downloadsButton, storageButton, aboutButton};
    // The button ids are page indexes: on_tabButtonGroup_idClicked passes the id straight to the
    // stack, so a click on storageButton, id 3, shows page 3. The array must therefore keep the
    // order of the pages.
    for (int id = 0; id < 5; ++id) {
        tabButtonGroup->setId(tabs[id], id);
        tabs[id]->setStyleSheet(QLatin1String(TabStyle));
    }

    accountInfoButton->setChecked(true);
    accountStackedWidget->setCurrentIndex(0);
    channelLabel->hide();
    channelLineEdit->hide();
    educatorButtonGroup->setId(noRadioButton, 0);
    educatorButtonGroup->setId(yesRadioButton, 1);
    noRadioButton->setChecked(true);

    downloadManager = DownloadManager::getInstance();
    _readDefaultFirmware();

    for (QTableWidget* table : {patternsList, projectsList, collectionsList}) {
        table->setColumnCount(3);
        table->setHorizontalHeaderLabels({tr("Install All"), tr("Search"), QString()});
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->verticalHeader()->hide();
        table->horizontalHeader()->setHighlightSections(false);
        table->horizontalHeader()->setStretchLastSection(true);
        table->horizontalHeader()->setDefaultSectionSize(123);
        table->setColumnHidden(2, true);
        connect(table, &QTableWidget::cellClicked, this, &ManageDialog::xList_cellClicked);
        connect(table->horizontalHeader(), &QHeaderView::sectionClicked, this, &ManageDialog::xList_sectionClicked);
    }
    updatesTable->setHorizontalHeaderLabels({tr("Status"), tr("Version"), tr("Channel")});
    updatesTable->horizontalHeader()->setDefaultSectionSize(160);
    downloadsTree->setHeaderHidden(true);
    downloadsTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(downloadsTree, &QTreeWidget::customContextMenuRequested, this, &ManageDialog::downloadContextMenu);
    downloadMenu = new QMenu(downloadsTree);
    projectMenu = new QMenu(projectsList);

    accountManager = AccountManager::getInstance();
    // Only the e-mail is kept and filled in: a password never goes back
    // into a field.
    const QStringList login = accountManager->getLogin();
    if (!login.isEmpty() && !login.first().isEmpty()) {
        loginEmailLineEdit->setText(login.first());
        // This has to follow setText, whose textChanged signal runs the handler that clears the
        // flag. With the flag set, typing a password is enough to enable Login.
        emailConfirmed = true;
    }
    loginButton->setEnabled(false);

    googleSignInButton = new QPushButton(tr("Sign in with Google"), accountLoginSWidget);
    googleSignInButton->setObjectName(QStringLiteral("googleSignInButton"));
    googleSignInButton->setCursor(Qt::PointingHandCursor);
    googleSignInButton->setIcon(QIcon(QStringLiteral(":/Google Icon")));
    googleSignInButton->setIconSize(QSize(18, 18));
    connect(googleSignInButton, &QPushButton::clicked, this, &ManageDialog::googleSignInClicked);
    // The status label is taken out of the grid and put back in row 3 across all three columns,
    // below the Google button in row 2.
    loginGridLayout->removeWidget(statusLabel);
    loginGridLayout->addWidget(googleSignInButton, 2, 2);
    loginGridLayout->addWidget(statusLabel, 3, 0, 1, 3, Qt::AlignHCenter);
    loginGridLayout->setColumnStretch(1, 1);
    loginGridLayout->setColumnStretch(2, 1);
    for (QPushButton* button : {loginButton, googleSignInButton})
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    statusLabel->setVisible(!statusLabel->text().isEmpty());
    // The address is escaped because it stands inside an href attribute, where a quote or an
    // ampersand would break the markup.
    loginRecoverLabel->setText(
        QStringLiteral("<a href=\"%1\" style=\"color:#0000ff; text-decoration:underline;\">%2</a>")
            .arg(recoverPage().toHtmlEscaped(), tr("Recover Password")));
    connect(loginRecoverLabel, &QLabel::linkActivated, this,
            [](const QString& link) { WebLinks::open(QUrl(link)); });

    showStartScreenCheckBox = new QCheckBox(tr("Show start screen at startup"), aboutWidget);
    showStartScreenCheckBox->setObjectName(QStringLiteral("showStartScreenCheckBox"));
    showStartScreenCheckBox->setChecked(TykSettings().value(QLatin1String(StartScreenKey), true).toBool());
    aboutVLayout->addWidget(showStartScreenCheckBox, 0, Qt::AlignHCenter);
    // Connected after setChecked, so that loading the stored choice does not write it back to the
    // settings.
    connect(showStartScreenCheckBox, &QCheckBox::toggled, this, &ManageDialog::_startScreenToggled);

    aboutCreditsLabel = new QLabel(aboutWidget);
    aboutCreditsLabel->setObjectName(QStringLiteral("aboutCreditsLabel"));
    aboutCreditsLabel->setTextFormat(Qt::RichText);
    aboutCreditsLabel->setWordWrap(true);
    aboutCreditsLabel->setAlignment(Qt::AlignHCenter);
    aboutCreditsLabel->setContentsMargins(40, 0, 40, 0);
    aboutCreditsLabel->setText(
        tr("<p align=\"center\"><b>Credits &amp; Acknowledgements</b></p>"
           "<p align=\"center\">The curated SVG artwork of the image search uses icons of the collection "
           "credited "
           "<a href=\"%1\">here</a>, licensed under <a href=\"%2\">CC BY 3.0</a>.</p>")
            .arg(QLatin1String(WebLinks::artworkCreditsSite), QLatin1String(WebLinks::ccBy30Licence)));
    connect(aboutCreditsLabel, &QLabel::linkActivated, this,
            [](const QString& link) { WebLinks::open(QUrl(link)); });
    // Inserting at the index of the log row puts the credits directly above it.
    aboutVLayout->insertWidget(aboutVLayout->indexOf(logHLayout), aboutCreditsLabel);
    downloadsButton->hide();

    // The AI credit row and the AI account line above the purchases.
    aiCreditsLabel = new QLabel(tr("AI Credits: \u2014"), purchasesWidget);
    aiCreditsLabel->setObjectName(QStringLiteral("aiCreditsLabel"));
    aiCreditsLabel->setStyleSheet(QStringLiteral("font-weight:bold"));
    buyCreditsButton = new QPushButton(tr("Buy Credits\u2026"), purchasesWidget);
    buyCreditsButton->setObjectName(QStringLiteral("buyCreditsButton"));
    buyCreditsButton->setToolTip(tr("Purchase more AI pattern credits"));
    connect(buyCreditsButton, &QPushButton::clicked, this, &ManageDialog::buyCreditsClicked);
    auto* creditRow = new QHBoxLayout;
    creditRow->addWidget(aiCreditsLabel);
    creditRow->addStretch();
    creditRow->addWidget(buyCreditsButton);
    aiAccountLabel = new QLabel(purchasesWidget);
    aiAccountLabel->setObjectName(QStringLiteral("aiAccountLabel"));
    aiAccountLabel->setStyleSheet(QStringLiteral("color:palette(mid);"));
    // Stays hidden until a balance reply names an account id.
    aiAccountLabel->hide();
    purchasesVLayout->insertLayout(0, creditRow);
    purchasesVLayout->insertWidget(1, aiAccountLabel);

    // Must come before _initTabs, because _showAccountPage, which that calls, uses the page and
    // the labels made here.
    _makeSignedInPage();

    idLineEdit->setText(accountManager->computerId());
    descriptionLineEdit->setText(TykSettings().value(QLatin1String(DescriptionKey)).toString());

    auto* updates = new QShortcut(QKeySequence(QStringLiteral("Ctrl+U")), this);
    connect(updates, &QShortcut::activated, this, &ManageDialog::showUpdateTab);
    auto* news = new QShortcut(QKeySequence(QStringLiteral("Ctrl+N")), this);
    connect(news, &QShortcut::activated, this, &ManageDialog::showNews);
    // The pattern takes words parted by single commas, such as "alpha,beta", and also an empty
    // text, but no leading or doubled comma.
    _setRegex(channelLineEdit, QRegularExpression(QStringLiteral("(\\w+,{0,1})*")));

    _initTabs();
    _setVersion();
    _setupValidators();
}

// The hints and the browser are released here because the body runs before ~QWidget deletes the
// child widgets: the fields the hints point at, and the storage page that holds the browser's
// widget.
ManageDialog::~ManageDialog()
{
    // The balance replies go with the receiver (~NetworkResponse).
    m_hints.reset();
    delete cardBrowser;
}

QWidget* ManageDialog::storageBrowser() const
{
    return cardBrowser ? cardBrowser->w() : nullptr;
}

// Gives the field an eye button that switches between hidden and plain text. The fixed object name
// is how showPasswordAction finds the button again. The field is also the context of the
// connection, so the handler ends with it.
void ManageDialog::_addShowPassword(QLineEdit* field)
{
    if (!field)
        return;
    field->setEchoMode(QLineEdit::Password);
    QAction* eye = field->addAction(QIcon(QStringLiteral(":/Show Password")), QLineEdit::TrailingPosition);
    eye->setObjectName(QStringLiteral("showPasswordAction"));
    eye->setCheckable(true);
    eye->setToolTip(tr("Show password"));
    connect(eye, &QAction::toggled, field, [field, eye](bool on) {
        field->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
        eye->setToolTip(on ? tr("Hide password") : tr("Show password"));
    });
}

// Gives null for a field that never went through _addShowPassword. The field itself must not be
// null.
QAction* ManageDialog::showPasswordAction(QLineEdit* field) const
{
    for (QAction* action : field->actions())
        if (action->objectName() == QLatin1String("showPasswordAction"))
            return action;
    return nullptr;
}

// The registration handler later reads these validators back from the fields, so a rule changed
// here also changes what it accepts.
void ManageDialog::_setupValidators()
{
    const auto rule = [this](QLineEdit* field, const char* pattern) {
        _setRegex(field, QRegularExpression(QString::fromLatin1(pattern)));
    };
    rule(firstNameLineEdit, ".{1,}");
    rule(lastNameLineEdit, ".{1,}");
    // Takes any text, even none; the organization is not among the required fields either.
    rule(organizationLineEdit, ".*");
    rule(addressLineEdit, ".{4,}");
    rule(countryLineEdit, ".{2,}");
    rule(cityLineEdit, "^([a-zA-Z\\s]{2,})$");
    rule(stateLineEdit, "^([a-zA-Z\\s]{2,})$");
    rule(emailLineEdit, EmailPattern);
    rule(loginEmailLineEdit, EmailPattern);
    // Three forms are accepted: 12345-6789, 12345, and A1B 2C3 with capital letters and one space.
    rule(zipLineEdit, "^\\d{5}-\\d{4}|\\d{5}|[A-Z]\\d[A-Z]\\s\\d[A-Z]\\d$");
    rule(phoneLineEdit,
         "([\\(\\+])?([0-9]{1,3}([\\s])?)?([\\+|\\(|\\-|\\)|\\s])?([0-9]{2,4})([\\-|\\)|\\.|\\s]([\\s])?)?"
         "([0-9]{2,4})?([\\.|\\-|\\s])?([0-9]{4,8})");
}

void ManageDialog::_setVersion()
{
    // "6.000.00055": the version "6.000" and the build 55.
    const QString full = QString::fromLatin1(Version::fullVersionOrEmpty());
    const int cut = full.lastIndexOf(QLatin1Char('.'));
    // A text without a dot, or with its only dot at the start, is shown whole as the version and
    // leaves the build empty. Going through toInt is what strips the zeros from "00055".
    versionLineEdit->setText(cut > 0 ? full.left(cut) : full);
    buildLineEdit->setText(cut > 0 ? QString::number(full.mid(cut + 1).toInt()) : QString());
}

void ManageDialog::_makeSignedInPage()
{
    m_signedInPage = new QWidget(accountStackedWidget);
    m_signedInPage->setObjectName(QStringLiteral("accountSignedInSWidget"));
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->setHorizontalSpacing(16);
    form->setVerticalSpacing(10);
    const auto value = [this](const char* name) {
        auto* label = new QLabel(m_signedInPage);
        label->setObjectName(QLatin1String(name));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    m_accountName = value("accountNameLabel");
    m_accountEmail = value("accountEmailLabel");
    m_accountCredits = value("accountCreditsLabel");
    form->addRow(tr("Name:"), m_accountName);
    form->addRow(tr("E-mail:"), m_accountEmail);
    form->addRow(tr("AI Credits:"), m_accountCredits);
    m_signOutButton = new QPushButton(tr("Sign Out"), m_signedInPage);
    m_signOutButton->setObjectName(QStringLiteral("signOutButton"));
    // The Return that signed in must not sign out again once the page turns.
    m_signOutButton->setAutoDefault(false);
    connect(m_signOutButton, &QPushButton::clicked, this, &ManageDialog::signOutClicked);
    auto* heading = new QLabel(tr("Signed in"), m_signedInPage);
    heading->setStyleSheet(QStringLiteral("font-weight:bold; font-size:16px;"));
    auto* column = new QVBoxLayout(m_signedInPage);
    column->setContentsMargins(30, 30, 30, 30);
    column->addWidget(heading);
    column->addSpacing(12);
    column->addLayout(form);
    column->addSpacing(20);
    column->addWidget(m_signOutButton, 0, Qt::AlignLeft);
    column->addStretch();
    // Appended at the end, so that the login and registration forms keep the indexes 0 and 1 by
    // which other methods choose them.
    accountStackedWidget->addWidget(m_signedInPage);
}

// Switches between the login form and the signed-in page to match the account's state. The
// registration form is left standing in either state, so a caller that wants to leave it must
// choose another page first.
void ManageDialog::_showAccountPage()
{
    const bool signedIn = accountManager->isSignedIn();
    QWidget* shown = accountStackedWidget->currentWidget();
    if (signedIn && shown != accountRegisterSWidget) {
        const QString email = accountManager->email();
        const QString name = accountManager->accountName();
        m_accountName->setText(name.isEmpty() ? QStringLiteral("\u2014") : name);
        m_accountEmail->setText(email.isEmpty() ? QStringLiteral("\u2014") : email);
        // The dash is written just into an empty label; a balance that has already arrived stays.
        if (m_accountCredits->text().isEmpty())
            m_accountCredits->setText(QStringLiteral("\u2014"));
        accountStackedWidget->setCurrentWidget(m_signedInPage);
    } else if (!signedIn && shown == m_signedInPage) {
        accountStackedWidget->setCurrentWidget(accountLoginSWidget);
    }
}

// The account is signed out first, because the e-mail is read back afterwards and _initTabs asks
// for the new state. The rest returns the form to where a new login can start.
void ManageDialog::signOutClicked()
{
    accountManager->signOut();
    const QString email = accountManager->email();
    loginEmailLineEdit->setText(email);
    loginPasswordLineEdit->clear();
    // Set after setText, since a changed text clears the flag through its handler.
    emailConfirmed = !email.isEmpty();
    // This must come after the password is cleared. If the e-mail did not change, the flag may
    // still be true, and the password's textChanged handler would then have enabled Login on an
    // empty password.
    loginButton->setEnabled(false);
    googleSignInButton->setEnabled(true);
    // Emptied so that _showAccountPage puts a dash here at the next sign-in and the balance of the
    // previous account does not show.
    m_accountCredits->clear();
    aiCreditsLabel->setText(tr("AI Credits: \u2014"));
    aiAccountLabel->hide();
    _initTabs();
    _setStatus(tr("Signed out"));
}

void ManageDialog::setStartPage(StartPage page)
{
    switch (page) {
    case DefaultPage:
    case LoginPage:
        accountInfoButton->setChecked(true);
        // Page 0 comes first because _showAccountPage would not leave the registration form; a
        // signed-in user is then taken on to the signed-in page.
        accountStackedWidget->setCurrentIndex(0);
        _showAccountPage();
        break;
    case RegisterPage:
        accountInfoButton->setChecked(true);
        accountStackedWidget->setCurrentIndex(1);
        break;
    // A real click runs the tab handler, which turns the page and asks for the balance. While
    // nobody is signed in the button is disabled and the click does nothing.
    case PurchasesPage: purchasesButton->click(); break;
    case AboutPage: aboutButton->click(); break;
    default: break;
    }
}

// The lists are fetched before the window opens, so it appears after fetchPurchases has returned.
// firstLogin calls QDialog::exec directly and skips this.
int ManageDialog::exec()
{
    refresh();
    return QDialog::exec();
}

// The answer is the sign-in state and not the dialog's result, so closing the window after a
// successful login still counts as signed in. The hint timer is started before exec because its
// event is delivered by the loop that runs in there.
bool ManageDialog::firstLogin()
{
    accountInfoButton->setChecked(true);
    accountStackedWidget->setCurrentIndex(0);
    _initTabs();
    // A user without a stored e-mail gets the hints through the form.
    if (loginEmailLineEdit->text().isEmpty())
        startTimer(HintDelayMs);
    QDialog::exec();
    return accountManager->isSignedIn();
}

// Runs before each normal opening and again after a login, when the lists belong to another
// account than before.
void ManageDialog::refresh()
{
    // The purchase lists, the downloads tree, the computer id and the
    // balance are asked afresh.
    const AccountManager::Purchases bought = accountManager->fetchPurchases();
    fillContentTable(patternsList, bought.patterns);
    fillContentTable(projectsList, bought.projects);
    fillContentTable(collectionsList, bought.collections);
    updateDownloadView(downloadsTree);
    idLineEdit->setText(accountManager->computerId());
    queryTokenBalance();
}

// Fits the tabs to the sign-in state. It has to be called whenever that state changes, as the
// constructor, the login and the sign-out do.
void ManageDialog::_initTabs()
{
    const bool signedIn = accountManager->isSignedIn();
    purchasesButton->setEnabled(signedIn);
    storageButton->setEnabled(signedIn);
    downloadsButton->hide();
    _showAccountPage();
    QAbstractButton* checked = tabButtonGroup->checkedButton();
    // Signing out while Purchases is open leaves a disabled tab checked; the click moves the
    // window to the account tab.
    if (checked && !checked->isEnabled())
        accountInfoButton->click();
}

void ManageDialog::on_tabButtonGroup_idClicked(int id)
{
    stackedWidget->setCurrentIndex(id);
    // Asks the stack and not the id, so the balance is queried only if the purchases page is
    // really showing. Each click on its tab queries again.
    if (stackedWidget->currentIndex() == PurchasesIndex)
        queryTokenBalance();
}

void ManageDialog::showUpdateTab()
{
    if (downloadManager)
        channelLineEdit->setText(downloadManager->getUpdateType());
    // The page is found by its place, so it must remain the last one in the stack.
    stackedWidget->setCurrentIndex(stackedWidget->count() - 1);
}

void ManageDialog::showNews()
{
    new News(true, this);
}

void ManageDialog::on_doneButton_clicked(bool)
{
    accept();
}

// The name "hblog.txt" stands for the running log, whatever its real path. Other names are looked
// up beside it, or in the library folder while no log is open.
QString ManageDialog::_logPath(const char* name) const
{
    // The running program's log (flushed line by line) and the previous
    // run's beside it, in the library folder.
    const QString current = logFilePath();
    if (qstrcmp(name, "hblog.txt") == 0 && !current.isEmpty())
        return current;
    const QString folder = current.isEmpty() ? TykSettings::libraryDir() : QFileInfo(current).path();
    return folder + QLatin1Char('/') + QLatin1String(name);
}

void ManageDialog::on_readOldLogButton_clicked(bool)
{
    openReader(this, tr("Previous Log"), _logPath("hblog_old.txt"), false);
}

void ManageDialog::on_readLogButton_clicked(bool)
{
    openReader(this, tr("Current Log"), _logPath("hblog.txt"), false);
}

// Checks the form in stages and stops at the first that fails: the required fields, then the
// password, then its repetition. Field problems are gathered so that the user sees them together.
// Only then is the account requested.
void ManageDialog::on_registerButton_clicked(bool)
{
    registerTextBrowser->clear();
    QStringList problems;
    // The names are only marked for translation here and translated when a problem is added to the
    // list.
    const struct {
        QLineEdit* field;
        const char* name;
    } required[] = {{firstNameLineEdit, QT_TR_NOOP("first name")},
                    {lastNameLineEdit, QT_TR_NOOP("last name")},
                    {addressLineEdit, QT_TR_NOOP("address")},
                    {countryLineEdit, QT_TR_NOOP("country")},
                    {cityLineEdit, QT_TR_NOOP("city")},
                    {stateLineEdit, QT_TR_NOOP("state")},
                    {emailLineEdit, QT_TR_NOOP("e-mail")},
                    {zipLineEdit, QT_TR_NOOP("zip")},
                    {phoneLineEdit, QT_TR_NOOP("phone")}};
    for (const auto& entry : required) {
        const QValidator* validator = entry.field->validator();
        // validate takes the text and the position by reference and may change them, hence the
        // local copies.
        QString text = entry.field->text();
        int at = 0;
        // Anything short of Acceptable is a problem: the zip "1234" could still grow into a valid
        // one and is merely Intermediate. The separate test for an empty text also covers a field
        // without a validator.
        if (text.isEmpty() || (validator && validator->validate(text, at) != QValidator::Acceptable))
            problems << tr(entry.name);
    }
    if (!problems.isEmpty()) {
        registerTextBrowser->setPlainText(
            tr("Please check these fields: %1.").arg(problems.join(QStringLiteral(", "))));
        return;
    }
    if (passwordLineEdit->text().isEmpty()) {
        registerTextBrowser->setPlainText(tr("Please choose a password."));
        return;
    }
    if (passwordLineEdit->text() != verifyLineEdit->text()) {
        registerTextBrowser->setPlainText(tr("The two passwords differ."));
        return;
    }
    registerButton->setEnabled(false);
    const QString name =
        firstNameLineEdit->text().trimmed() + QLatin1Char(' ') + lastNameLineEdit->text().trimmed();
    const QString error =
        accountManager->createLogin(name, emailLineEdit->text().trimmed(), passwordLineEdit->text());
    // Enabled again before the result is looked at, so the button works after a failure as well as
    // after a success.
    registerButton->setEnabled(true);
    // An empty text means success; otherwise the manager's status text, if there is one, is added
    // after a colon.
    if (!error.isEmpty()) {
        const QString detail = accountManager->statusText();
        registerTextBrowser->setPlainText(detail.isEmpty() ? error : error + QStringLiteral(": ") + detail);
        return;
    }
    registerTextBrowser->setPlainText(tr("Your account is made. Sign in with its e-mail and password."));
    // Only the address is carried over to the login form; the password has to be typed again.
    loginEmailLineEdit->setText(emailLineEdit->text().trimmed());
    accountStackedWidget->setCurrentIndex(0);
}

// Status texts go through here so that the label takes up room only while it says something.
void ManageDialog::_setStatus(const QString& text)
{
    statusLabel->setText(text);
    statusLabel->setVisible(!text.isEmpty());
}

// Any change makes the address unconfirmed and turns Login off until editing of the field has
// finished.
void ManageDialog::on_loginEmailLineEdit_textChanged(const QString&)
{
    emailConfirmed = false;
    loginButton->setEnabled(false);
}

// Qt sends editingFinished on Return or loss of focus, and with a validator set only when the text
// is acceptable. That is why the address can count as confirmed here.
void ManageDialog::on_loginEmailLineEdit_editingFinished()
{
    emailConfirmed = true;
    loginButton->setEnabled(true);
}

void ManageDialog::on_loginEmailLineEdit_returnPressed()
{
    loginButton->click();
}

// Covers the stored address filled in at the start: it is already confirmed, so the first
// character of the password enables Login.
void ManageDialog::on_loginPasswordLineEdit_textChanged(const QString&)
{
    if (emailConfirmed && !loginButton->isEnabled())
        loginButton->setEnabled(true);
}

void ManageDialog::on_loginPasswordLineEdit_returnPressed()
{
    // click() does nothing on a disabled button, so Return starts no login while the button is
    // off.
    loginButton->click();
}

// The button is turned off for the length of the call so that a second login cannot start.
// registerLogin answers with an error text, empty on success. A failure turns the button on for
// another try, while a success leaves it off.
void ManageDialog::on_loginButton_clicked(bool)
{
    _setStatus(tr("Logging in"));
    loginButton->setEnabled(false);
    const QString error =
        accountManager->registerLogin(loginEmailLineEdit->text(), loginPasswordLineEdit->text());
    QString status;
    if (!error.isEmpty()) {
        loginButton->setEnabled(true);
        status = error;
    } else {
        status = tr("Logged in!");
        // The tabs and the account page are switched before refresh, which then fetches the lists
        // and asks for the balance of the new account.
        _initTabs();
        refresh();
        new PopupMessage(tr("Click here to start designing!"), DoneBalloonMs, doneButton, PopupMessage::Left,
                         nullptr);
    }
    _setStatus(status);
}

// Both ways to sign in are turned off while the browser is in use. This method does not turn them
// on again; for the Google button signOutClicked does so, for Login the handlers of the two
// fields.
void ManageDialog::googleSignInClicked()
{
    googleSignInButton->setEnabled(false);
    loginButton->setEnabled(false);
    _setStatus(tr("Waiting for Google in your browser\u2026"));
    accountManager->signInWithGoogle();
}

// Each timer event is taken for the hint delay started in firstLogin, and killing the timer makes
// it fire once. Another timer in this class would need a check of its id here. A new tour replaces
// an earlier one, whose destructor removes its balloon.
void ManageDialog::timerEvent(QTimerEvent* event)
{
    killTimer(event->timerId());
    m_hints = std::make_unique<FirstLoginAssistant>(loginEmailLineEdit, loginPasswordLineEdit, loginButton);
    m_hints->show(0);
}

void ManageDialog::_startScreenToggled(bool on)
{
    TykSettings settings;
    settings.setValue(QLatin1String(StartScreenKey), on);
    // Written out at once, then passed to the running main window if there is one, so that both
    // hold the same choice.
    settings.sync();
    if (mainForm)
        mainForm->startWizardHost().setShowOnStartup(on);
}

// Posts a balance request with this dialog as the receiver. Nothing is sent without an account
// service or when the address fails the credentials check, and the labels then stay as they are.
void ManageDialog::queryTokenBalance()
{
    if (!AccountService::instance())
        return;
    balanceUrl = QUrl(AiRelief::endpoint());
    // The request carries the account token.
    if (!AccountAddress::checkCredentials(balanceUrl, "ManageDialog"))
        return;
    VariantMap request{{QStringLiteral("op"), QStringLiteral("balance")}};
    AiRelief::addCommonKeys(request, false);
    NetworkManager::instance()->post(balanceUrl, request, BalanceTimeout, this, AiRelief::ResultCap);
}

// Takes the balance reply and handles a refused token by dropping it and asking again. The flag
// allows one such repeat until a balance reply clears it; a token refused twice in a row therefore
// cannot cause an endless exchange.
void ManageDialog::netFinished(QUrl, QMap<QString, QVariant> reply)
{
    if (AiRelief::refusedToken(reply) && !balanceRetried) {
        balanceRetried = true;
        accountManager->forgetAssistantToken();
        // Sent from the event loop: this runs inside the client's delivery.
        QTimer::singleShot(0, this, &ManageDialog::queryTokenBalance);
        return;
    }
    // Either mark is enough: the type "balance" or a "balance" entry. Other replies, including a
    // repeated refusal without either, change nothing on the page.
    if (reply.value(QStringLiteral("type")).toString() != QLatin1String("balance") &&
        !reply.contains(QStringLiteral("balance")))
        return;
    balanceRetried = false;
    updateTokenBalance(reply);
}

// A failed query leaves the last balance shown in place.
void ManageDialog::netError(QUrl, QString) {}

// Writes one reply to both credit labels and to the account line. Entries missing from the reply
// are each handled on their own, so a partial reply still updates the rest.
void ManageDialog::updateTokenBalance(const QMap<QString, QVariant>& reply)
{
    if (!aiCreditsLabel)
        return;
    const QString buy = reply.value(QStringLiteral("buy_url")).toString();
    // A reply without an address keeps the one learned earlier.
    if (!buy.isEmpty())
        buyCreditsUrl = buy;
    const QVariant balance = reply.value(QStringLiteral("balance"));
    const bool known = balance.isValid() && !balance.isNull();
    const QString credits = known ? AiRelief::formatCredits(balance.toDouble()) : QStringLiteral("\u2014");
    aiCreditsLabel->setText(tr("AI Credits: %1").arg(credits));
    if (m_accountCredits)
        m_accountCredits->setText(credits);
    aiCreditsLabel->show();
    buyCreditsButton->show();
    if (!aiAccountLabel)
        return;
    // Three cases follow: 1 or more is an account number, 0 means not signed in, and a missing
    // entry becomes -1 and hides the line. A value that is not a number also reads as 0.
    const int uid = reply.contains(QStringLiteral("uid")) ? reply.value(QStringLiteral("uid")).toInt() : -1;
    if (uid >= 1) {
        // The address comes from the login form and not from the reply, which supplies only the
        // number.
        const QString email = loginEmailLineEdit->text().trimmed();
        aiAccountLabel->setText(email.isEmpty() ? tr("AI account: #%1").arg(uid)
                                                : tr("AI account: %1 (#%2)").arg(email).arg(uid));
        aiAccountLabel->show();
    } else if (uid == 0) {
        aiAccountLabel->setText(tr("AI account: not signed in"));
        aiAccountLabel->show();
    } else {
        aiAccountLabel->hide();
    }
}

void ManageDialog::buyCreditsClicked()
{
    // A buy address from the service leads to a payment page: https only.
    const QUrl buy(buyCreditsUrl);
    if (!buyCreditsUrl.isEmpty() && buy.scheme() == QLatin1String("https"))
        WebLinks::open(buy);
    else
        WebLinks::open(QUrl(QLatin1String(WebLinks::storeSite) + QLatin1String(CreditPagePath)));
}
