// The start screen over the main window: new board, open board, resume the
// last board, tutorials, and the recovery of the backups of boards left open
// by a run that did not end normally.
#pragma once

#include <QIcon>
#include <QMap>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QPushButton;
class StartWizardHost;

class StartWizard : public QWidget {
    Q_OBJECT
public:
    // What the user answered to the backups question.
    enum BackupChoice {
        Recover = 0,   // the "Recover" button
        Delete = 1,    // the "Delete" button
        Dismissed = 2, // the question was closed without an answer
    };

    // The report's parts are capped: the log keeps its newest part, a backup
    // larger than the limit is left out.
    static constexpr qint64 maxLogBytes = 4 * 1024 * 1024;
    static constexpr qint64 maxBackupBytes = 16 * 1024 * 1024;

    StartWizard(StartWizardHost* host, QWidget* parent, const char* name, Qt::WindowFlags flags);

    virtual void show();

    static QString backupFolder();
    static QString oldLogPath();
    // The files of the backups folder, in directory order.
    static QStringList backupFiles(const QString& folder);
    // The crash-log report: "email", "log" and, when one backup stands out,
    // "file" in Base64.
    static QMap<QString, QVariant> buildReport(const QString& folder, const QString& logPath,
                                               const QString& email);
    static QString reportAddress();
    static const char* const reportSiteKey;

    // Reopens or deletes the backups as chosen: only backups that reopened
    // are deleted after a recovery, every one after "Delete", none when the
    // question was dismissed. Returns the files left in the folder.
    static QStringList handleBackups(StartWizardHost* host, const QString& folder, BackupChoice choice);

    // Runs the backups question; `send` tells whether the crash logs go out.
    BackupChoice askBackups(bool& send);

    QButtonGroup* buttons() const { return m_group; }
    QCheckBox* checkBox() const { return m_check; }
    // The size of the background picture.
    QSize pictureSize() const { return QSize(m_pictureWidth, m_pictureHeight); }

public slots:
    void action(int id);
    void showOnStartup_toggled(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void checkBackups();
    void sendReport(const QString& folder);

    int m_pictureWidth;
    int m_pictureHeight;
    QString m_unused;
    QButtonGroup* m_group;
    QCheckBox* m_check;
    QIcon m_normal[4];
    QIcon m_hover[4];
    StartWizardHost* m_host;
    int m_timer = 0;
};
