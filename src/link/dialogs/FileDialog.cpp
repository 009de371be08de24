/*
 * Shows the memory cards and card writers that are plugged in, lists the projects and scans on the
 * chosen one, and lets the user pick a scan or write a project. A timer polls for devices and
 * keeps the combo box in step; a change of its text loads the device into static directory and
 * firmware caches, from which the tree and labels are filled. For writing, setFile() and
 * setQuality() supply programs and times; accepting then checks name and firmware, has the
 * receivers of myCompile build the program, and writes it.
 */
#include "link/dialogs/FileDialog.h"

#include "core/MachineTargets.h"
#include "core/TykSettings.h"
#include "core/dialogs/TykMessageBox.h"
#include "link/FlashUtil.h"
#include "link/HidUtil.h"
#include "link/dialogs/CentreOnParentScreen.h"
#include "link/dialogs/FormPage.h"
#include "link/dialogs/QualityNames.h"
#include "link/dialogs/TransferProgressDialog.h"
#include "platform/cardwriter/CardWriterTransport.h"
#include "widgets/DropButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextEdit>
#include <QTimerEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

#include "ui_FileWidget.h"

namespace {

// Catalogue messages of the card dialog.
constexpr MessageID kProjectBlank = 52;
constexpr MessageID kFormatProceed = 64;
constexpr MessageID kFormatUsbDrive = 65;
constexpr MessageID kFormatFailed = 66;
constexpr MessageID kFileError = 67;
constexpr MessageID kOverwrite = 71;
constexpr MessageID kWriteError = 86;

// Text of row 0, which stays in the combo box as the no-device choice. The device slot recognises
// it by comparing the text, so the row must be inserted with this same string.
const QString kSelectDevice = QStringLiteral("--- Select a device ---");

// The base name of a path: without its folder and from its first dot on.
QString baseName(const QString& path)
{
    // Without a slash lastIndexOf gives -1 and the whole string is taken. "/card/Rose.v2.tvp"
    // gives "Rose", and a name that begins with a dot gives an empty string.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

} // namespace

const QString FileDialog::PROJECT_EXTENSION = QStringLiteral(".tvp");
const QString FileDialog::PROJECT_EXTENSION_TARVISH2 = QStringLiteral(".tbp");
const QString FileDialog::SCAN_EXTENSION = QStringLiteral(".tvs");
const QMap<unsigned char, QString>& FileDialog::_qualityList = cardQualityNames();
// The caches and the saved position are static, so they outlast one dialog and are shared with the
// next; clearProcessState() empties them.
QMap<QString, QList<DirEntry>> FileDialog::dirCache;
QMap<QString, std::array<int, 4>> FileDialog::firmwareVersions;
QPoint FileDialog::savedPosition;
bool FileDialog::hasSavedPosition = false;

FileDialog::FileDialog(QWidget* parent, const char* title, bool modal)
    : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8(title ? title : ""));
    setModal(modal);
    _buildForm();
    if (ejectPushButton)
        ejectPushButton->hide();
    if (autoEjectCheckBox) {
        autoEjectCheckBox->hide();
        // Without the blocker, putting the stored setting into the box could run the stateChanged
        // slot and write the setting straight back.
        const QSignalBlocker block(autoEjectCheckBox);
        autoEjectCheckBox->setChecked(TykSettings::autoEject());
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (form) {
        layout->addWidget(form);
        centreOnParentScreen(this, form->size());
    }
    if (hasSavedPosition) {
        // The remembered position is used only if the window would touch at least one screen's
        // available area; after a monitor is unplugged it could otherwise open out of sight. An
        // unusable position is forgotten and the centred place stands.
        const QRect wanted(savedPosition, size());
        bool onScreen = false;
        for (QScreen* screen : QGuiApplication::screens())
            onScreen = onScreen || screen->availableGeometry().intersects(wanted);
        if (onScreen)
            move(savedPosition);
        else
            hasSavedPosition = false;
    }
    flash = std::make_unique<FlashUtil>();
}

// Builds the browsing form: the widgets for writing are hidden, and the name field only mirrors
// the selected entry. Unlike the other constructor it does not restore a saved position.
FileDialog::FileDialog(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    _buildForm();
    for (QWidget* hidden : std::initializer_list<QWidget*>{autoEjectCheckBox, cancelPushButton, acceptPushButton,
                                                           qualityLabel, qualityComboBox}) {
        if (hidden)
            hidden->hide();
    }
    if (nameLineEdit)
        nameLineEdit->setReadOnly(true);
    flash = std::make_unique<FlashUtil>();
    setMode(Browse);
}

FileDialog::~FileDialog()
{
    // The shared progress display must be unhooked here while it still exists, because
    // transferDisplay is destroyed right after and the global pointer would dangle. A display
    // installed by someone else is left alone.
    _stopTimer();
    if (transferDisplay && TransferProgress::instance() == transferDisplay.get())
        TransferProgress::setInstance(nullptr);
}

void FileDialog::_buildForm()
{
    // Card-writer reads and writes show their progress, and Abort stops a
    // write between packets.
    if (!TransferProgress::instance()) {
        // Only a dialog that finds no display installs its own, so a second dialog open at the
        // same time shares the first one's.
        transferDisplay = std::make_unique<TransferProgressDialog>();
        TransferProgress::setInstance(transferDisplay.get());
    }
    mode = Browse;
    projectSize = 0;
    form = newForm(this);
    Ui::FileWidget ui;
    ui.setupUi(form);
    // The form is watched as well as the dialog, so hiding either one stops the polling.
    form->installEventFilter(this);
    deviceComboBox = ui.deviceComboBox;
    formatPushButton = ui.formatPushButton;
    drivePathLabel = ui.drivePathLabel;
    projectSizeLabel = ui.projectSizeLabel;
    freeSpaceLabel = ui.freeSpaceLabel;
    fwInstalledLabel = ui.fwInstalledLabel;
    fwUpdateButton = ui.fwUpdateButton;
    fileTreeWidget = ui.fileTreeWidget;
    infoTextEdit = ui.infoTextEdit;
    nameLabel = ui.nameLabel;
    nameLineEdit = ui.nameLineEdit;
    qualityLabel = ui.qualityLabel;
    qualityComboBox = ui.qualityComboBox;
    deletePushButton = ui.deletePushButton;
    autoEjectCheckBox = ui.autoEjectCheckBox;
    ejectPushButton = ui.ejectPushButton;
    cancelPushButton = ui.cancelPushButton;
    acceptPushButton = ui.acceptPushButton;
    // Binds the on_ slots by object and signal name, so it has to run after setupUi has created
    // and named the widgets.
    QMetaObject::connectSlotsByName(this);
    if (deviceComboBox) {
        {
            // The first item inserted becomes current at once; the blocker keeps that from
            // reaching a slot while the form is still being set up.
            const QSignalBlocker block(deviceComboBox);
            deviceComboBox->insertItem(0, kSelectDevice);
        }
        // The slot is named after an index signal but needs the item's text, so it is connected by
        // hand to the signal that carries the text.
        connect(deviceComboBox, &QComboBox::currentTextChanged, this,
                &FileDialog::on_deviceComboBox_currentIndexChanged);
    }
    if (fwUpdateButton)
        fwUpdateButton->setAcceptedExts({QStringLiteral("mwm")});
    if (acceptPushButton && formatPushButton)
        QWidget::setTabOrder(acceptPushButton, formatPushButton);
    // Nothing can be written, deleted, ejected or formatted until a device is loaded;
    // _enableButtons() turns these on.
    for (QWidget* button : std::initializer_list<QWidget*>{acceptPushButton, formatPushButton, deletePushButton,
                                                           ejectPushButton, fwUpdateButton}) {
        if (button)
            button->setEnabled(false);
    }
}

// Browse and LoadScan receive no version from setFile(), so they set 4 here, which steers the
// device search in _poll() and the choice of firmware file in _checkFirmwareVersions(). The
// changes to the widgets below concern LoadScan alone, and a later call with another mode does not
// undo them.
void FileDialog::setMode(Mode m)
{
    mode = m;
    if (m == Browse || m == LoadScan)
        compileVersion = 4;
    if (m != LoadScan)
        return;
    for (QWidget* hidden : std::initializer_list<QWidget*>{autoEjectCheckBox, qualityLabel, qualityComboBox}) {
        if (hidden)
            hidden->hide();
    }
    if (nameLineEdit)
        nameLineEdit->setReadOnly(true);
    if (nameLabel)
        nameLabel->setText(tr("Scan Name"));
}

int FileDialog::quality() const
{
    // The combo box also gives -1 when nothing is selected; _writeProject() then takes the first
    // program and the times of slot 0.
    return qualityComboBox ? qualityComboBox->currentIndex() : -1;
}

void FileDialog::clearProcessState()
{
    dirCache.clear();
    firmwareVersions.clear();
    hasSavedPosition = false;
}

QString FileDialog::toK(int bytes)
{
    if (bytes == 0)
        return QString();
    // Rounds up to whole KB, so 1 byte gives 1 KB and 1025 bytes give 2 KB. Widening to 64 bits
    // first keeps the added 1023 from overflowing near the int limit.
    return QStringLiteral("%1 KB").arg((qint64(bytes) + 1023) / 1024);
}

// Tells whether a typed name can be joined to the card folder as one plain file name. Two dots in
// a row are refused anywhere, so "a..b" fails while "Rose.v2" passes. Characters below 0x20, 0x7F
// and the listed separators and wildcards fail too.
bool FileDialog::nameIsSafe(const QString& name)
{
    if (name.isEmpty() || name.contains(QStringLiteral("..")))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("/\\<>:\"|?*").contains(c))
            return false;
    }
    return true;
}

// --- Timer and devices --------------------------------------------------

bool FileDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == form) {
        // Showing the window can reach both this filter and showEvent(); the test for timerId 0
        // lets only the first of them start the timer.
        if (event->type() == QEvent::Show && timerId == 0)
            _startTimer(FirstTick);
        else if (event->type() == QEvent::Hide)
            _stopTimer();
    }
    return QDialog::eventFilter(watched, event);
}

void FileDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (timerId == 0)
        _startTimer(FirstTick);
}

void FileDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    _stopTimer();
}

void FileDialog::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    // Moves made while the window is hidden, such as the placing in the constructor, are not the
    // user's choice and are not remembered.
    if (isVisible()) {
        savedPosition = pos();
        hasSavedPosition = true;
    }
}

// Replaces the running timer, so at most one is alive and timerId 0 means none. The mode also
// picks the interval from _timesMs, and Stopped leaves the timer off.
void FileDialog::_startTimer(TimerMode m)
{
    if (timerId)
        killTimer(timerId);
    timerId = 0;
    timerMode = m;
    if (m != Stopped)
        timerId = startTimer(_timesMs[size_t(m)]);
}

void FileDialog::_stopTimer()
{
    _startTimer(Stopped);
}

void FileDialog::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timerId) {
        QDialog::timerEvent(event);
        return;
    }
    tick();
}

void FileDialog::tick()
{
    switch (timerMode) {
    // The first tick only loads the icons and switches to the Poll interval; the device search
    // begins with the tick after it.
    case FirstTick:
        projectIcon = QIcon(QStringLiteral(":/MPC-SML"));
        folderIcon = QIcon(QStringLiteral(":/Extract Patterns"));
        scanIcon = QIcon(QStringLiteral(":/HBS-SML"));
        _startTimer(Poll);
        break;
    case Poll:
        _poll();
        break;
    case Stopped:
        break;
    }
}

bool FileDialog::_isWriter(const QString& device) const
{
    return device.compare(FlashUtil::getFlashDevice(), Qt::CaseInsensitive) == 0;
}

QString FileDialog::_currentDevice() const
{
    return deviceComboBox ? deviceComboBox->currentText() : QString();
}

void FileDialog::_poll()
{
    if (!deviceComboBox)
        return;
    QStringList devices = flash->findDevices(compileVersion >= 4);
    // Projects of version 4 and up cannot go to the card writer, so it is dropped from the list
    // while one is being written; _writeProject() refuses it as well.
    if (mode == WriteProject && compileVersion >= 4)
        devices.removeAll(FlashUtil::getFlashDevice());
    _updateDevices(devices);
    // A device is preselected only while row 0 is current and a program waits to be written, so a
    // device the user picked is not overridden.
    if (deviceComboBox->currentIndex() != 0 || mode != WriteProject || programs.isEmpty())
        return;
    // findText gives -1 when no writer is listed, which becomes 0, the prompt row.
    const int writer = std::max(0, deviceComboBox->findText(FlashUtil::getFlashDevice(),
                                                            Qt::MatchExactly | Qt::MatchCaseSensitive));
    // Version 3 goes to the writer, or stays on the prompt without one. Other versions take the
    // first row that is not the writer: row 2 when the writer holds row 1 and a further row
    // exists, row 1 when the writer is elsewhere or absent.
    if (compileVersion == 3) {
        deviceComboBox->setCurrentIndex(writer);
    } else if (deviceComboBox->count() >= 2) {
        if (writer == 1) {
            if (deviceComboBox->count() > 2)
                deviceComboBox->setCurrentIndex(2);
        } else {
            deviceComboBox->setCurrentIndex(1);
        }
    }
}

void FileDialog::_updateDevices(const QStringList& devices)
{
    QStringList left = devices;
    left.sort(Qt::CaseSensitive);
    // Rows are removed from the end so that the indexes still to visit stay valid, and the prompt
    // in row 0 is not touched. A device that is still valid is struck from the list, so what
    // remains is new and is handled below.
    for (int i = deviceComboBox->count() - 1; i >= 1; --i) {
        const QString text = deviceComboBox->itemText(i);
        if (left.contains(text) && flash->driveValid(text, false)) {
            left.removeAll(text);
        } else {
            dirCache.remove(text);
            deviceComboBox->removeItem(i);
        }
    }
    for (const QString& device : left) {
        QString name = QStringLiteral("no verify");
        QString path;
        if (flash->getMountInfo(device, name, path))
            deviceComboBox->addItem(name);
    }
}

// Runs when the combo box text changes, and is called directly after a format. It clears what
// belonged to the former device, loads the new one and then fills the tree, firmware and space
// displays. _loadDevice() has to come before these because it sets cardPath and both caches they
// read.
void FileDialog::on_deviceComboBox_currentIndexChanged(const QString& text)
{
    if (fileTreeWidget)
        fileTreeWidget->clear();
    for (QLabel* label : {drivePathLabel, fwInstalledLabel, freeSpaceLabel}) {
        if (label)
            label->clear();
    }
    if (fwUpdateButton)
        fwUpdateButton->clear();
    // While writing, the size describes the program and not a file on the card, so only Browse
    // clears it along with the name.
    if (mode == Browse) {
        if (nameLineEdit)
            nameLineEdit->clear();
        if (projectSizeLabel)
            projectSizeLabel->clear();
        if (infoTextEdit)
            infoTextEdit->clear();
    }
    if (text.isEmpty() || text == kSelectDevice) {
        _enableButtons(false);
        if (infoTextEdit)
            infoTextEdit->clear();
        return;
    }
    _showMsg(tr("Please wait while we read the memory cards"));
    if (!flash->driveValid(text, true)) {
        // A card writer that is there but may not be opened says so.
        const QString problem = _isWriter(text) ? CardWriterTransport::instance()->problem() : QString();
        _showMsg(problem.isEmpty() ? tr("No Devices Found\nPlease insert a memory card") : problem);
        // The prompt row is restored quietly; letting the change through would run this slot again
        // from inside itself.
        const QSignalBlocker block(deviceComboBox);
        deviceComboBox->setCurrentIndex(0);
        return;
    }
    _loadDevice(text);
    _removeMsg();
    _enableButtons(true);
    if (drivePathLabel)
        drivePathLabel->setText(cardPath);
    _populateFileDialog(text);
    _setFirmwareVersions(text);
    freeSpace = flash->getFreeSpace(text);
    if (freeSpaceLabel)
        freeSpaceLabel->setText(QStringLiteral("%1 KB").arg(freeSpace));
    if (projectSizeLabel)
        projectSizeLabel->setText(toK(projectSize));
    // This may switch the accept button off again, so it comes after _enableButtons(true) and
    // after freeSpace has been read.
    if (mode == WriteProject)
        _checkFreeSpace();
    if (fileTreeWidget) {
        // A top-level entry with the project's name becomes current, so that accepting asks before
        // overwriting it; without one the name is just filled in.
        QTreeWidgetItem* match = nullptr;
        for (int i = 0; i < fileTreeWidget->topLevelItemCount() && !match; ++i) {
            if (fileTreeWidget->topLevelItem(i)->text(0) == projectName)
                match = fileTreeWidget->topLevelItem(i);
        }
        if (match)
            fileTreeWidget->setCurrentItem(match);
        else if (nameLineEdit)
            nameLineEdit->setText(projectName);
    }
    if (nameLineEdit)
        nameLineEdit->setFocus();
}

// Reads a device into the caches. The timer is stopped meanwhile because the firmware check shows
// messages that run the event loop, and a poll in the middle could change the combo box under the
// caller.
void FileDialog::_loadDevice(const QString& device)
{
    _stopTimer();
    cardPath = flash->chDir(device, QStringLiteral("/"));
    // Scans are looked for in the SCANS folder below the root, which then also becomes the folder
    // shown and used for the chosen file's path.
    if (mode == LoadScan)
        cardPath = flash->chDir(device, cardPath + QStringLiteral("/SCANS"));
    dirCache[device].clear();
    dir(device, cardPath);
    _ensureFirmware(device);
    _checkFirmwareVersions(device, false);
    _startTimer(Poll);
}

void FileDialog::_enableButtons(bool on)
{
    for (QWidget* button : std::initializer_list<QWidget*>{acceptPushButton, deletePushButton, ejectPushButton,
                                                           fwUpdateButton}) {
        if (button)
            button->setEnabled(on);
    }
    // Formatting is offered only for the card writer, so this button depends on the device as
    // well.
    if (formatPushButton)
        formatPushButton->setEnabled(on && _isWriter(_currentDevice()));
}

void FileDialog::_showMsg(const QString& text)
{
    _removeMsg();
    if (!form)
        return;
    messageLabel = new QLabel(text, form);
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setWordWrap(true);
    messageLabel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    messageLabel->setLineWidth(2);
    messageLabel->setStyleSheet(QStringLiteral("QLabel { background: yellow; color: black; }"));
    // Placed over the middle of the form: on 400x300 it sits at 100,100 and measures 200x100.
    messageLabel->setGeometry(form->width() / 4, form->height() / 3, form->width() / 2, form->height() / 3);
    messageLabel->show();
    // The label has to be painted before the caller starts its blocking work, so pending events
    // are handled now.
    QApplication::processEvents();
}

void FileDialog::_removeMsg()
{
    // Deleting a null pointer does nothing, so this may be called with no message showing.
    delete messageLabel;
    messageLabel = nullptr;
}

// --- Files ---------------------------------------------------------------

void FileDialog::dir(const QString& device, const QString& path)
{
    // Matches one of the three extensions at the end of a name in either case, so "Rose.TVP" is
    // listed as "Rose".
    static const QRegularExpression extensions(
        QStringLiteral("(?:%1|%2|%3)$")
            .arg(QRegularExpression::escape(PROJECT_EXTENSION), QRegularExpression::escape(PROJECT_EXTENSION_TARVISH2),
                 QRegularExpression::escape(SCAN_EXTENSION)),
        QRegularExpression::CaseInsensitiveOption);
    const QList<DirEntry> entries = flash->dir(path);
    for (DirEntry entry : entries) {
        // Skipping names that begin with a dot also skips "." and "..", which would send the
        // recursion below round in circles.
        if (entry.name.startsWith(QLatin1Char('.')) || entry.name == QLatin1String("System Volume Information")
            || entry.type == FlashUtil::FileOther)
            continue;
        // The recursion needs the folder's full name, which the removal below could shorten. A
        // folder is also appended before its contents, an order _populateFileDialog() relies on.
        const QString fullName = entry.name;
        entry.name.remove(extensions);
        dirCache[device].append(entry);
        if (entry.type == FlashUtil::FileFolder)
            dir(device, path + QLatin1Char('/') + fullName);
    }
}

void FileDialog::_populateFileDialog(const QString& device)
{
    if (!fileTreeWidget)
        return;
    fileTreeWidget->clear();
    const auto cached = dirCache.constFind(device);
    if (cached != dirCache.constEnd()) {
        const bool writer = _isWriter(device);
        const QString cardFolder = QFileInfo(cardPath).canonicalFilePath();
        QTreeWidgetItem* folder = nullptr;
        for (const DirEntry& entry : *cached) {
            QString holder = cardPath;
            // Off the writer an entry's id is its file path, so its parent folder tells whether it
            // lies directly in cardPath. Both sides are made canonical so that links or doubled
            // slashes do not make equal folders look different.
            if (!writer)
                holder = QFileInfo(QFileInfo(entry.id).absolutePath()).canonicalFilePath();
            const bool top = writer ? true : holder == cardFolder;
            // Writer entries all go to the top level; elsewhere an entry from a subfolder hangs
            // under the folder item made last.
            QTreeWidgetItem* parent = top ? nullptr : folder;
            QString key;
            QIcon icon;
            QString size;
            switch (entry.type) {
            case FlashUtil::FileFolder:
                key = QStringLiteral("D");
                icon = folderIcon;
                break;
            case FlashUtil::FileProgram:
                // The continue skips the whole entry, not just the switch: projects are left out
                // when loading a scan, and scans when writing a project.
                if (mode == LoadScan)
                    continue;
                key = QStringLiteral("P");
                icon = projectIcon;
                size = toK(entry.size);
                break;
            case FlashUtil::FileScan:
                if (mode == WriteProject)
                    continue;
                key = QStringLiteral("S");
                icon = scanIcon;
                size = toK(entry.size);
                break;
            default:
                continue;
            }
            // The third column holds the kind letter and the id, for example "P/card/Rose.tvp". It
            // is hidden, sorts folders before projects and projects before scans, and is taken
            // apart again when an item is selected or deleted.
            const QStringList columns{entry.name, size, key + entry.id};
            auto* item = parent ? new QTreeWidgetItem(parent, columns) : new QTreeWidgetItem(columns);
            item->setIcon(0, icon);
            if (!parent)
                fileTreeWidget->addTopLevelItem(item);
            if (entry.type == FlashUtil::FileFolder)
                folder = item;
        }
    }
    fileTreeWidget->resizeColumnToContents(0);
    fileTreeWidget->setColumnCount(3);
    fileTreeWidget->sortItems(2, Qt::AscendingOrder);
    fileTreeWidget->hideColumn(2);
}

// Shows the selected entry and prepares the path for accepting: the accept slot reads the folder
// back from drivePathLabel, so that label is more than a display. Delete is switched on at the
// end, which folders and an empty selection do not reach.
void FileDialog::on_fileTreeWidget_currentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem*)
{
    if (deletePushButton)
        deletePushButton->setEnabled(false);
    const auto clearInfo = [this] {
        if (nameLineEdit)
            nameLineEdit->clear();
        if (projectSizeLabel)
            projectSizeLabel->clear();
        if (infoTextEdit)
            infoTextEdit->clear();
    };
    if (!current) {
        // Typing a name clears the selection and lands here, so outside Browse the typed text has
        // to be left alone.
        if (mode == Browse)
            clearInfo();
        return;
    }
    const QString name = current->text(0);
    const QString key = current->text(2);
    // For the key "P/card/Rose.tvp" the kind is P, the path "/card/Rose.tvp" and the folder
    // "/card". Without a slash the folder is the whole path.
    const QChar kind = key.isEmpty() ? QChar() : key.at(0);
    const QString path = key.mid(1);
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? path : path.left(slash);
    QString filePath;
    if (_isWriter(_currentDevice())) {
        if (drivePathLabel)
            drivePathLabel->setText(cardPath);
        filePath = cardPath + QLatin1Char('/') + folder;
    } else {
        if (drivePathLabel)
            drivePathLabel->setText(folder);
        filePath = path;
    }
    if (kind == QLatin1Char('D')) {
        if (mode == Browse)
            clearInfo();
        else if (drivePathLabel)
            drivePathLabel->setText(filePath);
        return;
    }
    if (nameLineEdit)
        nameLineEdit->setText(name);
    if (mode == Browse && projectSizeLabel)
        projectSizeLabel->setText(current->text(1));
    if (infoTextEdit) {
        infoTextEdit->setPlainText(QStringLiteral("************\nLOADING INFO\n************"));
        QApplication::processEvents();
        if (kind == QLatin1Char('S')) {
            infoTextEdit->setPlainText(_readScanInfo(filePath));
        } else if (kind == QLatin1Char('P')) {
            // toK() gives empty text for 0 bytes, so an empty file is recognised here without
            // opening it.
            const QString size = current->text(1).trimmed();
            if (size.isEmpty() || size == QLatin1String("0 KB"))
                infoTextEdit->setPlainText(tr("** Empty File **"));
            else
                infoTextEdit->setPlainText(_readProjectInfo(filePath));
        }
    }
    if (deletePushButton)
        deletePushButton->setEnabled(true);
}

// Asks the writer for its own info text, or checks the file and hands it to the program reader.
// Text wins over the reader's verdict: what it delivered is shown even if it reports failure. With
// no reader installed the answer is "No information".
QString FileDialog::_readProjectInfo(const QString& path)
{
    if (_isWriter(_currentDevice()))
        return flash->getFileInfo(path);
    QFileInfo info(path);
    if (!info.exists() || !info.isReadable() || !info.isFile())
        return tr("** Cannot read this file **");
    if (info.size() == 0)
        return tr("** Empty File **");
    ProgramInfoReader* reader = ProgramInfoReader::instance();
    QString text;
    const bool readable = reader ? reader->read(path, text) : true;
    if (!text.trimmed().isEmpty())
        return text;
    return readable ? tr("** No information **") : tr("** Not a readable project **");
}

QString FileDialog::_readScanInfo(const QString& path)
{
    // A path on the card writer is not a file of the computer's file system, so these checks would
    // reject it.
    if (!FlashUtil::isFlashPath(path)) {
        QFileInfo info(path);
        if (!info.exists() || !info.isReadable() || !info.isFile())
            return tr("** Cannot read this scan **");
        if (info.size() == 0)
            return tr("** Empty File **");
    }
    ScanReader::Header header;
    if (!ScanReader::instance()->readHeader(path, header))
        return tr("** Not a readable scan **");
    QString text = QStringLiteral("Hobbelstane Scan:\n\t%1\" x %2\"")
                       .arg(QString::number(header.length, 'g', 3), QString::number(header.width, 'g', 3));
    // Stepover is the length divided among the rows, in 256ths: length 10 with 1280 rows gives 10
    // * 256 / 1280 = 2. The line is left out for zero rows, which would divide by zero.
    if (header.rows > 0)
        text += QStringLiteral("\n\tStepover: %1/256\"").arg(std::lround(double(header.length) * 256.0 / header.rows));
    return text;
}

void FileDialog::on_nameLineEdit_textEdited(const QString&)
{
    // textEdited fires for typing but not for setText(), so filling the field from a selected item
    // does not clear that selection again.
    if (fileTreeWidget)
        fileTreeWidget->setCurrentItem(nullptr);
}

// Selects the entry that a typed name stands for once editing ends: exactly one top-level entry
// must begin with the text, and its base name must equal it, including case. The selection is what
// makes _writeProject() ask before overwriting.
void FileDialog::on_nameLineEdit_editingFinished()
{
    if (!fileTreeWidget || !nameLineEdit)
        return;
    const QString text = nameLineEdit->text();
    QList<QTreeWidgetItem*> starting;
    for (int i = 0; i < fileTreeWidget->topLevelItemCount(); ++i) {
        if (fileTreeWidget->topLevelItem(i)->text(0).startsWith(text))
            starting << fileTreeWidget->topLevelItem(i);
    }
    if (starting.size() == 1 && baseName(starting.first()->text(0)) == text)
        fileTreeWidget->setCurrentItem(starting.first());
}

void FileDialog::on_deletePushButton_clicked(bool)
{
    if (!deletePushButton || !fileTreeWidget)
        return;
    deletePushButton->setEnabled(false);
    QApplication::processEvents();
    QTreeWidgetItem* current = fileTreeWidget->currentItem();
    if (!current) {
        deletePushButton->setEnabled(true);
        return;
    }
    // Polling pauses so that the device list cannot change during the removal.
    _stopTimer();
    const QString device = _currentDevice();
    QString path = current->text(2).mid(1);
    // On the writer the id is relative to cardPath; elsewhere it is already the full path.
    if (_isWriter(device))
        path = cardPath + QLatin1Char('/') + path;
    // The items go only after the removal has succeeded, so a failed one leaves the entry in view.
    // Deleting an item also takes it out of the tree.
    if (flash->remove(path))
        qDeleteAll(fileTreeWidget->selectedItems());
    freeSpace = flash->getFreeSpace(device);
    if (freeSpaceLabel)
        freeSpaceLabel->setText(QStringLiteral("%1 KB").arg(freeSpace));
    if (mode == WriteProject)
        _checkFreeSpace();
    _startTimer(Poll);
    deletePushButton->setEnabled(true);
}

// --- Quality, space and writing --------------------------------------------

void FileDialog::setQuality(QList<int>* times)
{
    if (!qualityComboBox || !times)
        return;
    // Refilling the box would otherwise run the quality slot and change projectSize along the way.
    const QSignalBlocker block(qualityComboBox);
    qualityComboBox->clear();
    for (QList<int>& slot : qualityTimes)
        slot.clear();
    const QMap<unsigned char, QString>& names = cardQualityNames();
    // times points to an array of four lists, and the filled ones decide the rows: four rows with
    // index 1 current when list 1 and also list 2 or 3 hold something, two rows when list 1 does
    // but 2 and 3 do not, and one row otherwise.
    if (!times[1].isEmpty() && (!times[2].isEmpty() || !times[3].isEmpty())) {
        for (int i = 0; i < 4; ++i) {
            qualityTimes[i] = times[i];
            qualityComboBox->addItem(qualityItemText(names, i, times[i]));
        }
        qualityComboBox->setCurrentIndex(1);
    } else if (!times[1].isEmpty()) {
        // The two lists go to slots 1 and 2 because _writeProject() reads the slot after the row's
        // index: row 0 finds times[0] in slot 1, and row 1 finds times[1] in slot 2.
        qualityTimes[1] = times[0];
        qualityTimes[2] = times[1];
        qualityComboBox->addItem(qualityItemText(names, 1, times[0]));
        qualityComboBox->addItem(qualityItemText(names, 2, times[1]));
        qualityComboBox->setCurrentIndex(0);
    } else {
        // The single list goes to slot 0, which _writeProject() falls back to when it finds slot 1
        // empty.
        qualityTimes[0] = times[0];
        qualityComboBox->addItem(qualityItemText(names, 1, times[0]));
        qualityComboBox->setCurrentIndex(0);
    }
}

// Hands over what is to be written and switches to WriteProject, which _poll() needs together with
// a non-empty list before it picks a device. With two or more programs the size of the second is
// shown, with one the size of that one; an empty list leaves the size as it was.
void FileDialog::setFile(QString name, QList<QByteArray>& list, int version)
{
    mode = WriteProject;
    projectName = name;
    compileVersion = version;
    programs = list;
    if (!programs.isEmpty())
        projectSize = qint32(programs.size() >= 2 ? programs.at(1).size() : programs.first().size());
    if (projectSizeLabel)
        projectSizeLabel->setText(toK(projectSize));
}

void FileDialog::on_qualityComboBox_currentIndexChanged(int index)
{
    if (index < 0 || programs.isEmpty())
        return;
    // The index can exceed the number of programs, and then the last one counts: row 3 with two
    // programs uses program 1.
    projectSize = qint32(programs.at(std::min(index, int(programs.size()) - 1)).size());
    if (projectSizeLabel)
        projectSizeLabel->setText(toK(projectSize));
    _checkFreeSpace();
}

void FileDialog::_checkFreeSpace()
{
    if (!freeSpaceLabel || !acceptPushButton)
        return;
    // freeSpace is in KB, so the program is rounded up to match: 2049 bytes need 3 KB, and 3 KB
    // free is just enough.
    if (freeSpace < (qint64(projectSize) + 1023) / 1024) {
        freeSpaceLabel->setStyleSheet(QStringLiteral("QLabel { background: red; }"));
        acceptPushButton->setEnabled(false);
    } else {
        freeSpaceLabel->setStyleSheet(QString());
        if (formatPushButton && formatPushButton->isEnabled())
            acceptPushButton->setEnabled(true);
    }
}

void FileDialog::on_cancelPushButton_clicked(bool)
{
    reject();
}

void FileDialog::on_acceptPushButton_clicked(bool)
{
    _stopTimer();
    const QString device = _currentDevice();
    // simplified() trims the ends and turns inner runs of white space into one blank, so a stray
    // space does not become part of the file name.
    const QString typed = nameLineEdit ? nameLineEdit->text().simplified() : QString();
    // Browse only reports a path and writes nothing, so it leaves before the name check.
    if (mode == Browse) {
        projectName = (drivePathLabel ? drivePathLabel->text() : QString()) + QLatin1Char('/') + typed;
        accept();
        return;
    }
    // The typed name is joined to the card folder: a name that would leave
    // it, or that the card's file system cannot hold, writes nothing.
    if (!nameIsSafe(typed)) {
        QMessageBox::warning(this, tr("Invalid Name"),
                             tr("A file name cannot be empty or hold \"..\", control characters or any of "
                                "/ \\ < > : \" | ? *.\n\nChoose another name."));
        return;
    }
    projectName = (drivePathLabel ? drivePathLabel->text() : QString()) + QLatin1Char('/') + typed;
    if (mode == LoadScan) {
        // Scan names carry no extension on the writer but need one elsewhere, so the name is
        // brought into the form the device uses.
        if (_isWriter(device)) {
            if (projectName.endsWith(SCAN_EXTENSION))
                projectName.chop(SCAN_EXTENSION.size());
        } else if (!projectName.endsWith(SCAN_EXTENSION)) {
            projectName += SCAN_EXTENSION;
        }
        accept();
        return;
    }
    _writeProject(device);
}

// Compiles the project and writes it to the chosen device. The accept button goes off first so
// that a second click cannot start another write. The writer branch and the memory card branch
// differ in how they choose times, name the file and treat the one being replaced.
void FileDialog::_writeProject(const QString& device)
{
    if (acceptPushButton)
        acceptPushButton->setEnabled(false);
    const auto reEnable = [this] {
        if (acceptPushButton)
            acceptPushButton->setEnabled(true);
    };
    QTreeWidgetItem* existing = fileTreeWidget ? fileTreeWidget->currentItem() : nullptr;
    // The answer is the index of the button, so anything but 0, the OK button, cancels. Without a
    // current item the question is not asked.
    if (existing
        && TykMessageBox::warning(this, kOverwrite, QString(), QStringLiteral("OK"), QStringLiteral("Cancel")) != 0) {
        reEnable();
        return;
    }
    _validateFirmware(device);
    const auto showCompileError = [this](const QString& error) {
        QMessageBox::critical(this, tr("Cannot Compile"), error, QMessageBox::Ok);
    };
    if (_isWriter(device)) {
        if (compileVersion >= 4) {
            QMessageBox::warning(this, tr("Wrong Device"),
                                 tr("This project is for a Tarvish machine and cannot be written with the "
                                    "Hobbelstane Flash Programmer, which only writes cards for Series K, L and M "
                                    "machines.\n\nChoose the memory card for your machine instead."));
            reEnable();
            return;
        }
        if (projectName.endsWith(PROJECT_EXTENSION))
            projectName.chop(PROJECT_EXTENSION.size());
        // Each row lists, for one quality slot, the slots to try in turn, its own first. With only
        // slots 1 and 2 filled, the four times come from slots 1, 1, 2 and 2.
        static const int order[4][4] = {{0, 1, 2, 3}, {1, 0, 2, 3}, {2, 1, 3, 0}, {3, 2, 1, 0}};
        QList<int> times;
        for (const auto& slotOrder : order) {
            for (int slot : slotOrder) {
                if (!qualityTimes[slot].isEmpty()) {
                    times << qualityTimes[slot].first();
                    break;
                }
            }
        }
        // Each row names all four slots, so fewer than four times means that no slot holds any.
        if (times.size() < 4 || programs.isEmpty()) {
            TykMessageBox::critical(this, kProjectBlank, QString(), QStringLiteral("OK"));
            reEnable();
            return;
        }
        QByteArray program = programs.first();
        QString error;
        // The receivers must run inside the emit, through direct connections, because error is
        // examined and program is written right after it.
        emit myCompile(3, program, projectName, times, QualityEnum(quality()), error);
        if (!error.isEmpty()) {
            showCompileError(error);
            return;
        }
        // The old file goes only once the new one is on the card, when the
        // card has room for both; otherwise it must make room first.
        const bool roomForBoth = existing && freeSpace >= (qint64(program.size()) + 1023) / 1024;
        // The path is copied now because the deletion below destroys the item that existing points
        // to.
        const QString oldPath = existing ? cardPath + QLatin1Char('/') + existing->text(2).mid(1) : QString();
        if (existing && !roomForBoth)
            on_deletePushButton_clicked();
        const qint32 written = flash->write(device, projectName, program);
        // When there was room for both, a failed write leaves the old file in place, since its
        // removal is reached only after a successful write.
        if (written < 1)
            TykMessageBox::critical(this, kFileError, projectName, QStringLiteral("OK"));
        else if (roomForBoth && !flash->remove(oldPath))
            qWarning("the replaced file %s stays on the card", qPrintable(oldPath));
        accept();
        return;
    }
    // _validateFirmware() has already tried to install the stored firmware, so a check that still
    // fails only warns and the write goes on.
    if (!_checkFirmwareVersions(device, true))
        QMessageBox::warning(this, tr("Wrong Firmware"),
                             tr("The firmware on the device will not work with this version of Plankwise!"));
    const int q = quality();
    // Two lists from setQuality() sit in slots 1 and 2, which rows 0 and 1 reach by adding one. A
    // single list sits in slot 0 and is found by the fallback below, as slot 1 is then empty.
    QList<int> times = q >= 0 && q <= 2 ? qualityTimes[q + 1] : qualityTimes[0];
    if (times.isEmpty())
        times = qualityTimes[0];
    if (programs.isEmpty()) {
        TykMessageBox::critical(this, kProjectBlank, QString(), QStringLiteral("OK"));
        reEnable();
        return;
    }
    // Clamped so that no selection, -1, takes the first program and an index past the end takes
    // the last.
    QByteArray program = programs.at(std::clamp(q, 0, int(programs.size()) - 1));
    QString error;
    emit myCompile(4, program, baseName(projectName), times, QualityEnum(q + 1), error);
    if (!error.isEmpty()) {
        showCompileError(error);
        return;
    }
    const QString extension = compileVersion >= 5 ? PROJECT_EXTENSION_TARVISH2 : PROJECT_EXTENSION;
    // The comparison ignores case, so a name that already ends in ".TVP" does not get ".tvp" as
    // well.
    if (!projectName.endsWith(extension, Qt::CaseInsensitive))
        projectName += extension;
    const qint32 written = flash->write(device, projectName, program);
    if (written == -2)
        TykMessageBox::critical(this, kWriteError, QString(), QStringLiteral("OK"));
    else if (written == -1)
        TykMessageBox::critical(this, kFileError, projectName, QStringLiteral("OK"));
    accept();
}

// --- Firmware and maintenance ----------------------------------------------

FirmwareStore::Kind FileDialog::_firmwareKind(const QString& device) const
{
    // The device decides before the version: the writer takes the older line's firmware whatever
    // compileVersion says.
    if (_isWriter(device))
        return FirmwareStore::OlderLine;
    return compileVersion < 5 ? FirmwareStore::NewerLine : FirmwareStore::NewerLine2;
}

QString FileDialog::_makeFWString(const QString& text, const QString& prefix, int major, int minor, int build)
{
    // Zero means that a part is absent: 5, 1, 23 gives "5.001.00023", 5, 1, 0 gives "5.001", and
    // with major and build both 0 only text and prefix remain.
    QString out = text + prefix;
    if (build != 0)
        out += QStringLiteral("%1.%2.%3")
                   .arg(major)
                   .arg(minor, 3, 10, QLatin1Char('0'))
                   .arg(build, 5, 10, QLatin1Char('0'));
    else if (major != 0)
        out += QStringLiteral("%1.%2").arg(major).arg(minor, 3, 10, QLatin1Char('0'));
    return out;
}

// Reads the version on the device into firmwareVersions and tells whether it will do. The old
// entry is dropped first, so after a failed read _setFirmwareVersions() finds none and shows "None
// Installed".
bool FileDialog::_checkFirmwareVersions(const QString& device, bool verify)
{
    const QString folder = flash->chDir(device, QStringLiteral("/"));
    firmwareVersions.remove(device);
    if (folder.isEmpty())
        return false;
    int v[4] = {0, 0, 0, 0};
    const QString file = compileVersion >= 5 ? FlashUtil::FW_FILE_TARVISH2 : FlashUtil::FW_FILE;
    if (!flash->getFirmwareVersion(folder.toUtf8().constData(), &v[0], &v[1], &v[2], &v[3], verify, file))
        return false;
    // Stored before it is judged, so a version below the minimum still shows in the label.
    firmwareVersions[device] = {v[0], v[1], v[2], v[3]};
    if (v[0] < 5) {
        qDebug("Skipped firmware version check");
        return true;
    }
    const QStringList minimum = MachineTargets::minimumTarvishFirmwareVersion();
    const bool passes = MachineTargets::meetsMinimumFirmware(
        {QString::number(v[0]), QString::number(v[1]), QString::number(v[2])});
    if (passes)
        qDebug() << "Firmware validates:" << minimum;
    else
        qDebug() << "Firmware version less than minimum:" << minimum;
    return passes;
}

// Works from the cached version, so _checkFirmwareVersions() has to run first for the same device.
void FileDialog::_setFirmwareVersions(const QString& device)
{
    const bool writer = FlashUtil::isFlashPath(flash->chDir(device, QStringLiteral("/")));
    const auto stored = firmwareVersions.constFind(device);
    const bool hasStored = stored != firmwareVersions.constEnd();
    if (fwInstalledLabel) {
        fwInstalledLabel->setText(hasStored ? _makeFWString(QString(), QString(), (*stored)[0], (*stored)[1],
                                                            writer ? 0 : (*stored)[2])
                                            : tr("None Installed"));
    }
    if (!fwUpdateButton)
        return;
    const QStringList available = FirmwareStore::instance()->defaultVersion(_firmwareKind(device));
    if (available.isEmpty()) {
        fwUpdateButton->setText(tr("None Available"));
        return;
    }
    // Writer firmware is shown and compared by major and minor only; passing 0 as the build makes
    // _makeFWString() leave that part out.
    const int parts = writer ? 2 : 3;
    int a[3] = {0, 0, 0};
    for (int i = 0; i < parts && i < available.size(); ++i)
        a[i] = available.at(i).toInt();
    const QString version = _makeFWString(QString(), QString(), a[0], a[1], writer ? 0 : a[2]);
    QString prefix;
    if (!hasStored) {
        prefix = tr("Install ");
    } else {
        // The first part that differs decides: 5.2.1 available against 5.1.9 stored gives a
        // difference of 1 and "Update to", the reverse gives "Revert to", and equal parts give
        // "Reinstall".
        int difference = 0;
        if (a[0] != (*stored)[0])
            difference = a[0] - (*stored)[0];
        else if (a[1] != (*stored)[1])
            difference = a[1] - (*stored)[1];
        else if (!writer && available.size() >= 3)
            difference = a[2] - (*stored)[2];
        prefix = difference > 0 ? tr("Update to ") : difference < 0 ? tr("Revert to ") : tr("Reinstall ");
    }
    fwUpdateButton->setText(prefix + version);
}

void FileDialog::_ensureFirmware(const QString& device)
{
    if (mode != WriteProject || device.isEmpty() || firmwareChecked)
        return;
    // Set before the check, so a failed check is not repeated when the user goes on to another
    // device.
    firmwareChecked = true;
    const FirmwareStore::Kind kind = _firmwareKind(device);
    FirmwareStore* store = FirmwareStore::instance();
    _showMsg(store->defaultVersion(kind).isEmpty() ? tr("Checking for machine firmware...")
                                                   : tr("Checking for newer machine firmware..."));
    store->ensureLatestFirmware(_isWriter(device) ? 3 : 6, kind, this);
    _removeMsg();
}

// A failed check acts as if the update button had been pressed: the empty list selects the stored
// firmware in place of a dropped file.
void FileDialog::_validateFirmware(const QString& device)
{
    if (!_checkFirmwareVersions(device, true))
        on_fwUpdateButton_dropClickedFiles({});
}

void FileDialog::on_fwUpdateButton_clicked(bool)
{
    on_fwUpdateButton_dropClickedFiles({});
}

// Installs firmware from the first dropped file or, for an empty list, from the store. A dropped
// file skips the test for stored firmware, since none is needed then.
void FileDialog::on_fwUpdateButton_dropClickedFiles(const QList<QString>& files)
{
    const QString device = _currentDevice();
    const QString target = flash->chDir(device, QStringLiteral("/"));
    FirmwareStore* store = FirmwareStore::instance();
    const FirmwareStore::Kind kind = _firmwareKind(device);
    QString source;
    if (!files.isEmpty()) {
        source = files.first();
    } else {
        source = FlashUtil::isFlashPath(target) ? store->path(FirmwareStore::OlderLine, FlashUtil::MWM_FILE)
                                                : store->path(kind, QString());
        if (store->defaultVersion(kind).isEmpty()) {
            QMessageBox::warning(this, tr("No Firmware"),
                                 tr("There is no machine firmware on this computer to install.\n\nPlankwise could "
                                    "not download it -- check the network connection, or use Manage Account > "
                                    "Updates to fetch it."));
            return;
        }
    }
    if (!flash->burnFirmware(target, source))
        QMessageBox::warning(this, tr("Firmware Not Installed"), tr("Could not write the firmware to %1.").arg(device));
    // The version is read back even after a failed write, so that label and button follow what is
    // on the device.
    _checkFirmwareVersions(device, false);
    _setFirmwareVersions(device);
}

void FileDialog::on_formatPushButton_clicked(bool)
{
    const QString device = _currentDevice();
    _stopTimer();
    if (_isWriter(device)) {
        // The result is the index of the button, so 1 is Confirm.
        if (TykMessageBox::question(this, kFormatProceed, QString(), QStringLiteral("Cancel"),
                                    QStringLiteral("Confirm"))
            == 1) {
            _showMsg(tr("Formatting. Please wait."));
            // Formatting leaves the combo box text unchanged, so no signal comes; the slot is
            // called by hand to reload the device.
            if (flash->format(device))
                on_deviceComboBox_currentIndexChanged(device);
            else
                TykMessageBox::critical(this, kFormatFailed, QString(), QStringLiteral("OK"));
        }
    } else {
        // Other devices are not formatted here, and the answer to this message is not used.
        TykMessageBox::critical(this, kFormatUsbDrive, QString(), QStringLiteral("Cancel"), QStringLiteral("Confirm"));
    }
    _startTimer(Poll);
}

void FileDialog::on_ejectPushButton_clicked(bool)
{
    flash->eject(_currentDevice());
    // Going back to the prompt row runs the device slot, which empties the tree and switches the
    // buttons off.
    if (deviceComboBox)
        deviceComboBox->setCurrentIndex(0);
}

void FileDialog::on_autoEjectCheckBox_stateChanged(int state)
{
    TykSettings().setAutoEject(state != Qt::Unchecked);
}
