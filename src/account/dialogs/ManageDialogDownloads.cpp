// The account dialog's downloads: the row state widgets, the one download
// queue whose head runs, the updates page and the downloads tree.
#include "account/dialogs/ManageDialog.h"
#include "web/dialogs/MediaManager.h"

#include "core/TykSettings.h"
#include "core/Version.h"
#include "core/dialogs/Prompts.h"
#include "web/dialogs/DownloadManager.h"

#include <QAction>
#include <QCryptographicHash>
#include <QCursor>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

// It lies above the six real kinds, so the tests `kind <= Readme` fail for it and a row without a
// kind takes the same branches as a purchase.
constexpr int NoKind = 6;

const char* const whiteStyle =
    "QLabel { border: 2px solid darkorange; border-radius: 5px; background-color: white; color: black; }";
const char* const yellowStyle =
    "QLabel { border: 2px solid darkorange; border-radius: 5px; background-color: yellow; color: black; }";

// Finds a word, one space and a version of one digit, three digits and perhaps five more:
// "Firmware 3.001.00123" captures "3.001.00123" as group 2, while "3.12" does not match. The
// pattern is static, so it is built on first use and shared by later calls.
const QRegularExpression& versionPattern()
{
    static const QRegularExpression pattern(QStringLiteral("(\\w+) (\\d\\.\\d{3}(\\.\\d{5})?)"));
    return pattern;
}

// A store id: a positive decimal number that fits in 32 bits, else 0.
int storeId(const QString& identifier)
{
    // "40:ab12" gives 40, and so does a bare "40", which lets complete() pass an already reduced
    // name through here again. An empty text, "-3" or "4000000000" (too big for an int) gives 0.
    bool ok = false;
    const int id = identifier.split(QLatin1Char(':')).value(0).toInt(&ok);
    return ok && id > 0 ? id : 0;
}

} // namespace

// The child placed in the layout is the row's only record of its state: _stateOf() reads it back
// from the layout's first item, so that child must stay first. The cell has no parent here; the
// table takes ownership in setCellWidget().
QWidget* ManageDialog::_setInstallButton(int state)
{
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto label = [&](const QString& text, const char* style) {
        auto* l = new QLabel(text, cell);
        l->setAlignment(Qt::AlignCenter);
        l->setStyleSheet(QLatin1String(style));
        layout->addWidget(l);
    };
    switch (state) {
    case BtnDownload: label(tr("Download"), whiteStyle); break;
    case BtnInstall: label(tr("Install"), whiteStyle); break;
    case BtnInstalled: label(tr("Installed"), yellowStyle); break;
    case BtnOpen: label(tr("Open"), yellowStyle); break;
    case BtnDownloading: {
        auto* bar = new QProgressBar(cell);
        bar->setOrientation(Qt::Horizontal);
        // This range holds until progress() learns the real size. The %p in the format is worked
        // out from the current range, so the text stays a percentage when the range becomes a byte
        // count.
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(true);
        bar->setAlignment(Qt::AlignCenter);
        bar->setFormat(tr("Downloading %p%"));
        bar->setStyleSheet(QStringLiteral(
            "QProgressBar {font-size: 11px;color: black;}QProgressBar:horizontal {border: 2px solid "
            "darkorange;border-radius: 5px;background: white;padding: 1px;}QProgressBar::chunk:horizontal "
            "{background: yellow;}"));
        layout->addWidget(bar);
        break;
    }
    // An unknown state leaves the cell empty; _stateOf() then reports no text and a click on the
    // row does nothing.
    default: break;
    }
    return cell;
}

// An empty result can mean a missing table, a row without a state widget or a running bar. The
// flag tells the bar apart from the rest, and it is cleared first so that it holds a value on each
// way out.
QString ManageDialog::_stateOf(QTableWidget* table, int row, bool* progressBar)
{
    if (progressBar)
        *progressBar = false;
    QWidget* cell = table ? table->cellWidget(row, 0) : nullptr;
    QWidget* child =
        cell && cell->layout() && cell->layout()->count() > 0 ? cell->layout()->itemAt(0)->widget() : nullptr;
    if (auto* label = qobject_cast<QLabel*>(child))
        return label->text();
    if (progressBar && qobject_cast<QProgressBar*>(child))
        *progressBar = true;
    return QString();
}

// The new widget replaces the old one, which the table deletes. A pointer to a row's progress bar
// must therefore not be kept across this call.
void ManageDialog::_setState(QTableWidget* table, int row, int state)
{
    if (table && row >= 0 && row < table->rowCount())
        table->setCellWidget(row, 0, _setInstallButton(state));
}

// The three purchase lists have one fixed kind each. A row of the updates table is judged by the
// first word of its column 1, so "Firmware 3.001.00123" asks nameToType() about "Firmware".
int ManageDialog::_toDlType(QTableWidget* table, int row) const
{
    if (table == patternsList)
        return DownloadManager::Pattern;
    if (table == projectsList)
        return DownloadManager::Project;
    if (table == collectionsList)
        return DownloadManager::Library;
    if (table == updatesTable && downloadManager) {
        const QTableWidgetItem* item = table->item(row, 1);
        const int kind =
            downloadManager->nameToType(item ? item->text().section(QLatin1Char(' '), 0, 0) : QString());
        // The updates table carries no store purchases, so a word naming one of those kinds counts
        // as none.
        return kind >= DownloadManager::Firmware && kind <= DownloadManager::Readme ? kind : NoKind;
    }
    return NoKind;
}

// Callers must start with an empty name and test it afterwards, since a kind can come back without
// one. On the updates page "Firmware 3.001.00123" with "beta" in column 2 gives
// "3.001.00123,beta"; in a purchase table the identifier "40:ab12" gives "40".
int ManageDialog::_buildDownloadID(QTableWidgetItem* entry, QString& name) const
{
    if (!entry || !entry->tableWidget())
        return NoKind;
    QTableWidget* table = entry->tableWidget();
    const int kind = _toDlType(table, entry->row());
    if (kind <= DownloadManager::Readme) {
        const auto match = versionPattern().match(entry->text());
        if (match.hasMatch()) {
            const QTableWidgetItem* channel = table->item(entry->row(), 2);
            name = QStringLiteral("%1,%2").arg(match.captured(2), channel ? channel->text() : QString());
        }
    } else if (const int id = storeId(entry->text())) {
        name = QString::number(id);
    }
    return kind;
}

// The purge has to come first: the queue holds bare pointers to this table's items, and
// clearContents() deletes those items. A download that is already running is not aborted here;
// m_running stays set until it completes.
void ManageDialog::fillContentTable(QTableWidget* table, const QStringList& entries)
{
    _purgeDownloadsForTable(table);
    table->clearContents();
    // There is one row for each entry from the start, but a skipped entry does not advance the row
    // counter, so skipped entries leave their blank rows at the end.
    table->setRowCount(int(entries.size()));
    if (table->columnCount() < 3)
        table->setColumnCount(3);
    // Column 2 keeps the identifier "id:checksum". Its item is what the download queue holds and
    // what the checksum test in complete() reads.
    table->setColumnHidden(2, true);
    // Together with the header text below this ends an earlier search, whose hidden rows would
    // otherwise hide new entries.
    for (int row = 0; row < table->rowCount(); ++row)
        table->setRowHidden(row, false);
    if (QTableWidgetItem* header = table->horizontalHeaderItem(1))
        header->setText(tr("Search"));
    if (!s_catalogue)
        return;
    // The title is greedy: "Old Mill (Oak) (40:ab12)" is "Old Mill (Oak)".
    static const QRegularExpression entryPattern(QStringLiteral("^(.+)\\s\\((.+)\\)$"));
    int row = 0;
    for (const QString& entry : entries) {
        const auto m = entryPattern.match(entry);
        if (!m.hasMatch()) {
            qDebug("ManageDialog: a purchase entry without its identifier was skipped");
            continue;
        }
        const QString identifier = m.captured(2);
        const QStringList fields = identifier.split(QLatin1Char(':'));
        // A purchase starts at Install, which downloads and unpacks it in one go; the Download
        // state is used for the files of the updates page.
        int state = BtnInstall;
        // A collection counts as installed when its id has a folder. If there is none, the
        // checksum is still looked up in the catalogue like that of the other purchases.
        if (table == collectionsList &&
            !DownloadManager::installedCollectionDir(fields.value(0).toInt()).isEmpty()) {
            state = BtnInstalled;
        } else if (fields.size() > 1) {
            // An identifier without a colon has no checksum to look up and stays at Install. The
            // catalogue expects lower case, so "40:AB12" is asked as "ab12".
            QString kind, name;
            if (s_catalogue(fields[1].toLower(), &kind, &name))
                state = kind == QLatin1String("Project") ? BtnOpen : BtnInstalled;
        }
        table->setCellWidget(row, 0, _setInstallButton(state));
        table->setItem(row, 1, new QTableWidgetItem(m.captured(1)));
        table->setItem(row, 2, new QTableWidgetItem(identifier));
        ++row;
    }
}

// Serves the three purchase tables, not just the patterns. The queued item is the identifier in
// column 2, and _stopDownload() looks for that same item.
void ManageDialog::_startPatternDownload(QTableWidget* table, int row)
{
    if (!table)
        return;
    QTableWidgetItem* entry = table->item(row, 2);
    if (!entry) {
        qDebug() << "_startPatternDownload: row" << row << "has no download ID";
        return;
    }
    // The bar must be set before the queue is started: a row that names no download fails at once,
    // and _failed() then puts Install back. In the other order the row would be left with a bar
    // but no place in the queue.
    _setState(table, row, BtnDownloading);
    downloadQueue.append(entry);
    // The size alone does not tell whether the service is free, because a table rebuild can empty
    // the queue while a download still runs.
    if (downloadQueue.size() == 1 && !m_running)
        _startQueuedDownload();
}

// Starts the first usable head, and does nothing while a download runs. Callers must therefore
// clear m_running and take the finished or stopped entry off the queue before they call it.
void ManageDialog::_startQueuedDownload()
{
    // A row whose text names no download (store id 0, no version) would ask
    // the service for nothing: it leaves the queue at once.
    while (!downloadQueue.isEmpty() && !m_running) {
        QTableWidgetItem* head = downloadQueue.first();
        QString name;
        const int kind = _buildDownloadID(head, name);
        if (name.isEmpty() || kind == NoKind || !downloadManager) {
            // The entry leaves the queue before its row is reset; left at the head, it would be
            // tried again without end.
            downloadQueue.removeFirst();
            _failed(head, kind);
            continue;
        }
        // The three fields are set before the request, so that a completion arriving during the
        // call already finds the kind and name it is compared with.
        m_running = true;
        m_runningKind = kind;
        m_runningName = name;
        downloadManager->downloadFile(DownloadManager::DLTypeEnum(kind), name, this);
    }
}

// The first step differs by table: files of the updates page go back to Download, purchases to
// Install. The message takes the readable title from column 1, since a purchase's queued item
// holds just its identifier.
void ManageDialog::_failed(QTableWidgetItem* entry, int kind)
{
    if (!entry || !entry->tableWidget())
        return;
    _setState(entry->tableWidget(), entry->row(), kind <= DownloadManager::Readme ? BtnDownload : BtnInstall);
    const QTableWidgetItem* title = entry->tableWidget()->item(entry->row(), 1);
    _setStatus(tr("Download of %1 failed").arg(title ? title->text() : entry->text()));
}

void ManageDialog::progress(int done, int total)
{
    if (downloadQueue.isEmpty() || !m_running)
        return;
    QTableWidgetItem* head = downloadQueue.first();
    QWidget* cell = head->tableWidget() ? head->tableWidget()->cellWidget(head->row(), 0) : nullptr;
    // The bar is looked up on each call because a state change or a table rebuild replaces the
    // cell widget; without a bar the report is dropped.
    QProgressBar* bar = cell ? cell->findChild<QProgressBar*>() : nullptr;
    if (!bar)
        return;
    // The size is announced late; until then the bar keeps its 0..100.
    if (total > 0 && total != bar->maximum())
        bar->setRange(0, total);
    bar->setValue(done);
}

// Frees the service, finds the row that belongs to the reply, starts the next download and then
// deals with the file. Update files wait for another click, while purchases are opened at once.
void ManageDialog::complete(DownloadManager::DLTypeEnum kind, QString name, QString file)
{
    // A late reply for some other download must not mark the current one as finished, so both kind
    // and name have to agree.
    if (m_running && kind == m_runningKind && name == m_runningName)
        m_running = false;
    QTableWidgetItem* done = nullptr;
    // The entry is searched for and not taken from the head, since a rebuild may have changed the
    // queue in the meantime.
    for (QTableWidgetItem* entry : std::as_const(downloadQueue)) {
        QString entryName;
        if (_buildDownloadID(entry, entryName) != kind)
            continue;
        // An update must agree in the full "version,channel" text. A purchase is compared by
        // number, so a reply named "40" finds the row "40:ab12".
        const bool same =
            kind <= DownloadManager::Readme ? entryName == name : storeId(entryName) == storeId(name);
        if (same && !entryName.isEmpty()) {
            done = entry;
            break;
        }
    }
    // Removal comes before the next start; otherwise the finished entry would still be the head
    // and be downloaded again.
    if (done)
        downloadQueue.removeOne(done);
    // Also when a rebuild dropped the finished entry: the waiting ones go on.
    _startQueuedDownload();
    // With its row gone there is no cell to update and no checksum to compare, so the file is left
    // unopened.
    if (!done)
        return;
    QTableWidget* table = done->tableWidget();
    const int row = done->row();
    // A failed download arrives with no file: nothing is opened.
    if (file.isEmpty()) {
        _failed(done, kind);
        return;
    }
    if (kind <= DownloadManager::Readme) {
        // A readme can be opened as it is; firmware and the program still need their install step.
        _setState(table, row, kind == DownloadManager::Readme ? BtnOpen : BtnInstall);
        return;
    }
    // A purchased project is unpacked only when its archive is the one the
    // store listed: its MD5 must equal the entry's checksum.
    if (kind == DownloadManager::Project && downloadManager) {
        const QString archive = downloadManager->path(kind, file);
        // toHex() writes lower case, so the listed checksum is brought to lower case too:
        // "40:AB12" is compared as "ab12".
        const QString expected = done->text().section(QLatin1Char(':'), 1, 1).toLower();
        QFile data(archive);
        QCryptographicHash md5(QCryptographicHash::Md5);
        // The order matters: an entry without a checksum is refused before the file is touched,
        // and the digest is compared only after the file was opened and read to its end. Each
        // failure removes the archive and offers Install again.
        if (expected.isEmpty() || !data.open(QIODevice::ReadOnly) || !md5.addData(&data) ||
            QString::fromLatin1(md5.result().toHex()) != expected) {
            // The file is closed first because Windows does not remove a file that is still open.
            data.close();
            QFile::remove(archive);
            _setState(table, row, BtnInstall);
            _setStatus(tr("%1 is not the project the store listed").arg(file));
            return;
        }
    }
    const bool opened = downloadManager && downloadManager->open(kind, file);
    // The catalogue learns of the new archive or pattern.
    if (MediaManager* catalogue = MediaManager::getInstance())
        catalogue->scanBackground();
    _setState(table, row,
              kind == DownloadManager::Project && opened ? BtnOpen
              : opened                                   ? BtnInstalled
                                                         : BtnInstall);
    if (!opened)
        _setStatus(tr("%1 could not be installed").arg(file));
}

// A waiting row just leaves the queue. For the head of a running queue the download is aborted as
// well and the next entry gets its turn.
void ManageDialog::_stopDownload(QTableWidget* table, int row)
{
    if (!table)
        return;
    const int kind = _toDlType(table, row);
    // This must pick the item that was queued: column 1 for the updates page, column 2 for
    // purchases. The other column's item would not be found in the queue.
    QTableWidgetItem* entry = table->item(row, kind <= DownloadManager::Readme ? 1 : 2);
    // Noted before the removal, after which the head is already another entry.
    const bool wasHead = !downloadQueue.isEmpty() && downloadQueue.first() == entry;
    downloadQueue.removeOne(entry);
    if (wasHead && m_running) {
        QString name;
        const int headKind = _buildDownloadID(entry, name);
        if (downloadManager)
            downloadManager->abortDownload(DownloadManager::DLTypeEnum(headKind), name);
        // Without this the call below would return at once and the waiting entries would stand
        // still.
        m_running = false;
        _startQueuedDownload();
    }
    _setState(table, row, kind >= DownloadManager::Project ? BtnInstall : BtnDownload);
}

// Needs live items, as it asks each one for its table; it must run before the table's contents are
// cleared. It touches neither the running download nor the entries of other tables.
void ManageDialog::_purgeDownloadsForTable(QTableWidget* table)
{
    downloadQueue.removeIf([table](QTableWidgetItem* item) { return !item || item->tableWidget() == table; });
}

// Works only as a slot, since sender() tells which purchase table was clicked. A click on the bar
// stops the download, and a click on "Installed" does nothing.
void ManageDialog::xList_cellClicked(int row, int column)
{
    auto* table = qobject_cast<QTableWidget*>(sender());
    if (!table || column != 0)
        return;
    bool bar = false;
    const QString state = _stateOf(table, row, &bar);
    if (bar) {
        _stopDownload(table, row);
    } else if (state == QLatin1String("Install")) {
        _startPatternDownload(table, row);
    } else if (state == QLatin1String("Open")) {
        // The menu is filled anew for the clicked row. popup() returns at once, so the row number
        // travels in each action's data, where _projectBase() picks it up when the action is
        // chosen.
        projectMenu->clear();
        projectMenu->addAction(tr("Open"), this, &ManageDialog::openProject)->setData(row);
        projectMenu->addAction(tr("Explore"), this, &ManageDialog::exploreProject)->setData(row);
        projectMenu->addAction(tr("Restore"), this, &ManageDialog::restoreProject)->setData(row);
        projectMenu->popup(QCursor::pos());
    }
}

// Depends on sender() being a menu action and so gives an empty name when its callers are not run
// from the menu. The row leads to the identifier, its checksum to the catalogue and from there to
// the local name.
QString ManageDialog::_projectBase() const
{
    auto* action = qobject_cast<QAction*>(sender());
    const QTableWidgetItem* entry = action ? projectsList->item(action->data().toInt(), 2) : nullptr;
    if (!entry || !s_catalogue)
        return QString();
    QString kind, name;
    if (!s_catalogue(entry->text().section(QLatin1Char(':'), 1, 1).toLower(), &kind, &name))
        return QString();
    // "Mill.v2.zip" becomes "Mill". A name that starts with a point, ".." included, becomes empty
    // and is refused below.
    const QString base = name.section(QLatin1Char('.'), 0, 0);
    // The name leads to a folder of the projects folder: a plain name only.
    if (base.isEmpty() || base.contains(QLatin1Char('/')) || base.contains(QLatin1Char('\\')))
        return QString();
    return base;
}

// The dialog closes only when the project was opened; otherwise it stays for another try.
void ManageDialog::openProject()
{
    const QString base = _projectBase();
    if (!base.isEmpty() && downloadManager &&
        downloadManager->openProject(TykSettings::projectsDir() + QLatin1Char('/') + base))
        accept();
}

void ManageDialog::exploreProject()
{
    const QString base = _projectBase();
    if (!base.isEmpty() && downloadManager &&
        downloadManager->explore(TykSettings::projectsDir() + QLatin1Char('/') + base))
        accept();
}

// Unpacks the project's archive from the downloads again. The dialog stays open and the result is
// not reported.
void ManageDialog::restoreProject()
{
    const QString base = _projectBase();
    if (!base.isEmpty() && downloadManager)
        DownloadManager::extract(downloadManager->path(DownloadManager::Project, base));
}

// Column 0's header queues each row that offers Install, from top to bottom, including rows that a
// search has hidden. The other headers switch a search on and off.
void ManageDialog::xList_sectionClicked(int section)
{
    auto* header = qobject_cast<QHeaderView*>(sender());
    auto* table = header ? qobject_cast<QTableWidget*>(header->parentWidget()) : nullptr;
    if (!table)
        return;
    if (section == 0) {
        for (int row = 0; row < table->rowCount(); ++row) {
            bool bar = false;
            if (_stateOf(table, row, &bar) == QLatin1String("Install") && !bar)
                _startPatternDownload(table, row);
        }
        return;
    }
    QTableWidgetItem* item = table->horizontalHeaderItem(section);
    if (!item)
        return;
    // The header text is itself the switch: "Search" asks for a pattern, and anything else shows
    // the rows again. fillContentTable() resets it for the same reason.
    if (item->text() == tr("Search")) {
        QString text;
        // Cancelling or entering nothing leaves the rows and the header as they were.
        if (!Prompts::instance().text(this, tr("Search"), tr("Enter Search Pattern"), text) || text.isEmpty())
            return;
        for (int row = 0; row < table->rowCount(); ++row) {
            // All columns count, the hidden identifier too, so "40" also finds the row "40:ab12".
            // A row without items never matches and is hidden.
            bool found = false;
            for (int c = 0; c < table->columnCount() && !found; ++c)
                found =
                    table->item(row, c) && table->item(row, c)->text().contains(text, Qt::CaseInsensitive);
            table->setRowHidden(row, !found);
        }
        item->setText(tr("Clear Search"));
        return;
    }
    for (int row = 0; row < table->rowCount(); ++row)
        table->setRowHidden(row, false);
    item->setText(tr("Search"));
}

// Takes file names and the names _initUpdatePage() builds. "Firmware_3_001_00123" splits into
// "Firmware", "3", "001" and "00123"; points may stand in place of the underscores, and the last
// five digits and the extension may be missing.
bool ManageDialog::_isDefault(const QString& name) const
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\w+)[\\._](\\d)[\\._](\\d{3})([\\._](\\d{5}))?(\\.(\\w+))?$"));
    const auto m = pattern.match(name);
    if (!m.hasMatch())
        return false;
    if (!m.captured(1).contains(QLatin1String("Firmware"), Qt::CaseInsensitive)) {
        // The program's own downloads: current when they are this release.
        const QStringList running =
            QString::fromLatin1(Version::fullVersionOrEmpty()).split(QLatin1Char('.'));
        // A name without the five-digit part is never current here. "Plankwise_1_020_00345" is
        // current just when the running release is 1.020.00345.
        return m.hasCaptured(5) && running.size() == 3 && m.captured(2) == running[0] &&
               m.captured(3) == running[1] && m.captured(5) == running[2];
    }
    const bool extension = m.hasCaptured(7);
    // The last part present decides the machine line: the extension, else the five digits, else
    // the three. Major version 3 means the older line whatever that part is.
    const QString last = extension ? m.captured(7) : m.hasCaptured(5) ? m.captured(5) : m.captured(3);
    const bool older =
        m.captured(2) == QLatin1String("3") || last.contains(QLatin1String("mwm"), Qt::CaseInsensitive);
    const QStringList& defaults = older ? defaultFirmwareOlder : defaultFirmwareNewer;
    if (defaults.isEmpty())
        return false;
    // With an extension and a three-part default the last number has to agree too: against a
    // default of 3, 001, 00123 the name "Firmware_3_001_00456.mwm" is not the default. The
    // remaining cases compare the first two numbers.
    if (extension && defaults.size() == 3)
        return defaults[0] == m.captured(2) && defaults[1] == m.captured(3) && defaults[2] == m.captured(5);
    return defaults.size() >= 2 && defaults[0] == m.captured(2) && defaults[1] == m.captured(3);
}

// Clearing deletes the items, so a pointer to an item of this tree is dead after the call.
void ManageDialog::updateDownloadView(QTreeWidget* tree)
{
    tree->clear();
    tree->setIconSize(QSize(16, 16));
    if (!downloadManager)
        return;
    for (int k = DownloadManager::Firmware; k <= DownloadManager::Library; ++k) {
        const auto kind = DownloadManager::DLTypeEnum(k);
        // The type name is more than a caption: the menu code turns it back into a kind with
        // nameToType().
        auto* top = new QTreeWidgetItem(tree, {downloadManager->getTypeName(kind)});
        const QStringList files = downloadManager->getFileList(kind);
        const qsizetype shown =
            kind == DownloadManager::Firmware ? files.size() : qMin<qsizetype>(2, files.size());
        for (qsizetype i = 0; i < shown; ++i) {
            // The text must stay the bare file name, because the menu slots hand it to path(),
            // open() and del().
            auto* child = new QTreeWidgetItem(top, {files[i]});
            if (kind == DownloadManager::Firmware && _isDefault(files[i]))
                child->setIcon(0, QIcon(QStringLiteral(":/Machines")));
        }
    }
}

void ManageDialog::on_updatePushButton_clicked(bool)
{
    if (!downloadManager)
        return;
    // Each check replaces its kind's list: the older line's firmware is kept
    // aside before the newer line's check and put back after it.
    const int major =
        QString::fromLatin1(Version::fullVersionOrEmpty()).section(QLatin1Char('.'), 0, 0).toInt();
    QList<QString> newest;
    downloadManager->checkForUpdate(DownloadManager::Plankwise, major, newest, true);
    downloadManager->checkForUpdate(DownloadManager::Firmware, 3, newest, true);
    m_olderFirmware = downloadManager->getUpdateList(DownloadManager::Firmware);
    downloadManager->checkForUpdate(DownloadManager::Firmware, major, newest, true);
    downloadManager->checkForUpdate(DownloadManager::Readme, major, newest, true);
    // Runs after all four checks because it reads their lists, and m_olderFirmware with them.
    _initUpdatePage();
    stackedWidget->setCurrentIndex(UpdatesIndex);
}

// Lists at most two versions for the program and the readme and up to four for the firmware. The
// old rows leave the download queue before their items are deleted.
void ManageDialog::_initUpdatePage()
{
    _purgeDownloadsForTable(updatesTable);
    updatesTable->clearContents();
    updatesTable->setRowCount(0);
    if (!downloadManager)
        return;
    const auto newestTwo = [](QStringList list) {
        const auto version = [](const QString& entry) {
            return DownloadManager::extractVersion(entry.section(QLatin1Char(','), 0, 0));
        };
        // The comparison yields true for a result of 1 alone, so equal versions count as neither
        // before the other, as the sort requires, and they keep their order.
        std::stable_sort(list.begin(), list.end(), [&](const QString& a, const QString& b) {
            return DownloadManager::vercmp(version(a), version(b)) == 1;
        });
        return list.mid(0, 2);
    };
    int row = 0;
    for (const auto kind : {DownloadManager::Plankwise, DownloadManager::Firmware, DownloadManager::Readme}) {
        const QStringList files = downloadManager->getFileList(kind);
        QStringList entries = newestTwo(downloadManager->getUpdateList(kind));
        // Both machine lines: the newer line's two, then the older line's.
        if (kind == DownloadManager::Firmware)
            for (const QString& older : newestTwo(m_olderFirmware))
                if (!entries.contains(older))
                    entries.append(older);
        const QString word = downloadManager->getTypeName(kind);
        for (const QString& entry : std::as_const(entries)) {
            // "3.001.00123,beta" gives a version and a channel; without a channel column 2 stays
            // empty.
            const QStringList pieces = entry.split(QLatin1Char(','), Qt::SkipEmptyParts);
            const QString version = pieces.value(0);
            // The version is copied first since replace() changes its string in place. "Firmware"
            // and "3.001.00123" give "Firmware_3_001_00123", which is then sought inside the file
            // names, so extension and case do not matter.
            const QString fileName =
                word + QLatin1Char('_') + QString(version).replace(QLatin1Char('.'), QLatin1Char('_'));
            const bool downloaded = std::any_of(files.begin(), files.end(), [&](const QString& f) {
                return f.contains(fileName, Qt::CaseInsensitive);
            });
            int state = BtnDownload;
            if (downloaded && kind == DownloadManager::Readme)
                state = BtnOpen;
            else if (downloaded)
                state = _isDefault(fileName) ? BtnInstalled : BtnInstall;
            updatesTable->setRowCount(row + 1);
            updatesTable->setCellWidget(row, 0, _setInstallButton(state));
            // _toDlType() and _buildDownloadID() parse this text again, so the form "word, space,
            // version" must be kept. The channel in column 2 becomes the second half of the
            // download name.
            updatesTable->setItem(row, 1, new QTableWidgetItem(word + QLatin1Char(' ') + version));
            updatesTable->setItem(row, 2, new QTableWidgetItem(pieces.value(1)));
            ++row;
        }
    }
    updatesTable->setRowCount(row);
}

// An update file takes two clicks, Download and then Install or Open, where a purchase needs one.
void ManageDialog::on_updatesTable_cellClicked(int row, int column)
{
    if (column != 0)
        return;
    bool bar = false;
    const QString state = _stateOf(updatesTable, row, &bar);
    if (bar)
        _stopDownload(updatesTable, row);
    else if (state == QLatin1String("Download"))
        _startFileDownload(updatesTable, row);
    else if (state == QLatin1String("Install"))
        _startFileInstall(updatesTable, row);
    else if (state == QLatin1String("Open"))
        _startFileOpen(updatesTable, row);
}

// Queues the item of column 1, which holds the version, and not column 2 as for purchases. As
// there, the bar is set before the start so that an immediate failure can replace it.
void ManageDialog::_startFileDownload(QTableWidget* table, int row)
{
    if (!table || !table->item(row, 1))
        return;
    _setState(table, row, BtnDownloading);
    downloadQueue.append(table->item(row, 1));
    if (downloadQueue.size() == 1 && !m_running)
        _startQueuedDownload();
}

// The manager gets the row's text, such as "Firmware 3.001.00123", and not a file name. If it
// reports failure, the row keeps Install and can be clicked again.
void ManageDialog::_startFileInstall(QTableWidget* table, int row)
{
    if (!table || !table->item(row, 1) || !downloadManager)
        return;
    if (downloadManager->open(table->item(row, 1)->text()))
        _setState(table, row, BtnInstalled);
}

void ManageDialog::_startFileOpen(QTableWidget* table, int row)
{
    if (table && table->item(row, 1) && downloadManager)
        downloadManager->open(table->item(row, 1)->text());
}

// The signal also comes when the field loses the focus, as on a change of page; a field that is
// hidden by then does not change the update type.
void ManageDialog::on_channelLineEdit_editingFinished()
{
    if (channelLineEdit->isVisible() && downloadManager)
        downloadManager->setUpdateType(channelLineEdit->text());
}

void ManageDialog::on_channelLineEdit_returnPressed()
{
    if (channelLineEdit->isVisible())
        updatePushButton->click();
}

// A top-level item is a kind and has no menu. For a file the parent's text gives the kind, which
// selects the first action; Explore and Delete are common to the six.
QMenu* ManageDialog::_fillDownloadMenu(QTreeWidgetItem* item)
{
    if (!item || !item->parent() || !downloadManager)
        return nullptr;
    const int kind = downloadManager->nameToType(item->parent()->text(0));
    using Slot = void (ManageDialog::*)();
    struct First {
        const char* text;
        Slot slot;
    };
    // Indexed by the download kind, so the order of the entries must follow DLTypeEnum, and the
    // range test below has to stay ahead of the access.
    static const First first[] = {{"Set as Default", &ManageDialog::defaultMenuClicked},
                                  {"Install", &ManageDialog::installMenuClicked},
                                  {"Read", &ManageDialog::readMenuClicked},
                                  {"Open", &ManageDialog::openMenuClicked},
                                  {"Install", &ManageDialog::installMenuClicked},
                                  {"Install", &ManageDialog::installMenuClicked}};
    if (kind < DownloadManager::Firmware || kind > DownloadManager::Library)
        return nullptr;
    // One menu object is reused; without the clearing, the actions of earlier files would pile up.
    downloadMenu->clear();
    downloadMenu->addAction(tr(first[kind].text), this, first[kind].slot);
    downloadMenu->addAction(tr("Explore..."), this, &ManageDialog::exploreMenuClicked);
    downloadMenu->addAction(tr("Delete"), this, &ManageDialog::deleteMenuClicked);
    return downloadMenu;
}

void ManageDialog::downloadContextMenu(const QPoint& pos)
{
    QTreeWidgetItem* item = downloadsTree->itemAt(pos);
    // The menu's slots work on the tree's current item, so the item under the pointer must become
    // current before the menu opens.
    if (item)
        downloadsTree->setCurrentItem(item);
    if (QMenu* menu = _fillDownloadMenu(item))
        menu->exec(downloadsTree->viewport()->mapToGlobal(pos));
}

namespace {

// The current file item of the downloads tree with its kind; null over a kind.
QTreeWidgetItem* currentFile(QTreeWidget* tree, DownloadManager* manager, DownloadManager::DLTypeEnum* kind)
{
    QTreeWidgetItem* item = tree->currentItem();
    if (!item || !item->parent() || !manager)
        return nullptr;
    const int k = manager->nameToType(item->parent()->text(0));
    if (k < DownloadManager::Firmware || k > DownloadManager::Library)
        return nullptr;
    *kind = DownloadManager::DLTypeEnum(k);
    // The kind is written on this path alone: callers leave theirs uninitialised and may read it
    // only when they get an item.
    return item;
}

} // namespace

void ManageDialog::readMenuClicked()
{
    DownloadManager::DLTypeEnum kind;
    if (QTreeWidgetItem* item = currentFile(downloadsTree, downloadManager, &kind))
        downloadManager->open(DownloadManager::Readme, item->text(0));
}

// Hands the file's full path to explore(), where the Read and Install actions call open().
void ManageDialog::openMenuClicked()
{
    DownloadManager::DLTypeEnum kind;
    if (QTreeWidgetItem* item = currentFile(downloadsTree, downloadManager, &kind))
        downloadManager->explore(downloadManager->path(kind, item->text(0)));
}

void ManageDialog::installMenuClicked()
{
    // The tree lists files already here: installing one opens it.
    DownloadManager::DLTypeEnum kind;
    if (QTreeWidgetItem* item = currentFile(downloadsTree, downloadManager, &kind))
        downloadManager->open(kind, item->text(0));
}

// Without a download manager both lists are empty, and _isDefault() then answers false for
// firmware.
void ManageDialog::_readDefaultFirmware()
{
    defaultFirmwareOlder = downloadManager ? downloadManager->getDefault(DownloadManager::MWM) : QStringList();
    defaultFirmwareNewer = downloadManager ? downloadManager->getDefault(DownloadManager::TVF) : QStringList();
}

void ManageDialog::defaultMenuClicked()
{
    DownloadManager::DLTypeEnum kind;
    if (QTreeWidgetItem* item = currentFile(downloadsTree, downloadManager, &kind))
        downloadManager->open(kind, item->text(0));
    // What is stored now is the default, whether or not the install went.
    _readDefaultFirmware();
    // Comes after the lists were read, because the tree marks its default firmware by them. It
    // also deletes the item used above.
    updateDownloadView(downloadsTree);
}

// Removes the single item without rebuilding the tree, so for a kind that shows two files a third
// one does not move up until the next updateDownloadView().
void ManageDialog::deleteMenuClicked()
{
    DownloadManager::DLTypeEnum kind;
    QTreeWidgetItem* item = currentFile(downloadsTree, downloadManager, &kind);
    if (!item)
        return;
    downloadManager->del(kind, item->text(0));
    // The item goes only with its file.
    if (!QFileInfo::exists(downloadManager->path(kind, item->text(0))))
        delete item;
}

// The selected file merely tells the kind: the folder of that kind is shown, not the file. A
// failure goes to the debug output and not to the user.
void ManageDialog::exploreMenuClicked()
{
    DownloadManager::DLTypeEnum kind;
    if (!currentFile(downloadsTree, downloadManager, &kind))
        return;
    const QString folder = downloadManager->path(kind);
    if (!downloadManager->explore(folder))
        qDebug() << "Unable to explore path" << folder;
}
