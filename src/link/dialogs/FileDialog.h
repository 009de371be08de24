// The memory-card dialog: lists the card devices (the older line's card
// writer and mounted card volumes), shows the chosen card's programs, scans
// and folders with their information, and by its mode writes a freshly
// compiled project to the card, picks a probe scan to load, or browses. It
// also shows, checks and installs the machine firmware on the card and
// formats and ejects cards.
#pragma once

#include "bits/QualityEnum.h"
#include "link/DirEntry.h"
#include "link/CardFileSources.h"

#include <QByteArray>
#include <QDialog>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class DropButton;
class FlashUtil;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TransferProgressDialog;

class FileDialog : public QDialog {
    Q_OBJECT

public:
    enum Mode { WriteProject = 0, Browse = 1, LoadScan = 2 };
    enum TimerMode { FirstTick = 0, Poll = 1, Stopped = 2 };

    static const QString PROJECT_EXTENSION;          // ".tvp"
    static const QString PROJECT_EXTENSION_TARVISH2; // ".tbp"
    static const QString SCAN_EXTENSION;             // ".tvs"
    static constexpr std::array<int, 2> _timesMs = {100, 1000};
    // Quality names by slot (Draft 0 to Optimal 3).
    static const QMap<unsigned char, QString>& _qualityList;

    // The stand-alone dialog. Whoever writes with it connects myCompile
    // directly: the program is patched in place before the dialog goes on.
    FileDialog(QWidget* parent, const char* title, bool modal);
    // The page embedded in the account dialog.
    explicit FileDialog(QWidget* parent);
    ~FileDialog() override;

    void setMode(Mode mode);
    Mode currentMode() const { return mode; }
    QWidget* w() const { return form; }
    QString file() const { return projectName; }
    int quality() const;

    // `times` points to four lists of carve times in seconds.
    void setQuality(QList<int>* times);
    // Mode 0: the project's name, its compiled programs (at least one) and
    // the compile version (3 the older line, 4 and 5 the newer line).
    void setFile(QString name, QList<QByteArray>& programs, int version);

    // The size text of a byte count: "" for 0, else whole kilobytes rounded up.
    static QString toK(int bytes);
    // Whether a typed file name may be joined to the card folder.
    static bool nameIsSafe(const QString& name);

    // Directory listings and firmware versions of the devices, kept across
    // dialogs; tests clear them.
    static void clearProcessState();

    // One tick of the polling timer by its current mode (the timer calls
    // it; tests drive it directly).
    void tick();
    TimerMode currentTimerMode() const { return timerMode; }

    // Picking a device (connected to the combo's text change).
    void on_deviceComboBox_currentIndexChanged(const QString& text);

signals:
    void myCompile(unsigned int version, QByteArray& program, const QString& name, QList<int> times,
                   QualityEnum quality, QString& error);

public slots:
    void on_fileTreeWidget_currentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void on_nameLineEdit_textEdited(const QString& text);
    void on_nameLineEdit_editingFinished();
    void on_deletePushButton_clicked(bool checked = false);
    void on_qualityComboBox_currentIndexChanged(int index);
    void on_acceptPushButton_clicked(bool checked = false);
    void on_cancelPushButton_clicked(bool checked = false);
    void on_fwUpdateButton_clicked(bool checked = false);
    void on_fwUpdateButton_dropClickedFiles(const QList<QString>& files);
    void on_formatPushButton_clicked(bool checked = false);
    void on_ejectPushButton_clicked(bool checked = false);
    void on_autoEjectCheckBox_stateChanged(int state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void _buildForm();
    void _startTimer(TimerMode mode);
    void _stopTimer();
    void _poll();
    void _updateDevices(const QStringList& devices);
    void _loadDevice(const QString& device);
    void _enableButtons(bool on);
    void _showMsg(const QString& text);
    void _removeMsg();
    bool _isWriter(const QString& device) const;
    QString _currentDevice() const;

    void dir(const QString& device, const QString& path);
    void _populateFileDialog(const QString& device);
    QString _readProjectInfo(const QString& path);
    QString _readScanInfo(const QString& path);

    void _checkFreeSpace();
    void _writeProject(const QString& device);

    bool _checkFirmwareVersions(const QString& device, bool verify);
    void _setFirmwareVersions(const QString& device);
    void _ensureFirmware(const QString& device);
    void _validateFirmware(const QString& device);
    FirmwareStore::Kind _firmwareKind(const QString& device) const;
    static QString _makeFWString(const QString& text, const QString& prefix, int major, int minor, int build);

    Mode mode = Browse;
    int compileVersion = 0;
    QString projectName;
    qint32 projectSize = 0;
    qint32 freeSpace = 0;
    QList<int> qualityTimes[4];
    QList<QByteArray> programs;
    QString cardPath;
    int timerId = 0;
    TimerMode timerMode = Stopped;
    bool firmwareChecked = false;
    QLabel* messageLabel = nullptr;
    QIcon projectIcon;
    QIcon folderIcon;
    QIcon scanIcon;
    std::unique_ptr<FlashUtil> flash;
    // The card writer's "Working..." display while this dialog is open, when
    // no other display was installed before it.
    std::unique_ptr<TransferProgressDialog> transferDisplay;

    QWidget* form = nullptr;
    QComboBox* deviceComboBox = nullptr;
    QPushButton* formatPushButton = nullptr;
    QLabel* drivePathLabel = nullptr;
    QLabel* projectSizeLabel = nullptr;
    QLabel* freeSpaceLabel = nullptr;
    QLabel* fwInstalledLabel = nullptr;
    DropButton* fwUpdateButton = nullptr;
    QTreeWidget* fileTreeWidget = nullptr;
    QTextEdit* infoTextEdit = nullptr;
    QLabel* nameLabel = nullptr;
    QLineEdit* nameLineEdit = nullptr;
    QLabel* qualityLabel = nullptr;
    QComboBox* qualityComboBox = nullptr;
    QPushButton* deletePushButton = nullptr;
    QCheckBox* autoEjectCheckBox = nullptr;
    QPushButton* ejectPushButton = nullptr;
    QPushButton* cancelPushButton = nullptr;
    QPushButton* acceptPushButton = nullptr;

    static QMap<QString, QList<DirEntry>> dirCache;
    static QMap<QString, std::array<int, 4>> firmwareVersions;
    static QPoint savedPosition;
    static bool hasSavedPosition;
};
