// The start screen over the main window and its recovery of the backups.
#include "widgets/StartWizard.h"

#include "core/TykSettings.h"
#include "core/dialogs/TykMessageBox.h"
#include "widgets/Help.h"
#include "widgets/StartWizardHost.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QInputDialog>
#include <QPainter>
#include <QPushButton>
#include <QTimerEvent>
#include <QUrl>
#include <QVBoxLayout>

const char* const StartWizard::reportSiteKey = "/startwizard/reportSite";

namespace {

const QSize kSplashSize(600, 460);
const QSize kPictureButton(360, 64);

const char* const kDontSend = "Don't send crash logs to Hobbelstane";
const char* const kSend = "Send crash logs to Hobbelstane";

// The start screen's pictures are painted here rather than shipped.
QPixmap paintButton(const QString& text, bool hover)
{
    QPixmap pixmap(kPictureButton);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, hover ? 255 : 160), 2));
    p.setBrush(hover ? QColor(214, 120, 40) : QColor(120, 72, 36, 200));
    p.drawRoundedRect(QRectF(pixmap.rect()).adjusted(2, 2, -2, -2), 12, 12);
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(24);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(pixmap.rect(), Qt::AlignCenter, text);
    return pixmap;
}

QPixmap paintClose()
{
    QPixmap pixmap(30, 30);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(8, 8, 22, 22);
    p.drawLine(22, 8, 8, 22);
    return pixmap;
}

QPixmap paintSplash()
{
    QPixmap pixmap(kSplashSize);
    QPainter p(&pixmap);
    QLinearGradient wood(0, 0, kSplashSize.width(), kSplashSize.height());
    wood.setColorAt(0, QColor(92, 58, 30));
    wood.setColorAt(1, QColor(46, 28, 14));
    p.fillRect(pixmap.rect(), wood);
    p.setPen(QPen(QColor(255, 255, 255, 24), 1));
    for (int y = 12; y < kSplashSize.height(); y += 17)
        p.drawLine(0, y, kSplashSize.width(), y + 9);
    return pixmap;
}

// Reads at most `limit` bytes from the end of a file; empty when unreadable.
QByteArray readTail(const QString& path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    if (size > limit && !file.seek(size - limit))
        return {};
    return file.read(qMin(size, limit));
}

} // namespace

StartWizard::StartWizard(StartWizardHost* host, QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_host(host)
{
    setObjectName(QString::fromLatin1(name));
    m_pictureWidth = kSplashSize.width();
    m_pictureHeight = kSplashSize.height();

    auto* frame = new QFrame(this);
    frame->setFixedSize(m_pictureWidth, m_pictureHeight);
    frame->setAutoFillBackground(true);
    QPalette pal = frame->palette();
    pal.setBrush(QPalette::Window, paintSplash());
    frame->setPalette(pal);
    frame->setStyleSheet(
        QStringLiteral("QPushButton { border: none; font-size: 24px; font-family: \"Helvetica\"; "
                       "color: white } QCheckBox { color: white; }"));

    auto* close = new QPushButton(frame);
    close->setFixedSize(30, 30);
    close->setIcon(QIcon(paintClose()));
    close->setIconSize(QSize(30, 30));

    const char* const accessible[4] = {"new", "open", "last", "tutorial"};
    const char* const labels[4] = {QT_TR_NOOP("New Board"), QT_TR_NOOP("Open Board"),
                                   QT_TR_NOOP("Resume Last Board"), QT_TR_NOOP("Watch Tutorials")};
    QPushButton* pictures[4];
    for (int i = 0; i < 4; ++i) {
        const QPixmap normal = paintButton(tr(labels[i]), false);
        m_normal[i] = QIcon(normal);
        m_hover[i] = QIcon(paintButton(tr(labels[i]), true));
        pictures[i] = new QPushButton(frame);
        pictures[i]->setAccessibleName(QString::fromLatin1(accessible[i]));
        pictures[i]->setFixedSize(normal.size());
        pictures[i]->setIconSize(normal.size());
        pictures[i]->setIcon(m_normal[i]);
        pictures[i]->installEventFilter(this);
    }

    auto* column = new QVBoxLayout(frame);
    column->addWidget(close, 0, Qt::AlignTop | Qt::AlignRight);
    for (int i = 0; i < 3; ++i)
        column->addWidget(pictures[i], 0, Qt::AlignCenter);
    column->addSpacing(10);
    column->addWidget(pictures[3], 0, Qt::AlignCenter);
    column->addSpacing(10);
    // The choice sits inside the panel, at its foot, so it reads as part of it.
    m_check = new QCheckBox(tr("Show on Startup"), frame);
    column->addWidget(m_check, 0, Qt::AlignLeft | Qt::AlignBottom);

    m_group = new QButtonGroup(this);
    m_group->addButton(close, 0);
    for (int i = 0; i < 4; ++i)
        m_group->addButton(pictures[i], i + 1);
    connect(m_group, &QButtonGroup::idClicked, this, &StartWizard::action);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    connect(m_check, &QCheckBox::toggled, this, &StartWizard::showOnStartup_toggled);

    const int width = m_pictureWidth;
    const int height = m_pictureHeight;
    resize(width, height);
    if (parent)
        move((parent->width() - width) / 2, (parent->height() - height) / 2);
    show();
    m_timer = startTimer(0);
}

void StartWizard::show()
{
    if (m_host && m_check)
        m_check->setChecked(m_host->showOnStartup());
    QWidget::show();
}

void StartWizard::action(int id)
{
    if (!m_host)
        return;
    hide();
    switch (id) {
    case 0: close(); break;
    case 1: m_host->fileNew(); break;
    case 2: m_host->fileOpen(); break;
    case 3: {
        TykSettings settings(QStringLiteral("Board Editor"));
        const QString path = settings.value(QStringLiteral("/startwizard/prev_path")).toString();
        if (!path.isEmpty())
            m_host->fileOpen(path, true, false, 0, 0);
        else
            TykMessageBox::warning(m_host->hostWindow(), 21, QString(), tr("OK"));
        break;
    }
    case 4: Help::showTopic(Help::Tutorials); break;
    default: break;
    }
    m_host->setShowOnStartup(m_check->isChecked());
}

void StartWizard::showOnStartup_toggled(bool on)
{
    if (m_host)
        m_host->setShowOnStartup(on);
}

bool StartWizard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        for (int i = 0; i < 4; ++i) {
            if (m_group->button(i + 1) == watched) {
                auto* button = static_cast<QAbstractButton*>(watched);
                button->setIcon(event->type() == QEvent::Enter ? m_hover[i] : m_normal[i]);
            }
        }
    }
    return false;
}

void StartWizard::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer)
        return QWidget::timerEvent(event);
    killTimer(m_timer);
    m_timer = 0;
    checkBackups();
}

QString StartWizard::backupFolder()
{
    return TykSettings::libraryDir() + QStringLiteral("/backups");
}

QString StartWizard::oldLogPath()
{
    return TykSettings::libraryDir() + QStringLiteral("/hblog_old.txt");
}

QStringList StartWizard::backupFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
}

QString StartWizard::reportAddress()
{
    TykSettings settings;
    return settings.value(QLatin1String(reportSiteKey), QString::fromLatin1(Help::defaultBaseAddress))
               .toString() +
           QStringLiteral("/report.php/submit");
}

QMap<QString, QVariant> StartWizard::buildReport(const QString& folder, const QString& logPath,
                                                 const QString& email)
{
    QMap<QString, QVariant> report;
    report.insert(QStringLiteral("email"), email);
    report.insert(QStringLiteral("log"), QString::fromUtf8(readTail(logPath, maxLogBytes)));

    const QStringList files = backupFiles(folder);
    QString chosen;
    if (files.contains(QStringLiteral("backupFile0")))
        chosen = QStringLiteral("backupFile0");
    else if (files.size() == 1)
        chosen = files.first();
    if (!chosen.isEmpty()) {
        QFile file(QDir(folder).filePath(chosen));
        QByteArray content;
        // Checked before reading: a huge backup would not get through anyway.
        if (file.open(QIODevice::ReadOnly) && file.size() <= maxBackupBytes)
            content = file.read(maxBackupBytes);
        report.insert(QStringLiteral("file"), QString::fromLatin1(content.toBase64()));
    }
    return report;
}

QStringList StartWizard::handleBackups(StartWizardHost* host, const QString& folder, BackupChoice choice)
{
    QDir dir(folder);
    const QStringList files = backupFiles(folder);
    if (choice == Recover && host) {
        const QString canonical = dir.canonicalPath();
        for (const QString& name : files) {
            // A backup that did not open is the user's only copy: keep it.
            if (host->fileOpen(canonical + QLatin1Char('/') + name, false, false, 0, 0))
                dir.remove(name);
        }
    } else if (choice == Delete) {
        for (const QString& name : files)
            dir.remove(name);
    }
    qDebug("finished deleting backups");
    return backupFiles(folder);
}

StartWizard::BackupChoice StartWizard::askBackups(bool& send)
{
    QInputDialog dialog(this);
    dialog.setWindowTitle(tr("Recover Backups"));
    dialog.setLabelText(tr("Backups Exist! Do you wish to recover or delete the last session?\n\nDeleting is "
                           "permanent."));
    dialog.setOkButtonText(tr("Recover"));
    dialog.setCancelButtonText(tr("Delete"));
    dialog.setComboBoxItems({tr(kDontSend), tr(kSend)});
    dialog.setComboBoxEditable(false);
    dialog.setTextValue(tr(kDontSend));
    bool deletePressed = false;
    // The dialog rejects both for "Delete" and for its close control; only the
    // button may delete the backups.
    if (auto* box = dialog.findChild<QDialogButtonBox*>()) {
        connect(box, &QDialogButtonBox::clicked, &dialog, [box, &deletePressed](QAbstractButton* button) {
            if (box->buttonRole(button) == QDialogButtonBox::RejectRole)
                deletePressed = true;
        });
    }
    const int result = dialog.exec();
    send = dialog.textValue() == tr(kSend);
    if (result == QDialog::Accepted)
        return Recover;
    return deletePressed ? Delete : Dismissed;
}

void StartWizard::sendReport(const QString& folder)
{
    m_host->sendReport(QUrl(reportAddress()), buildReport(folder, oldLogPath(), m_host->accountEmail()));
    qDebug("Report sent to Hobbelstane");
}

void StartWizard::checkBackups()
{
    if (!m_host || !m_host->hostWindow()) {
        qDebug("Oops! mainform is null");
        return;
    }
    const QString folder = backupFolder();
    if (!QDir(folder).exists() || backupFiles(folder).isEmpty())
        return;
    bool send = false;
    const BackupChoice choice = askBackups(send);
    if (send)
        sendReport(folder);
    handleBackups(m_host, folder, choice);
}
