// The account dialog: a column of tab buttons beside the pages of the
// account (sign-in and new-customer forms), the purchases (with the AI
// credits), the downloads, the machine's memory card, the about page and the
// updates; opened from File > "Manage ..." and when the user signs in again.
#pragma once

#include "ui_ManageDialog.h"
#include "web/NetworkManager.h"
#include "web/dialogs/DownloadProgress.h"
#include "widgets/TYKValidatorHelper.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class AccountManager;
class DownloadManager;
class FileDialog;
class FirstLoginAssistant;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class QPoint;
class QTableWidgetItem;
class QTreeWidget;
class QTreeWidgetItem;

class ManageDialog : public QDialog,
                     public Ui_ManageDialog,
                     public TYKValidatorHelper,
                     public DownloadProgress,
                     public NetworkResponse {
    Q_OBJECT
public:
    enum StartPage { DefaultPage = 0, LoginPage = 1, RegisterPage = 2, PurchasesPage = 3, AboutPage = 4 };
    enum PageIndex {
        AccountIndex = 0,
        PurchasesIndex = 1,
        DownloadsIndex = 2,
        StorageIndex = 3,
        AboutIndex = 4,
        UpdatesIndex = 5
    };
    static constexpr int BalanceTimeout = 30;
    // The first-login hints begin this long after the dialog opens.
    static constexpr int HintDelayMs = 500;
    static constexpr int DoneBalloonMs = 5000;
    // The store site's pages (below its address).
    static const char* const LostPasswordPath; // "/my-account/lost-password/"

    ManageDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = true,
                 Qt::WindowFlags flags = Qt::WindowFlags());
    ~ManageDialog() override;

    void setStartPage(StartPage page);
    int exec() override;
    bool firstLogin();
    void refresh();
    void _initTabs();
    void _setupValidators();
    void queryTokenBalance();
    void updateTokenBalance(const QMap<QString, QVariant>& reply);

    // NetworkResponse: the balance replies.
    void netFinished(QUrl url, QMap<QString, QVariant> reply) override;
    void netProgress(QUrl, qint64, qint64) override {}
    void netError(QUrl url, QString text) override;
    // ---- The download queue (one download at a time, the head runs) ----
    // The state widget in column 0 of a purchase or update row.
    enum InstallBtnEnum { BtnDownload = 0, BtnInstall = 1, BtnInstalled = 2, BtnDownloading = 3, BtnOpen = 4 };
    static QWidget* _setInstallButton(int state);
    // The local media catalogue, asked by checksum (lower case): whether the
    // item is on this computer and, if so, its kind ("Project", "Pattern",
    // ...) and its local name (a project's file name). Installed at start-up
    // over the catalogue; none installed means there is no catalogue, and
    // the purchase tables keep empty rows.
    using CatalogueLookup = std::function<bool(const QString& checksum, QString* kind, QString* name)>;
    static void setCatalogueLookup(CatalogueLookup lookup) { s_catalogue = std::move(lookup); }
    // Rebuilds a purchase table from entries "Title (id:checksum)".
    void fillContentTable(QTableWidget* table, const QStringList& entries);
    // The download kind of a row (6: none).
    int _toDlType(QTableWidget* table, int row) const;
    // The row's kind; `name` gets the name the download manager fetches it
    // under, left as it was when the row's text gives none.
    int _buildDownloadID(QTableWidgetItem* entry, QString& name) const;
    void _startPatternDownload(QTableWidget* table, int row);
    void _startQueuedDownload();
    void _stopDownload(QTableWidget* table, int row);
    void _purgeDownloadsForTable(QTableWidget* table);
    // Whether a downloaded file name is the current version of its kind.
    bool _isDefault(const QString& name) const;
    // The downloads tree: the six kinds, all firmware files, two of the others.
    void updateDownloadView(QTreeWidget* tree);
    void _initUpdatePage();
    // The downloads tree's menu for a file item, filled and not shown; null
    // over a kind or empty space.
    QMenu* _fillDownloadMenu(QTreeWidgetItem* item);
    void _startFileDownload(QTableWidget* table, int row);
    void _startFileInstall(QTableWidget* table, int row);
    void _startFileOpen(QTableWidget* table, int row);
    // The version parts of the stored default firmware of each line, read
    // when the dialog opens and after "Set as Default": firmware stored in
    // any other way meanwhile does not change what `_isDefault` reports.
    QStringList defaultFirmwareOlder;
    QStringList defaultFirmwareNewer;
    const QList<QTableWidgetItem*>& queue() const { return downloadQueue; }
    // The name of the download that runs, empty when none does.
    QString runningDownload() const { return m_running ? m_runningName : QString(); }

    // DownloadProgress: the running download of the queue's head.
    void progress(int done, int total) override;
    void complete(DownloadManager::DLTypeEnum kind, QString name, QString file) override;

    // What the tests look at.
    QPushButton* googleButton() const { return googleSignInButton; }
    QCheckBox* startScreenBox() const { return showStartScreenCheckBox; }
    QLabel* creditsLabel() const { return aiCreditsLabel; }
    QLabel* accountLabel() const { return aiAccountLabel; }
    QPushButton* buyButton() const { return buyCreditsButton; }
    // The account page while signed in: the account and a Sign Out.
    QWidget* signedInPage() const { return m_signedInPage; }
    QLabel* accountNameLabel() const { return m_accountName; }
    QLabel* accountEmailLabel() const { return m_accountEmail; }
    QLabel* accountCreditsLabel() const { return m_accountCredits; }
    QPushButton* signOutButton() const { return m_signOutButton; }
    QWidget* storageBrowser() const;
    QAction* showPasswordAction(QLineEdit* field) const;
    FirstLoginAssistant* hints() const { return m_hints.get(); }
    bool confirmed() const { return emailConfirmed; }

public slots:
    void on_tabButtonGroup_idClicked(int id);
    void showUpdateTab();
    void showNews();
    void on_doneButton_clicked(bool checked = false);
    void on_readOldLogButton_clicked(bool checked = false);
    void on_readLogButton_clicked(bool checked = false);
    void on_registerButton_clicked(bool checked = false);
    void on_loginEmailLineEdit_textChanged(const QString& text);
    void on_loginEmailLineEdit_editingFinished();
    void on_loginEmailLineEdit_returnPressed();
    void on_loginPasswordLineEdit_textChanged(const QString& text);
    void on_loginPasswordLineEdit_returnPressed();
    void on_loginButton_clicked(bool checked = false);
    void googleSignInClicked();
    void signOutClicked();
    void buyCreditsClicked();
    void xList_cellClicked(int row, int column);
    void xList_sectionClicked(int section);
    void on_updatePushButton_clicked(bool checked = false);
    void on_updatesTable_cellClicked(int row, int column);
    void on_channelLineEdit_editingFinished();
    void on_channelLineEdit_returnPressed();
    void downloadContextMenu(const QPoint& pos);
    void readMenuClicked();
    void openMenuClicked();
    void installMenuClicked();
    void deleteMenuClicked();
    void defaultMenuClicked();
    void exploreMenuClicked();
    void openProject();
    void exploreProject();
    void restoreProject();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void _setVersion();
    // The account page's inner stack: the signed-in account, else the
    // sign-in form (the new-customer form stays while it is shown).
    void _showAccountPage();
    void _makeSignedInPage();
    // Reads both lines' default firmware from the stored images.
    void _readDefaultFirmware();
    void _addShowPassword(QLineEdit* field);
    void _setStatus(const QString& text);
    void _startScreenToggled(bool on);
    QString _logPath(const char* name) const;
    // Column 0's first child: its label text, or "" for a progress bar.
    static QString _stateOf(QTableWidget* table, int row, bool* progressBar = nullptr);
    void _setState(QTableWidget* table, int row, int state);
    // After a failed or nameless download: the row offers its first step again.
    void _failed(QTableWidgetItem* entry, int kind);
    // The projects-table row's project folder name (the catalogue's local
    // name up to its first point), from the triggering action's row.
    QString _projectBase() const;

    AccountManager* accountManager = nullptr;
    DownloadManager* downloadManager = nullptr;
    FileDialog* cardBrowser = nullptr;
    QList<QTableWidgetItem*> downloadQueue;
    // The download that was started last and has not completed: kept apart
    // from the queue, whose head a table rebuild may drop while it runs.
    bool m_running = false;
    int m_runningKind = 6;
    QString m_runningName;
    static inline CatalogueLookup s_catalogue;
    // The older machine line's firmware list, kept from its check.
    QStringList m_olderFirmware;
    bool emailConfirmed = false;
    QMenu* projectMenu = nullptr;
    QMenu* downloadMenu = nullptr;
    QPushButton* googleSignInButton = nullptr;
    QCheckBox* showStartScreenCheckBox = nullptr;
    QLabel* aboutCreditsLabel = nullptr;
    QLabel* aiCreditsLabel = nullptr;
    QLabel* aiAccountLabel = nullptr;
    QPushButton* buyCreditsButton = nullptr;
    QWidget* m_signedInPage = nullptr;
    QLabel* m_accountName = nullptr;
    QLabel* m_accountEmail = nullptr;
    QLabel* m_accountCredits = nullptr;
    QPushButton* m_signOutButton = nullptr;
    QString buyCreditsUrl;
    QUrl balanceUrl;
    bool balanceRetried = false;
    std::unique_ptr<FirstLoginAssistant> m_hints;
};
