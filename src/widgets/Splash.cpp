// The start-up window and its sign-in pages.
#include "widgets/Splash.h"

#include "core/TykSettings.h"
#include "widgets/AccountSignIn.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>

#include "ui_SplashWidget.h"

// The widgets library's pictures and forms live in a static library, whose
// resources must be registered by hand (outside any namespace).
static void initWidgetResources()
{
    Q_INIT_RESOURCE(widgets);
}

Splash* Splash::_pInstance = nullptr;

namespace {

const char* const MyAccountKey = "account/myAccountUrl";
const char* const LostPasswordKey = "account/lostPasswordUrl";

// Finds the box layout that holds a widget, searching nested layouts.
QBoxLayout* boxHolding(QLayout* layout, QWidget* widget, int* index)
{
    if (!layout)
        return nullptr;
    if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
        const int i = box->indexOf(widget);
        if (i >= 0) {
            *index = i;
            return box;
        }
    }
    for (int i = 0; i < layout->count(); ++i) {
        if (QBoxLayout* inner = boxHolding(layout->itemAt(i)->layout(), widget, index))
            return inner;
    }
    return nullptr;
}

} // namespace

QString Splash::emailPattern()
{
    // Any top-level domain of two or more letters (or an internationalised
    // one), or a bracketed address.
    return QStringLiteral(
        "^([a-zA-Z0-9_\\-\\.\\+]+)@((\\[[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.)|(([a-zA-Z0-9\\-]+\\.)+))"
        "([a-zA-Z]{2,63}|xn--[a-zA-Z0-9\\-]{1,59}|[0-9]{1,3})(\\]?)$");
}

QString Splash::accountPage(const char* key, const char* fallback)
{
    TykSettings settings;
    return settings.value(QLatin1String(key), QLatin1String(fallback)).toString();
}

QPoint Splash::centredPosition(const QRect& screen, const QSize& size)
{
    // On a very wide screen (two side by side reported as one) the window
    // goes to the middle of the left half.
    const int width = screen.width() * 3 > screen.height() * 8 ? screen.width() / 2 : screen.width();
    return {screen.x() + (width - size.width()) / 2, screen.y() + (screen.height() - size.height()) / 2};
}

Splash::Splash() : QWidget(nullptr, Qt::FramelessWindowHint)
{
    initWidgetResources();
    _pInstance = this;
    m_account = AccountSignIn::instance();
    setObjectName(QStringLiteral("Splash"));

    const QPixmap picture(QStringLiteral(":/Splash Picture"));
    auto* frame = new QFrame(this);
    frame->setAccessibleName(QStringLiteral("frame"));
    frame->setFixedSize(picture.isNull() ? QSize(640, 480) : picture.size());
    frame->setStyleSheet(
        QStringLiteral("QFrame[accessibleName=\"frame\"] { border-image: url(\":/Splash Picture\") "
                       "0 0 0 0 stretch stretch; }"));

    ClosePushButton = new QPushButton(frame);
    ClosePushButton->setObjectName(QStringLiteral("ClosePushButton"));
    ClosePushButton->setFixedSize(30, 30);
    ClosePushButton->setIcon(QIcon(QStringLiteral(":/Close Window Icon")));
    ClosePushButton->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; font-size: 24px; font-family: \"Helvetica\"; color: white }"));

    buildForm(frame);
    addPasswordToggle(LoginPasswordLineEdit);
    addPasswordToggle(NewPasswordLineEdit);
    const QRegularExpression email(emailPattern());
    _setRegex(LoginEmailLineEdit, email);
    _setRegex(NewEmailLineEdit, email);
    addGoogleButton();
    if (RecoverLabel) {
        const QString url =
            accountPage(LostPasswordKey, "https://www.hobbelstane.com/my-account/lost-password/")
                .toHtmlEscaped();
        RecoverLabel->setText(RecoverLabel->text().replace(QStringLiteral("href=\"recover\""),
                                                           QStringLiteral("href=\"%1\"").arg(url)));
    }

    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(ClosePushButton, 0, Qt::AlignTop | Qt::AlignRight);
    if (m_form)
        frameLayout->addWidget(m_form, 0, Qt::AlignBottom | Qt::AlignHCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    QMetaObject::connectSlotsByName(this);

    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(centredPosition(screen->geometry(), size()));
}

Splash::~Splash()
{
    if (_pInstance == this)
        _pInstance = nullptr;
}

void Splash::buildForm(QFrame* frame)
{
    m_form = new QWidget(frame);
    Ui::SplashWidget ui;
    ui.setupUi(m_form);
    LoginErrorLabel = ui.LoginErrorLabel;
    ErrorLabel = ui.ErrorLabel;
    CreateAccountLabel = ui.CreateAccountLabel;
    RecoverLabel = ui.RecoverLabel;
    LoadingLabel = ui.LoadingLabel;
    SplashStackedWidget = ui.SplashStackedWidget;
    LoginEmailLineEdit = ui.LoginEmailLineEdit;
    LoginPasswordLineEdit = ui.LoginPasswordLineEdit;
    NewEmailLineEdit = ui.NewEmailLineEdit;
    NewNameLineEdit = ui.NewNameLineEdit;
    NewPasswordLineEdit = ui.NewPasswordLineEdit;
    LoginPushButton = ui.LoginPushButton;
    CreateAccountPushButton = ui.CreateAccountPushButton;
    LoadingProgressBar = ui.LoadingProgressBar;
    if (LoadingProgressBar)
        LoadingProgressBar->setRange(0, 100);
}

void Splash::addPasswordToggle(QLineEdit* edit)
{
    if (!edit)
        return;
    edit->setEchoMode(QLineEdit::Password);
    QAction* toggle = edit->addAction(QIcon(QStringLiteral(":/Show Password")), QLineEdit::TrailingPosition);
    toggle->setCheckable(true);
    toggle->setToolTip(tr("Show password"));
    connect(toggle, &QAction::toggled, edit, [edit, toggle](bool shown) {
        edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        toggle->setToolTip(shown ? tr("Hide password") : tr("Show password"));
    });
}

void Splash::addGoogleButton()
{
    if (!LoginPushButton)
        return;
    QWidget* parent = LoginPushButton->parentWidget();
    GoogleLoginPushButton = new QPushButton(tr("Sign in with Google"), parent);
    GoogleLoginPushButton->setObjectName(QStringLiteral("GoogleLoginPushButton"));
    GoogleLoginPushButton->setCursor(Qt::PointingHandCursor);
    GoogleLoginPushButton->setMinimumHeight(LoginPushButton->sizeHint().height());
    GoogleLoginPushButton->setStyleSheet(QStringLiteral(
        "QPushButton{background:#ffffff;color:#444444;border:1px solid #cccccc;border-radius:3px;"
        "padding:6px;font-weight:bold;}QPushButton:hover{background:#f2f2f2;}"));
    int index = -1;
    if (QBoxLayout* box = boxHolding(parent ? parent->layout() : nullptr, LoginPushButton, &index)) {
        box->insertWidget(index + 1, GoogleLoginPushButton);
    } else if (auto* own = qobject_cast<QBoxLayout*>(parent ? parent->layout() : nullptr)) {
        own->addWidget(GoogleLoginPushButton);
    } else if (auto* named = m_form->findChild<QBoxLayout*>(QStringLiteral("verticalLayout_2"))) {
        named->addWidget(GoogleLoginPushButton);
    }
    connect(GoogleLoginPushButton, &QPushButton::clicked, this, [this] {
        showPage(LoadingPage);
        if (m_account)
            m_account->signInWithGoogle();
    });
}

void Splash::showPage(Page page)
{
    m_page = page;
    const auto setShown = [](QWidget* w, bool shown) {
        if (w)
            w->setVisible(shown);
    };
    const auto focus = [](QWidget* w) {
        if (w)
            w->setFocus();
    };
    switch (page) {
    case LoadingPage:
        if (SplashStackedWidget)
            SplashStackedWidget->setCurrentIndex(2);
        setShown(ErrorLabel, false);
        setShown(CreateAccountLabel, false);
        setShown(RecoverLabel, false);
        break;
    case LoginPage:
    case LoginErrorPage:
        if (SplashStackedWidget)
            SplashStackedWidget->setCurrentIndex(0);
        focus(LoginPushButton);
        setShown(ErrorLabel, false);
        setShown(CreateAccountLabel, true);
        setShown(RecoverLabel, true);
        setShown(LoginErrorLabel, page == LoginErrorPage);
        break;
    case CreateAccountPage:
    case CreateAccountErrorPage:
        if (SplashStackedWidget)
            SplashStackedWidget->setCurrentIndex(1);
        focus(CreateAccountPushButton);
        setShown(ErrorLabel, page == CreateAccountErrorPage);
        setShown(CreateAccountLabel, false);
        setShown(RecoverLabel, page == CreateAccountErrorPage);
        break;
    }
}

void Splash::show()
{
    showPage(!m_account || m_account->signInNeeded() ? LoginPage : LoadingPage);
    if (GoogleLoginPushButton)
        GoogleLoginPushButton->setVisible(m_account && m_account->googleSignInAvailable());
    QWidget::show();
}

bool Splash::waitForExit()
{
    const auto signedIn = [this] { return m_account && m_account->signedIn(); };
    // What earlier runs kept signs in once, before the wait; when it fails
    // the account sends this window to its login page.
    if (m_account && !signedIn() && !m_account->signInNeeded() && !m_triedStored) {
        m_triedStored = true;
        m_account->signInWithStored();
    }
    if (signedIn())
        return !m_closed;
    // The timer wakes the loop at least every 100 ms to look again.
    QTimer tick;
    tick.start(100);
    while (!m_closed && !signedIn())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return !m_closed;
}

void Splash::retryLogin()
{
    showPage(LoginPage);
}

void Splash::setProgress(const QString& text, int percent)
{
    if (LoadingLabel)
        LoadingLabel->setText(text);
    if (LoadingProgressBar)
        LoadingProgressBar->setValue(percent);
    QCoreApplication::processEvents();
}

void Splash::login()
{
    if (m_email.isEmpty()) {
        showPage(LoginErrorPage);
        return;
    }
    showPage(LoadingPage);
    const QString error =
        m_account ? m_account->registerLogin(m_email, m_password) : tr("No account service");
    // The typed password served this one sign-in.
    m_password.clear();
    if (LoginPasswordLineEdit)
        LoginPasswordLineEdit->clear();
    if (NewPasswordLineEdit)
        NewPasswordLineEdit->clear();
    if (!error.isEmpty())
        showPage(LoginErrorPage);
}

void Splash::on_ClosePushButton_clicked()
{
    m_closed = true;
}

void Splash::on_LoginEmailLineEdit_textChanged(const QString&)
{
    m_email.clear();
}

void Splash::on_LoginEmailLineEdit_editingFinished()
{
    m_email = LoginEmailLineEdit->text();
}

void Splash::on_LoginPasswordLineEdit_editingFinished()
{
    m_password = LoginPasswordLineEdit->text();
}

void Splash::on_LoginPushButton_clicked()
{
    login();
}

void Splash::on_NewEmailLineEdit_textChanged(const QString&)
{
    m_email.clear();
}

void Splash::on_NewEmailLineEdit_editingFinished()
{
    m_email = NewEmailLineEdit->text();
}

void Splash::on_NewNameLineEdit_textChanged(const QString&)
{
    m_name.clear();
}

void Splash::on_NewNameLineEdit_editingFinished()
{
    m_name = NewNameLineEdit->text();
}

void Splash::on_NewPasswordLineEdit_textChanged(const QString&)
{
    m_password.clear();
}

void Splash::on_NewPasswordLineEdit_editingFinished()
{
    m_password = NewPasswordLineEdit->text();
}

void Splash::on_CreateAccountPushButton_clicked()
{
    if (m_email.isEmpty() || m_name.isEmpty() || m_password.isEmpty() || !m_account)
        return;
    const QString error = m_account->createLogin(NewNameLineEdit->text(), NewEmailLineEdit->text(),
                                                 NewPasswordLineEdit->text());
    if (!error.isEmpty()) {
        showPage(CreateAccountErrorPage);
        return;
    }
    login();
}

void Splash::on_ErrorLabel_linkActivated(const QString&)
{
    showPage(LoginPage);
}

void Splash::on_CreateAccountLabel_linkActivated(const QString&)
{
    QDesktopServices::openUrl(QUrl(accountPage(MyAccountKey, "https://www.hobbelstane.com/my-account/")));
}
