#include "mainwindow/SculptingController.h"

#include "board/BoardRenderService.h"
#include "core/TykSettings.h"
#include "core/dialogs/Prompts.h"
#include "library/dialogs/ColWidget.h"
#include "library/dialogs/PatternTools.h"
#include "mainwindow/CommandRegistry.h"
#include "mainwindow/providers/FileProviders.h"
#include "patterns/Pattern.h"
#include "platform/sculpt/SculptingProgram.h"

#include <QAction>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

namespace {

// Jobs that may run at once.
constexpr int MaxJobs = 5;
constexpr int StartWaitMs = 30000;
constexpr int WatchIntervalMs = 1000;
constexpr int TerminateWaitMs = 3000;
constexpr int KillWaitMs = 1000;

// The largest result read back: a 16384 x 16384 grid of real-number heights
// and the stream's header. Anything larger is not taken from another program.
constexpr qint64 HeaderBytes = 16;
constexpr qint64 MaxReturnBytes = HeaderBytes + 16384LL * 16384LL * 4;

constexpr MessageID CouldNotLaunch = 57;
constexpr MessageID AlreadyOpen = 58;
constexpr MessageID TooManyInstances = 59;

// The settings key naming the program's executable file.
const char* const ProgramKey = "/sculpting/program";
// The pattern name of a result kept at shutdown, by job number.
QString keptNameKey(int job)
{
    return QStringLiteral("/sculpting/kept/%1").arg(job);
}

// The process-wide job counter: every launch attempt takes a number.
int g_nextJob = 1;

QString libraryFolder()
{
    return TykSettings::libraryDir() + QLatin1Char('/');
}

QString handOffName(int job)
{
    return QStringLiteral("toFennimold_%1.ptr").arg(job);
}

QString returnName(int job)
{
    return QStringLiteral("fromFennimold_%1.ptr").arg(job);
}

const QRegularExpression& jobFilePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^(to|from)Fennimold_([0-9]{1,9})\\.ptr$"));
    return pattern;
}

// The job numbers of the hand-off ("to") or result ("from") files, or both,
// lying in the library folder.
QList<int> jobFileNumbers(const QString& folder, const QString& kind)
{
    QList<int> numbers;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*Fennimold_*.ptr")}, QDir::Files);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = jobFilePattern().match(name);
        if (!match.hasMatch() || (!kind.isEmpty() && match.captured(1) != kind))
            continue;
        const int number = match.captured(2).toInt();
        if (number > 0 && !numbers.contains(number))
            numbers.append(number);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

qint64 fileSize(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : -1;
}

// A result written by the sculpting program, or null when the file does not
// hold one: a file cut short, one larger than any pattern we take, or one
// whose header promises more than it holds.
std::unique_ptr<Pattern> readReturnFile(QFile& file, const QString& name)
{
    const qint64 size = file.size();
    if (size < HeaderBytes || size > MaxReturnBytes) {
        qWarning("Fennimold: \"%s\" holds %lld bytes, no pattern", qPrintable(file.fileName()), size);
        return nullptr;
    }
    QDataStream stream(&file);
    try {
        return std::unique_ptr<Pattern>(Pattern::fromPtr(stream, name, QString()));
    } catch (const std::bad_alloc&) {
        qWarning("Fennimold: no memory for the pattern in \"%s\"", qPrintable(file.fileName()));
        return nullptr;
    }
}

// NoLibrary: nothing to save into, so the file must stay.
enum class PatternOffer { NoPattern, Saved, Declined, NoLibrary };

// Reads a returned pattern and offers it in the library's save dialog with
// `name` proposed; its heights are spread over the full scale first.
PatternOffer offerReturnedPattern(const QString& path, const QString& name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return PatternOffer::NoPattern;
    std::unique_ptr<Pattern> pattern = readReturnFile(file, name);
    file.close();
    if (!pattern)
        return PatternOffer::NoPattern;
    PatternLibraryProvider* library = PatternLibraryProvider::instance();
    if (!library) {
        qWarning("Fennimold: no pattern library to save \"%s\" into", qPrintable(name));
        return PatternOffer::NoLibrary;
    }
    if (pattern->body)
        pattern->body->fix(false);
    const bool saved = library->saveToLibrary(pattern.get(), name);
    ColWidget::rescanAll(QStringLiteral("Pattern"));
    return saved ? PatternOffer::Saved : PatternOffer::Declined;
}

} // namespace

SculptingController::SculptingController(CommandRegistry& commands)
    : m_commands(commands)
{
}

SculptingController::~SculptingController()
{
    endFennimoldJobs();
}

// ---- Finding the program ----

QString SculptingController::applicationsFolder()
{
    return TykSettings().value(QStringLiteral("/settings/applicationsFolder"), QStringLiteral("/Applications")).toString();
}

bool SculptingController::findPatternFennimold()
{
    if (findPatternFennimold2())
        return true;
    const QString app = applicationsFolder() + QStringLiteral("/fennimold.app");
    if (QDir(app).exists()) {
        m_fennimoldFolder = app + QStringLiteral("/Contents/MacOS");
        m_fennimoldProgram = QStringLiteral("./fennimold");
    }
    m_commands.refresh(CommandRegistry::Sought);
    return !m_fennimoldFolder.isEmpty();
}

bool SculptingController::sculptingProgramFound() const
{
    return !m_fennimoldFolder.isEmpty();
}

bool SculptingController::findPatternFennimold2()
{
    const QString configured = TykSettings().value(QLatin1String(ProgramKey)).toString();
    const SculptingProgram found = SculptingProgram::find(configured, applicationsFolder());
    m_fennimoldFolder = found.folder;
    m_fennimoldProgram = found.program;
    if (found.found())
        qDebug("Fennimold: found \"%s\" (%s)", qPrintable(m_fennimoldFolder), qPrintable(m_fennimoldProgram));
    else
        qDebug("Fennimold: no installation found -- the launch button stays disabled");
    m_commands.refresh(CommandRegistry::Sought);
    if (found.found())
        QTimer::singleShot(0, this, &SculptingController::offerKeptFennimoldReturns);
    return found.found();
}

bool SculptingController::hasFennimold2() const
{
    return SculptingProgram{m_fennimoldFolder, m_fennimoldProgram}.readsRealHeights();
}

// ---- Job numbers ----

int SculptingController::nextFennimoldJob()
{
    const QList<int> existing = jobFileNumbers(libraryFolder(), QString());
    if (!existing.isEmpty())
        g_nextJob = std::max(g_nextJob, existing.last() + 1);
    return g_nextJob;
}

void SculptingController::resetFennimoldJobCounter()
{
    g_nextJob = 1;
}

// ---- Launching ----

void SculptingController::launchPatternFennimold()
{
    launchPatternFennimold(
        Pattern(QStringLiteral("newPat"), 300, 300, static_cast<const float*>(nullptr), 0, 0, 0, 0, 0));
}

bool SculptingController::launchPatternFennimold(const Pattern& pattern)
{
    const QString key = pattern.name;
    // A number above every file already in the folder: a result kept from an
    // earlier run is never taken for this job's.
    const int job = nextFennimoldJob();
    ++g_nextJob;

    if (m_fennimoldFolder.isEmpty())
        return false;
    if (m_fennimoldJobs.size() >= MaxJobs) {
        Prompts::instance().message(Prompts::Kind::Warning, nullptr, TooManyInstances, QString(), {tr("OK")});
        return false;
    }
    reapDeadFennimoldJobs();
    if (m_fennimoldJobs.contains(key)) {
        Prompts::instance().message(Prompts::Kind::Warning, nullptr, AlreadyOpen, QString(), {tr("OK")});
        return false;
    }
    offerKeptFennimoldReturns();

    const QString folder = libraryFolder();
    const QString handOff = folder + handOffName(job);
    const QString result = folder + returnName(job);
    if (QFile::exists(result))
        QFile::remove(result);

    {
        QFile file(handOff);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        QDataStream stream(&file);
        pattern.toPtr(stream, QString(), !hasFennimold2());
        file.close();
        // A half-written hand-off is no pattern for the program to open.
        if (stream.status() != QDataStream::Ok || file.error() != QFileDevice::NoError) {
            qWarning("Fennimold: could not write \"%s\"", qPrintable(handOff));
            QFile::remove(handOff);
            return false;
        }
    }

    // The program is one executable file given its arguments as a list:
    // nothing here passes through a shell.
    auto* process = new QProcess(this);
    process->setWorkingDirectory(m_fennimoldFolder);
    process->setProgram(SculptingProgram{m_fennimoldFolder, m_fennimoldProgram}.executable());
    process->setArguments({handOff, result, key});
    // What the program prints goes to our own output instead of a pipe no
    // one reads, which would stall it once full.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QIODevice::ReadWrite);
    if (!process->waitForStarted(StartWaitMs)) {
        qWarning("Fennimold: \"%s\" did not start: %s", qPrintable(process->program()),
                 qPrintable(process->errorString()));
        Prompts::instance().message(Prompts::Kind::Warning, nullptr, CouldNotLaunch, QString(), {tr("OK")});
        delete process;
        return false;
    }

    m_fennimoldJobs[key] = process;
    startFennimoldWatch();
    m_fennimoldJobNumbers[key] = job;
    connect(process, &QProcess::finished, this, &SculptingController::importFromFennimold);
    return true;
}

// ---- Watching the jobs ----

void SculptingController::startFennimoldWatch()
{
    if (!m_fennimoldWatch) {
        m_fennimoldWatch = new QTimer(this);
        m_fennimoldWatch->setInterval(WatchIntervalMs);
        connect(m_fennimoldWatch, &QTimer::timeout, this, &SculptingController::checkFennimoldReturns);
    }
    if (!m_fennimoldWatch->isActive())
        m_fennimoldWatch->start();
}

void SculptingController::checkFennimoldReturns()
{
    reapDeadFennimoldJobs();
    if (m_fennimoldJobs.isEmpty()) {
        if (m_fennimoldWatch)
            m_fennimoldWatch->stop();
        return;
    }
    const QString folder = libraryFolder();
    for (auto it = m_fennimoldJobs.cbegin(); it != m_fennimoldJobs.cend(); ++it) {
        const QString& key = it.key();
        QProcess* process = it.value();
        if (!process || process->state() != QProcess::Running)
            continue;
        if (!m_fennimoldJobNumbers.contains(key))
            m_fennimoldJobNumbers[key] = 0;
        const qint64 size = fileSize(folder + returnName(m_fennimoldJobNumbers.value(key)));
        if (size <= 0) {
            m_fennimoldReturnSizes.remove(key);
            continue;
        }
        const qint64 previous = m_fennimoldReturnSizes.value(key, -1);
        m_fennimoldReturnSizes[key] = size;
        if (size != previous)
            continue;
        // The result has not grown for a tick: the program is done with it.
        if (m_fennimoldCloseAsked.value(key)) {
            qDebug("Fennimold \"%s\" did not close; killing it so the pattern can be imported", qPrintable(key));
            process->kill();
            m_fennimoldCloseAsked[key] = 0;
        } else {
            qDebug("Fennimold pattern \"%s\" is back (%lld bytes) but Fennimold is still running; asking it to close",
                   qPrintable(key), size);
            process->terminate();
            m_fennimoldCloseAsked[key] = 1;
        }
    }
}

void SculptingController::reapDeadFennimoldJobs()
{
    QStringList dead;
    for (auto it = m_fennimoldJobs.cbegin(); it != m_fennimoldJobs.cend(); ++it)
        if (!it.value() || it.value()->state() == QProcess::NotRunning)
            dead.append(it.key());
    const QString folder = libraryFolder();
    for (const QString& key : dead) {
        const int job = m_fennimoldJobNumbers.value(key);
        if (fileSize(folder + returnName(job)) > 0) {
            // From a timer: the import edits the board beside no render.
            BoardRenderService::cancelRendersForEdit();
            importFromFennimold();
        }
        if (!m_fennimoldJobs.contains(key))
            continue;
        qDebug("Fennimold for \"%s\" is gone with nothing to import; reaping the job", qPrintable(key));
        delete m_fennimoldJobs.take(key);
        QFile::remove(folder + handOffName(job));
        m_fennimoldJobNumbers.remove(key);
        m_fennimoldCloseAsked.remove(key);
        m_fennimoldReturnSizes.remove(key);
    }
}

// ---- Taking the pattern back ----

void SculptingController::importFromFennimold()
{
    auto ended = std::find_if(m_fennimoldJobs.begin(), m_fennimoldJobs.end(), [](QProcess* process) {
        return !process || process->state() == QProcess::NotRunning;
    });
    if (ended == m_fennimoldJobs.end())
        return;
    const QString key = ended.key();
    QProcess* process = ended.value();
    const int job = m_fennimoldJobNumbers.value(key);
    m_fennimoldJobs.erase(ended);
    m_fennimoldJobNumbers.remove(key);
    m_fennimoldCloseAsked.remove(key);
    m_fennimoldReturnSizes.remove(key);
    if (!process)
        return;
    // The call may come from this process's own finished signal.
    process->disconnect(this);
    process->deleteLater();

    const QString folder = libraryFolder();
    const QString result = folder + returnName(job);
    if (QFile::exists(result)) {
        // Gone whether or not the user saved it, unless there was no library
        // to save into: then a later run offers it again.
        if (offerReturnedPattern(result, key) == PatternOffer::NoLibrary)
            TykSettings().setValue(keptNameKey(job), key);
        else
            QFile::remove(result);
    }
    const QString handOff = folder + handOffName(job);
    if (QFile::exists(handOff))
        QFile::remove(handOff);
}

void SculptingController::offerKeptFennimoldReturns()
{
    const QString folder = libraryFolder();
    QList<int> running;
    for (auto it = m_fennimoldJobs.cbegin(); it != m_fennimoldJobs.cend(); ++it)
        running.append(m_fennimoldJobNumbers.value(it.key()));
    for (int job : jobFileNumbers(folder, QStringLiteral("from"))) {
        if (running.contains(job) || m_fennimoldOffered.contains(job))
            continue;
        m_fennimoldOffered.append(job);
        const QString path = folder + returnName(job);
        TykSettings settings;
        const QString name =
            settings.value(keptNameKey(job), QFileInfo(path).completeBaseName()).toString();
        qDebug("Fennimold: offering the pattern \"%s\" kept in %s", qPrintable(name), qPrintable(path));
        // Hours of sculpting: only a save or a file with no pattern in it
        // lets the result go; a declined one is offered again next run.
        const PatternOffer offer = offerReturnedPattern(path, name);
        if (offer == PatternOffer::Declined || offer == PatternOffer::NoLibrary)
            continue;
        QFile::remove(path);
        settings.remove(keptNameKey(job));
    }
}

// ---- Shutdown ----

void SculptingController::endFennimoldJobs()
{
    if (m_fennimoldWatch)
        m_fennimoldWatch->stop();
    const QString folder = libraryFolder();
    for (auto it = m_fennimoldJobs.cbegin(); it != m_fennimoldJobs.cend(); ++it) {
        const QString& key = it.key();
        QProcess* process = it.value();
        if (process) {
            process->disconnect();
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(TerminateWaitMs)) {
                    process->kill();
                    process->waitForFinished(KillWaitMs);
                }
            }
            delete process;
        }
        const int job = m_fennimoldJobNumbers.value(key);
        const QString result = folder + returnName(job);
        const QString handOff = folder + handOffName(job);
        if (QFile::exists(result)) {
            qDebug("Fennimold pattern \"%s\" came back but was not imported; keeping %s", qPrintable(key),
                   qPrintable(result));
            TykSettings().setValue(keptNameKey(job), key);
        }
        if (QFile::exists(handOff))
            QFile::remove(handOff);
    }
    m_fennimoldJobs.clear();
    m_fennimoldJobNumbers.clear();
    m_fennimoldCloseAsked.clear();
    m_fennimoldReturnSizes.clear();
}
