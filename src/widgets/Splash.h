// The frameless start-up window: the splash picture with progress while the
// program starts, and the account sign-in (login, create account, loading).
#pragma once

#include "widgets/TYKValidatorHelper.h"

#include <QWidget>

class AccountSignIn;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

class Splash : public QWidget, public TYKValidatorHelper {
    Q_OBJECT
public:
    enum Page { LoadingPage, LoginPage, LoginErrorPage, CreateAccountPage, CreateAccountErrorPage };

    Splash();
    ~Splash() override;

    // The login page when a sign-in is needed, else the loading page.
    void show();
    // Waits until the user is signed in or closes the window; true only when
    // the window was not closed.
    bool waitForExit();
    void retryLogin();
    void showPage(Page page);
    Page page() const { return m_page; }
    bool closed() const { return m_closed; }

    // Where the window goes on a screen: centred, or centred in the left half
    // of a very wide screen.
    static QPoint centredPosition(const QRect& screen, const QSize& size);

    // The e-mail check of both e-mail fields.
    static QString emailPattern();

    // The one start-up window, or null.
    static Splash* _pInstance;

    QLabel* LoginErrorLabel = nullptr;
    QLabel* ErrorLabel = nullptr;
    QLabel* CreateAccountLabel = nullptr;
    QLabel* RecoverLabel = nullptr;
    QLabel* LoadingLabel = nullptr;
    QStackedWidget* SplashStackedWidget = nullptr;
    QLineEdit* LoginEmailLineEdit = nullptr;
    QLineEdit* LoginPasswordLineEdit = nullptr;
    QLineEdit* NewEmailLineEdit = nullptr;
    QLineEdit* NewNameLineEdit = nullptr;
    QLineEdit* NewPasswordLineEdit = nullptr;
    QPushButton* LoginPushButton = nullptr;
    QPushButton* CreateAccountPushButton = nullptr;
    QPushButton* GoogleLoginPushButton = nullptr;
    QPushButton* ClosePushButton = nullptr;
    QProgressBar* LoadingProgressBar = nullptr;

public slots:
    void setProgress(const QString& text, int percent);

private slots:
    void on_ClosePushButton_clicked();
    void on_LoginEmailLineEdit_textChanged(const QString& text);
    void on_LoginEmailLineEdit_editingFinished();
    void on_LoginPasswordLineEdit_editingFinished();
    void on_LoginPushButton_clicked();
    void on_NewEmailLineEdit_textChanged(const QString& text);
    void on_NewEmailLineEdit_editingFinished();
    void on_NewNameLineEdit_textChanged(const QString& text);
    void on_NewNameLineEdit_editingFinished();
    void on_NewPasswordLineEdit_textChanged(const QString& text);
    void on_NewPasswordLineEdit_editingFinished();
    void on_CreateAccountPushButton_clicked();
    void on_ErrorLabel_linkActivated(const QString& link);
    void on_CreateAccountLabel_linkActivated(const QString& link);

private:
    void buildForm(QFrame* frame);
    void addPasswordToggle(QLineEdit* edit);
    void addGoogleButton();
    void login();
    static QString accountPage(const char* key, const char* fallback);

    AccountSignIn* m_account = nullptr;
    QWidget* m_form = nullptr;
    bool m_closed = false;
    bool m_triedStored = false;
    QString m_email;
    QString m_name;
    QString m_password;
    Page m_page = LoadingPage;
};
