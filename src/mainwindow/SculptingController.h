// Handing a relief to the separate pattern-sculpting program and taking the
// edited relief back. Each job writes the pattern to "toFennimold_N.ptr" in
// the library folder and starts the program with that file, the file it is to
// write ("fromFennimold_N.ptr") and the pattern's name. A one-second watch
// notices a result, asks a program that keeps running to close, and the ended
// job's pattern is offered for saving into the library. At shutdown, or when
// the controller goes, the jobs still running are ended and their results
// kept for the next run.
#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>


class CommandRegistry;
class Pattern;
class QAction;
class QProcess;
class QTimer;

class SculptingController : public QObject {
    Q_OBJECT
public:
    // The commands are told that the program was looked for (occasion
    // Sought): the launch command's rule reads whether it was found. The
    // registry is made before the controller and outlives it.
    explicit SculptingController(CommandRegistry& commands);
    // Ends every running job first: a job's end never reaches a window
    // half taken apart.
    ~SculptingController() override;

    // Looks for the pattern-sculpting program under the applications folder
    // (the setting "/settings/applicationsFolder", "/Applications" by default)
    // and enables "Launch Pattern Fennimold" when it is there.
    bool findPatternFennimold();
    bool findPatternFennimold2();
    static QString applicationsFolder();
    // Whether an installed sculpting program was found.
    bool sculptingProgramFound() const;
    QString fennimoldFolder() const { return m_fennimoldFolder; }
    QString fennimoldProgram() const { return m_fennimoldProgram; }
    // True when the program to start reads real-number heights (its name
    // holds "fennimold2" or "fennimold3").
    bool hasFennimold2() const;

    // Hands a pattern to the program; true when it started.
    bool launchPatternFennimold(const Pattern& pattern);
    // The running jobs by pattern name, and a job's number (0 when unknown).
    const QMap<QString, QProcess*>& fennimoldJobs() const { return m_fennimoldJobs; }
    int fennimoldJobNumber(const QString& key) const { return m_fennimoldJobNumbers.value(key); }
    // The watch timer; null before the first job started.
    QTimer* fennimoldWatch() const { return m_fennimoldWatch; }
    // Creates the watch timer on first use and starts it when it is idle.
    void startFennimoldWatch();
    // Imports or forgets the jobs whose program has ended.
    void reapDeadFennimoldJobs();
    // Offers each result the program left from an earlier run for saving
    // into the library, once per run; a declined one stays for the next run.
    void offerKeptFennimoldReturns();
    // The job number the next launch takes (one past every hand-off or
    // result file already in the library folder), and a fresh start of the
    // process-wide counter.
    static int nextFennimoldJob();
    static void resetFennimoldJobCounter();
    // Ends every running job at shutdown; a returned pattern stays on disk.
    void endFennimoldJobs();

public slots:
    // Hands a new blank pattern to the program.
    void launchPatternFennimold();
    // The watch tick: asks a program whose result stopped growing to close,
    // and kills one that was asked and still runs.
    void checkFennimoldReturns();
    // Imports the pattern of the first ended job.
    void importFromFennimold();

private:
    CommandRegistry& m_commands;
    QString m_fennimoldFolder;
    QString m_fennimoldProgram;
    QMap<QString, QProcess*> m_fennimoldJobs;
    QMap<QString, int> m_fennimoldJobNumbers;
    QMap<QString, qint64> m_fennimoldReturnSizes;
    QMap<QString, int> m_fennimoldCloseAsked;
    QTimer* m_fennimoldWatch = nullptr;
    // Results of earlier runs already offered in this one.
    QList<int> m_fennimoldOffered;
};
