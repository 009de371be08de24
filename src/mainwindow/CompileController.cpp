/*
 * Takes a board from the compile command to a result that can be carved, by one of two routes: a
 * project for the board's own machine, offered through a card dialog, or G-code files for a
 * defined machine. Both commit the edit in progress, run checkBoard, compile under a busy window
 * and emulate the programs for their carve times before asking where the result goes. Prompts and
 * waits process events, so the board may vanish meanwhile; a QPointer guard tells the later steps.
 * The card dialog calls back into compile, which finds the board through m_compileBoard. Tiled
 * boards are compiled strip by strip through the carve band, which is cleared afterwards.
 */
#include "mainwindow/CompileController.h"

#include "board/Board.h"
#include "compiler/Piece.h"
#include "compiler/Script.h"
#include "compiler/Script4.h"
#include "core/FileCopy.h"
#include "core/MachineDefinitions.h"
#include "core/MachineTargets.h"
#include "core/MemoryStatus.h"
#include "core/MessageCatalogue.h"
#include "core/TykSettings.h"
#include "core/dialogs/Prompts.h"
#include "link/dialogs/BoardSizePages.h"
#include "link/dialogs/ChooseMachineDialog.h"
#include "link/dialogs/ChooseQualityDialog.h"
#include "link/dialogs/FileDialog.h"
#include "link/dialogs/GCodeDestination.h"
#include "link/dialogs/QualityNames.h"
#include "link/dialogs/RotaryDialog.h"
#include "link/dialogs/UseJigDialog.h"
#include "machine/host/Emulator.h"
#include "machine/host/KTEmulator.h"
#include "mainwindow/CompileBusyDialog.h"
#include "mainwindow/MainFormShell.h"
#include "platform/ribbon/RibbonMainWindow.h"
#include "views/BoardWin.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>

namespace {

// These numbers go to the prompts as message ids, so they have to stay in step with the message
// catalogue.
constexpr MessageID kHidden = 46;
constexpr MessageID kTooDeep = 47;
constexpr MessageID kOffBoard = 48;
constexpr MessageID kConform = 49;
constexpr MessageID kProjectError = 50;
constexpr MessageID kEmulatorError = 51;
constexpr MessageID kProjectBlank = 52;
constexpr MessageID kNoGCode = 90;
constexpr MessageID kNoMachines = 91;
constexpr MessageID kMissingMachine = 92;
constexpr MessageID kInvalidMachine = 93;
constexpr MessageID kSkipRasters = 94;
constexpr MessageID kZLoad = 96;

// Returned by reference so that setPhysicalMemoryQuery can assign through it; while the function
// held here is empty, physicalMemory asks the system instead.
std::function<unsigned long long()>& memoryQuery()
{
    static std::function<unsigned long long()> query;
    return query;
}

// A total that memStatus leaves at 0 comes back as 0, which confirmFullResPreview takes as an
// unknown size and does not limit the preview by.
unsigned long long physicalMemory()
{
    if (memoryQuery())
        return memoryQuery()();
    unsigned long long total = 0;
    memStatus(&total, nullptr);
    return total;
}

// A list of names as one catalogue argument: each name on its own line.
QString nameList(const QList<QString>& names, const QString& unnamed)
{
    QString text;
    for (const QString& name : names)
        text += (name.isEmpty() ? unnamed : name) + QLatin1Char('\n');
    return MessageCatalogue::joinArgs({text});
}

QString patternList(const QList<QString>& names)
{
    return nameList(names, QCoreApplication::translate("MainForm", "Un-Named Pattern"));
}

int ask(Prompts::Kind kind, QWidget* parent, MessageID id, const QString& args = QString(),
            const QStringList& buttons = {QStringLiteral("OK")})
{
    // The answer is the index of the button pressed. Callers compare it with 0, the first button:
    // with Ok and Cancel anything but 0 stops the compile, while in the z load question, where Go
    // Back comes first, 0 is the answer that stops it.
    return Prompts::instance().message(kind, parent, id, args, buttons, 0, -1);
}

// Names for a plain box: quoted, comma-separated.
QString quotedNames(const QList<QString>& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << QStringLiteral("\"%1\"").arg(name.isEmpty()
                                                 ? QCoreApplication::translate("MainForm", "Un-Named Pattern")
                                                 : name);
    return quoted.join(QStringLiteral(", "));
}

// What a compile that wrote no cut says when the board does hold carvings:
// it failed, and names what failed (those without a bit first among the
// reasons); empty when the board holds none, so that the project is blank.
QString nothingCarvedText(const Board* board, const QString& builderError)
{
    QList<QString> withoutBit;
    // Without a board the list is empty, so the text is empty too and the caller reports a blank
    // project.
    const QList<QString> names = board ? board->carvingsMeantToCarve(&withoutBit) : QList<QString>();
    if (names.isEmpty())
        return {};
    QString text = QCoreApplication::translate("MainForm", "Nothing could be compiled from the carvings on the board: %1.")
                       .arg(quotedNames(names));
    if (!withoutBit.isEmpty())
        text += QStringLiteral("\n\n") +
                QCoreApplication::translate("MainForm",
                                            "These have no bit to cut with: %1.  Choose a bit for each of them; "
                                            "the bit library \"hbbits.xml\" may be missing beside the program.")
                    .arg(quotedNames(withoutBit));
    if (!builderError.isEmpty())
        text += QStringLiteral("\n\n") + builderError;
    return text;
}

// A compile with nothing to carve: "Project Blank" only when the board holds
// no carving meant to cut, else the failure with what failed.
void reportNothingCarved(QWidget* parent, const Board* board, const QString& builderError, const QString& okText)
{
    const QString failed = nothingCarvedText(board, builderError);
    if (failed.isEmpty())
        ask(Prompts::Kind::Critical, parent, kProjectBlank);
    else
        Prompts::instance().box(Prompts::Kind::Critical, parent,
                                QCoreApplication::translate("MainForm", "Cannot Compile"), failed, {okText});
}

const QString& qualitiesStillOffered()
{
    static const QString text = QCoreApplication::translate(
        "MainForm", "The qualities that did compile are still offered, and the project can be carved at one of those.");
    return text;
}

// The progress dialog of an emulation: window-modal, so the page of the
// board cannot be closed while the emulator runs over it.
std::unique_ptr<QProgressDialog> emulationDialog(QWidget* parent, const QString& title, const QString& label)
{
    auto dialog = std::make_unique<QProgressDialog>(parent);
    dialog->setWindowTitle(title);
    // The progress dialog takes ownership of the label, so nobody here deletes it.
    dialog->setLabel(new QLabel(label));
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::CustomizeWindowHint);
    dialog->setWindowModality(Qt::WindowModal);
    // Without these two the dialog would reset and hide itself on reaching its maximum, which
    // estimateCarveTimes does after its last program; the callers decide themselves when it goes.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(0);
    dialog->show();
    dialog->repaint();
    // Lets the dialog be painted before the work starts. Events handled here may also close the
    // board, so a caller has to look at its guard before it uses the board again.
    QCoreApplication::processEvents();
    return dialog;
}

// The outcome of one emulator run waited for under a progress dialog.
enum class RunEnd { Finished, Cancelled, BoardGone };

// Waits for a started emulator in slices, processing events between them.
// A cancel, or the board going away, aborts the run and waits for its
// thread without limit. `tick` runs once a second of the run.
RunEnd waitForEmulator(Emulator& emulator, QProgressDialog& dialog, int sliceMs, const QPointer<Board>& board,
                       const std::function<void()>& everySecond, const std::function<void()>& everySlice)
{
    // Measures the time since the last everySecond call, not the whole run. With slices of 20 ms
    // the callback comes at the first slice that ends at or after 1000 ms.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // A run that finished is still BoardGone when the board went away during the previous
        // round: the callbacks may call setValue, and that processes events on a modal
        // QProgressDialog.
        if (emulator.wait(sliceMs))
            return board ? RunEnd::Finished : RunEnd::BoardGone;
        QCoreApplication::processEvents();
        if (dialog.wasCanceled() || !board) {
            emulator.abort();
            // The emulator lives on the caller's stack, and destroying a QThread that still runs
            // ends the program, so the function may not return before the thread has stopped.
            emulator.wait();
            return board ? RunEnd::Cancelled : RunEnd::BoardGone;
        }
        if (everySlice)
            everySlice();
        if (everySecond && clock.elapsed() >= 1000) {
            clock.restart();
            everySecond();
        }
    }
}

// Emulates the newer line's programs in turn (at most four, one carve time
// each) under the dialog; stops at the first error, cancel or vanished board.
RunEnd emulatePrograms(const QList<QByteArray>& programs, QProgressDialog& dialog, const QPointer<Board>& guard,
                       QList<int> (&times)[4], Error& error)
{
    qDebug("Emulating ...");
    for (int i = 0; i < programs.size() && i < 4 && !error && guard; ++i) {
        if (dialog.wasCanceled())
            return RunEnd::Cancelled;
        Emulator emulator(programs.at(i));
        // The first program runs at level 2 and the second at level 3, the same pairing
        // estimateCarveTimes makes with its own counter.
        emulator.setQuality(Emulator::QualEnum(i + 2));
        emulator.start(QThread::InheritPriority);
        // The bar moves one step a second from 50 times the index: after a first run of 30 s it
        // stands at 30, then jumps to 50 for the second program.
        int progress = 50 * i;
        dialog.setValue(progress);
        const RunEnd end = waitForEmulator(emulator, dialog, 20, guard, [&] {
            const QString status = emulator.status();
            qDebug("Emulator Status = %s", qPrintable(status));
            dialog.setValue(++progress);
            dialog.setLabelText(simulationStatusText(status));
        }, nullptr);
        if (end != RunEnd::Finished)
            return end;
        // The time is appended even when the run ended in an error, so callers have to look at the
        // error before they read the times.
        error = emulator.getError();
        times[i].append(emulator.getRuntime());
    }
    // Finished is also the answer when the loop stopped for an emulator error or a vanished board;
    // callers therefore test the error and their guard as well as this value.
    return RunEnd::Finished;
}

// Compiles the board's programs for a version: both qualities of a relief
// board, or the single program.
QList<QByteArray> compilePrograms(Board* board, int version, QString& error)
{
    // compileMulti can return programs and an error text together, when one quality compiled and
    // another did not; compileReported tells that case from a full failure.
    if (board->hasRaster())
        return board->compileMulti(error, version);
    QList<QByteArray> programs;
    const QByteArray program = board->compile(error, version);
    // An empty program is left out, so that an empty list means a failed compile for both kinds of
    // board.
    if (!program.isEmpty())
        programs.append(program);
    return programs;
}

// Compiles the board's programs under the busy dialog and reports a failed
// or partial compile; empty when there is nothing to go on with (the board
// went away, or nothing compiled).
QList<QByteArray> compileReported(QWidget* parent, Board* board, int version, const QPointer<Board>& guard,
                                  const QString& okText, bool* blank = nullptr)
{
    QString error;
    QList<QByteArray> programs;
    // The flag is shared by all compiles. Clearing it first keeps a blank result of an earlier
    // compile from being read as the result of this one.
    Script4::lastCompileBlank = false;
    {
        // The block ends the busy window before any message is shown; it is application-modal and
        // would otherwise still be up beside the prompt.
        CompileBusyDialog busy(parent, QString());
        programs = compilePrograms(board, version, error);
    }
    if (!guard)
        return {};
    Prompts& prompts = Prompts::instance();
    // Nothing to carve (a strip without carvings): blank, not a failure.
    if (programs.isEmpty() && version >= 4 && Script4::lastCompileBlank) {
        // Carvings that wrote no cut (no bit, a missing data file) failed.
        if (const QString failed = nothingCarvedText(board, error); !failed.isEmpty()) {
            prompts.box(Prompts::Kind::Critical, parent, QCoreApplication::translate("MainForm", "Cannot Compile"),
                        failed, {okText});
            return {};
        }
        // A caller that passes blank gives the message itself and can go on, as the strip loop of
        // fileCompileProject does; without it the message is given here. Either way the list is
        // empty.
        if (blank)
            *blank = true;
        else
            ask(Prompts::Kind::Critical, parent, kProjectBlank);
        return {};
    }
    if (programs.isEmpty()) {
        // The builder's own text is preferred as it names the cause; the general catalogue message
        // stands in when there is none.
        if (!error.isEmpty())
            prompts.box(Prompts::Kind::Critical, parent, QCoreApplication::translate("MainForm", "Cannot Compile"),
                        error, {okText});
        else
            ask(Prompts::Kind::Critical, parent, kProjectError);
        return {};
    }
    // Programs together with an error text mean that some qualities failed. The user is warned and
    // the caller carries on with those that compiled.
    if (!error.isEmpty())
        prompts.box(Prompts::Kind::Warning, parent, QCoreApplication::translate("MainForm", "Quality Not Available"),
                    error + QStringLiteral("\n\n") + qualitiesStillOffered(), {okText});
    return programs;
}

// The card dialog numbers the newer line's two programs 1 and 2 ("Good
// (Softwood)" and "Best (Hardwood)"); the compiler made them at Draft and
// Good.
QualityEnum newerLineProgramQuality(QualityEnum cardQuality)
{
    return cardQuality >= QUALITY_BEST ? QUALITY_GOOD : QUALITY_DRAFT;
}

// Whether a path lies in the compile output folder, which every compile
// empties.
bool insideGCodeFolder(const QString& path)
{
    // The path is compared twice, once as written and once with symbolic links resolved, so that a
    // link leading into the folder is recognised too.
    const QString folder = QDir::cleanPath(QFileInfo(TykSettings::libraryDir() + QStringLiteral("/gcode"))
                                               .absoluteFilePath());
    QString dir = QDir::cleanPath(QFileInfo(path).absolutePath());
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalDir = QFileInfo(dir).canonicalFilePath();
    auto within = [](const QString& d, const QString& f) {
        // The added slash keeps a neighbour out: "/lib/gcode/a" is within "/lib/gcode" but
        // "/lib/gcode2" is not. canonicalFilePath is empty for a path that does not exist, and
        // without the empty test two such paths would count as equal.
        return !f.isEmpty() && (d == f || d.startsWith(f + QLatin1Char('/')));
    };
    return within(dir, folder) || within(canonicalDir, canonicalFolder);
}

} // namespace

CompileController::CompileController(MainFormShell& window, std::function<OptionControls()> optionControls)
    : m_window(window)
    , m_optionControls(std::move(optionControls))
{
}

void CompileController::showCompileOptions(const Board* board)
{
    // The controls are asked for at each call, and each of them may be null, so the function works
    // with a ribbon that has only some of them.
    const OptionControls controls = m_optionControls();
    if (board) {
        if (QComboBox* machines = controls.machines) {
            // A target that is not in the list leaves the box at its present entry.
            const int index = machines->findText(board->machineTarget, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (index >= 0)
                machines->setCurrentIndex(index);
        }
        const bool newerLine = board->isTarvish() || board->isTarvish2();
        if (controls.cleaningPass) {
            controls.cleaningPass->setEnabled(true);
            controls.cleaningPass->setToolTip(tr("Use cleaning pass for rasters"));
            controls.cleaningPass->setChecked(board->cleaningPass);
        }
        if (controls.skipRasters) {
            // For a board outside the newer line the box shows unchecked even if the board has
            // skipRaster set; the board's own value is not changed here. Without a board just this
            // box is reset, and the machine and cleaning pass controls keep what they show.
            controls.skipRasters->setEnabled(newerLine);
            controls.skipRasters->setChecked(newerLine && board->skipRaster);
        }
    } else if (controls.skipRasters) {
        controls.skipRasters->setEnabled(false);
        controls.skipRasters->setChecked(false);
    }
}

QWidget* CompileController::window() const
{
    return m_window.ribbon();
}

// ---- Small services ----

void CompileController::setPhysicalMemoryQuery(std::function<unsigned long long()> query)
{
    // An empty function brings back the system's own figure.
    memoryQuery() = std::move(query);
}

// Text typed into a line edit or spin box may not have reached the board while the field has the
// focus. Clearing the focus makes the field finish its edit, so this has to run before the board
// is checked or compiled. With no focus widget both casts give null and nothing happens.
void CompileController::commitPendingEdits()
{
    QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus))
        focus->clearFocus();
}

bool CompileController::confirmEdgeClipping(const QList<QString>& names)
{
    // With nothing clipped the answer is yes without a question; checkBoard relies on this when it
    // skipped the validation that fills the list.
    if (names.isEmpty())
        return true;
    QString list;
    for (const QString& name : names)
        list += (name.isEmpty() ? tr("Un-Named Carving") : name) + QLatin1Char('\n');
    const QString text = tr("These will be cut off at the board edge:") + QStringLiteral("\n\n") + list
                         + tr("\nThe part outside the board is not carved.");
    const bool go = Prompts::instance().box(Prompts::Kind::Warning, window(), tr("Carvings reach past the board"), text,
                                            {tr("Continue"), tr("Cancel")}, 0, 1)
                    == 0;
    qDebug("edge clipping: %d carving(s) reach past the board -- %s", int(names.size()),
           go ? "continuing" : "cancelled");
    return go;
}

// Gives the length in inches a board needs so that the carving stays 3.5 in from both ends. For a
// length of 24, xMax 22 and xMin 2, the far end gives 22 - 24 + 3.5 + 24 = 25.5 and the near end
// adds 1.5, so 27. With xMax 20 and xMin 4 the result is 24, the length itself.
double CompileController::rollerLength(double length, double xMax, double xMin)
{
    double needed = length;
    if (xMax > length - 3.5)
        needed = xMax - length + 3.5 + length;
    if (xMin < 3.5)
        needed += 3.5 - xMin;
    return needed;
}

// fileCompileProject uses this to decide whether to offer the G-code machines, and
// fileCompileGCode to refuse a board it was called for directly, so both keep to one rule.
bool CompileController::boardSupportsGCode(Board* board) const
{
    if (!board)
        return false;
    return m_window.machineTargets()->targetVersion(board->machineTargetName()) >= 4 && !board->rotary && !board->fourthAxis;
}

// ---- Preview memory guard ----

bool CompileController::confirmFullResPreview(Board* board)
{
    if (!board)
        return true;
    unsigned long long estimate = 0;
    // Adds six bytes for each unit cell of the faces that hold a grid. The casts come before the
    // multiplication, so that the product is made in 64 bits and a large face cannot overflow an
    // int. A face of 12000 by 3000 units counts 216000000 bytes, shown as 206 MB.
    for (int f = 0; f < Board::FaceCount; ++f)
        if (!board->grids[f].isEmpty())
            estimate += static_cast<unsigned long long>(board->faceWidthUnits(f))
                        * static_cast<unsigned long long>(board->faceHeightUnits(f)) * 6ULL;
    const unsigned long long memory = physicalMemory();
    // With no grid to draw, or a memory size that is unknown, there is nothing to judge by and the
    // preview is allowed.
    if (estimate == 0 || memory == 0)
        return true;
    const qint64 megabytes = static_cast<qint64>(estimate / 1048576.0 + 0.5);
    // With 9 GB of memory a third is 3 GB: an estimate up to 3 GB passes silently, one above 3 and
    // up to 6 GB is put to the user, and one above 6 GB is declined. Dividing before doubling
    // avoids an overflow.
    const unsigned long long third = memory / 3;
    if (estimate > third * 2) {
        Prompts::instance().box(
            Prompts::Kind::Warning, window(), tr("Not enough memory for full-resolution preview"),
            tr("Full-resolution preview of this board needs about %1 MB \u2014 more than two-thirds of this "
               "computer's memory. Turning it on would likely swap and freeze the computer.\n\nCreate the board "
               "at a lower resolution to see it at full detail.")
                .arg(megabytes),
            {tr("OK")});
        return false;
    }
    if (estimate <= third)
        return true;
    return Prompts::instance().box(Prompts::Kind::Warning, window(), tr("Large full-resolution preview"),
                                   tr("Full-resolution preview of this board will use about %1 MB of memory and "
                                      "may be slow to update.\n\nTurn it on anyway?")
                                       .arg(megabytes),
                                   {tr("Yes"), tr("No")}, 1, 1)
           == 0;
}

// ---- Carve-time estimate ----

void CompileController::estimateCarveTimes(Board* board, int* out)
{
    // The caller provides room for four values. A quality stays at -1 when it was not compiled,
    // was cancelled or failed in the emulator, so that it differs from a time of 0.
    for (int i = 0; i < 4; ++i)
        out[i] = -1;
    if (!board)
        return;
    QPointer<Board> guard(board);
    const int version = m_window.machineTargets()->targetVersion(board->machineTargetName());
    if (version < 1) {
        qDebug("template carve estimate: no compile version for machine %s", qPrintable(board->machineTargetName()));
        return;
    }
    QString error;
    const QList<QByteArray> programs = compilePrograms(board, version, error);
    if (programs.isEmpty()) {
        qDebug("template carve estimate: compile produced nothing (%s)", qPrintable(error));
        return;
    }
    // The older line's program is timed by its own emulator, all four
    // qualities in one run on this thread.
    if (version == 3) {
        // This run blocks the thread and needs no progress dialog; if it fails all four values
        // stay at -1.
        KTEmulator emulator(programs.first());
        if (emulator.run())
            for (int q = 1; q <= 4; ++q)
                out[q - 1] = emulator.getTimeSeconds(Emulator::QualEnum(q));
        return;
    }
    auto dialog = emulationDialog(window(), tr("Estimating Carve Time"), tr("Simulating the carve... please wait"));
    dialog->setRange(0, int(programs.size()));
    // At most three programs are timed, since their times go to out[1] to out[3].
    const int count = std::min<int>(3, int(programs.size()));
    for (int i = 1; i <= count; ++i) {
        // A cancel pressed between two runs ends the estimate too.
        if (dialog->wasCanceled() || !guard)
            return;
        Emulator emulator(programs.at(i - 1));
        // The level is i + 1 and its time goes to out[i], so a level always sits one below its
        // number, as with the older line above. The first program runs at level 2 and fills
        // out[1]; out[0] stays at -1 on this path.
        emulator.setQuality(Emulator::QualEnum(i + 1));
        emulator.start(QThread::InheritPriority);
        const RunEnd end = waitForEmulator(emulator, *dialog, 500, guard, nullptr,
                                           [&] { dialog->setLabelText(simulationStatusText(emulator.status())); });
        if (end != RunEnd::Finished)
            return;
        const QList<int> runtime = emulator.getRuntime();
        // A failed run leaves its -1 in place and the next program is still timed, unlike in
        // emulatePrograms, which stops at the first error.
        if (!emulator.getError() && !runtime.isEmpty())
            out[i] = runtime.first();
        dialog->setValue(i);
        QCoreApplication::processEvents();
    }
}

// ---- The compile command ----

bool CompileController::checkBoard(Board* board, const QPointer<Board>& guard, bool machineRoute, int version)
{
    // The finder comes first in the condition because it fills the list the message names; it
    // answers false when there is something to report. A dragster board is not asked about hidden
    // carvings.
    QList<QString> list;
    if (!board->findHiddenCarvings(list) && !board->isDragster()
        && ask(Prompts::Kind::Warning, window(), kHidden, patternList(list), {tr("Ok"), tr("Cancel")}) != 0)
        return false;
    // The question may have run for a while, so the board is looked at again before it is used.
    if (!guard)
        return false;
    if (machineRoute && board->skipRaster
        && ask(Prompts::Kind::Warning, window(), kSkipRasters, QString(), {tr("Ok"), tr("Cancel")}) != 0)
        return false;
    list.clear();
    // A depth failure stops the compile just for flat boards, and then only when carvings were
    // named. The message lists the reasons the check collected, not the plain names.
    if (QList<QString> reasons; !board->validateCarveDepth(list, &reasons) && !board->rotary && !board->fourthAxis
                                && !list.isEmpty()) {
        ask(Prompts::Kind::Critical, window(), kTooDeep, patternList(reasons));
        return false;
    }
    auto conforming = [&] {
        list.clear();
        if (!board->checkConform(list)) {
            ask(Prompts::Kind::Critical, window(), kConform, patternList(list));
            return false;
        }
        return true;
    };
    auto onBoard = [&] {
        QList<QString> clipped;
        list.clear();
        // On the machine route a version below 4 skips this validation; clipped then stays empty
        // and confirmEdgeClipping passes without a question. A failed validation that names no
        // carving does not stop the compile either.
        if ((!machineRoute || version >= 4) && !board->validateCarvings(list, &clipped) && !list.isEmpty()) {
            ask(Prompts::Kind::Critical, window(), kOffBoard, patternList(list));
            return false;
        }
        return confirmEdgeClipping(clipped) && guard;
    };
    // The order decides which message a board with both problems gets: the machine route reports
    // conforming first, the G-code route the carvings off the board. The second check is not run
    // when the first one fails.
    return machineRoute ? conforming() && onBoard() : onBoard() && conforming();
}

void CompileController::fileCompileProject()
{
    if (BoardWin* view = m_window.activeView(); view && view->board())
        fileCompileProject(view->board());
}

void CompileController::fileCompileProject(Board* board)
{
    if (!board)
        return;
    // Comes before anything reads the board, so that the checks and the compile see the value
    // being typed.
    commitPendingEdits();
    // The card dialog's callback carries no board. compile reads it from here, and so works on
    // this board even if another view has become the active one.
    m_compileBoard = board;
    // The record of the command in progress goes whenever the command does.
    struct Clear {
        QPointer<Board>& record;
        // Done in a destructor, as the function has many early returns and each of them has to
        // drop the record.
        ~Clear() { record = nullptr; }
    } clear{m_compileBoard};
    QPointer<Board> guard(board);
    Prompts& prompts = Prompts::instance();

    // The machine: the board's own, or a G-code machine when offered.
    QList<QString> machines{board->machineTargetName()};
    if (boardSupportsGCode(board))
        machines += TykSettings::machineNames();
    QString machine = board->machineTargetName();
    // With the board's own machine as the single entry there is nothing to choose, and neither the
    // dialog nor the stored setting is touched.
    if (machines.size() >= 2) {
        TykSettings settings;
        const QString stored =
            TykSettings::machineDisplayName(settings.value(QStringLiteral("/compile/machine")).toString());
        ChooseMachineDialog page(window(), "Choose Machine", true);
        page.setObjectName(QStringLiteral("Choose Machine"));
        page.setMachineList(machines);
        // The machine used last is proposed if this board can still be compiled for it; otherwise
        // the board's own target is.
        page.setMachine(machines.contains(stored) ? stored : board->machineTargetName());
        if (prompts.dialog(&page, QStringLiteral("Choose Machine")) == QDialog::Rejected || !guard) {
            qDebug("compile cancelled at machine selection");
            return;
        }
        machine = page.machine();
        settings.setValue(QStringLiteral("/compile/machine"), machine);
    }
    // Any name but the board's own target can only have come from the G-code machines, so the
    // other route takes over, with its own checks.
    if (machine != board->machineTargetName()) {
        qDebug("compiling for GCode machine %s", qPrintable(machine));
        fileCompileGCode(board, machine);
        return;
    }

    qDebug("board machine target is: %s", qPrintable(board->machineTargetName()));
    const int version = m_window.machineTargets()->targetVersion(board->machineTargetName());
    qDebug("compileVersion = %d", version);
    if (!checkBoard(board, guard, true, version))
        return;
    if (version >= 4) {
        // Keeps the figures of the face with the highest Z travel per inch; faces for which
        // zAxisLoad answers false do not count. From 1.0 in of Z per inch of travel on the user is
        // asked.
        Board::ZLoad kept;
        for (int f = 0; f < Board::FaceCount; ++f) {
            Board::ZLoad load;
            if (board->zAxisLoad(Board::Face(f), load) && load.zPerInch > kept.zPerInch)
                kept = load;
        }
        qDebug("z load: %.2f in of Z per in of travel (%.2f crossways), %.2f reversals/in, max depth %.4f in",
               kept.zPerInch, kept.zPerInchCross, kept.reversalsPerInch, kept.maxDepth);
        if (kept.zPerInch >= 1.0
            && ask(Prompts::Kind::Warning, window(), kZLoad, Board::zLoadWarning(kept),
                       {tr("Go Back"), tr("Carve It Anyway")})
                   == 0) {
            qDebug("compile cancelled on z load warning");
            return;
        }
    }
    if (!guard)
        return;

    // The strips.
    const int n = board->tiled && board->tileCount() >= 2 ? board->tileCount() : 1;
    // baseName cuts at the first dot, so "my.board.tvn" is offered as "my"; the G-code route uses
    // programName instead, which cuts at the last.
    const QString baseName = board->filePath().isEmpty() ? QStringLiteral("UnNamed")
                                                         : QFileInfo(board->filePath()).baseName();
    // The sizes of face 0 are in board units, and dividing by upm gives inches: with 100 units per
    // inch a W of 2400 is 24 in.
    const double upm = board->unitsPerInch();
    const double W = board->faceWidthUnits(0);
    const double H = board->faceHeightUnits(0);
    const double T = board->faceDepthUnits(0);

    // The answers to the jig questions. They live outside the strip loop so that Use Jig is
    // answered once and holds for the strips that follow. A width1 and length of 0 count as no jig
    // chosen.
    struct Jig {
        QString name;
        double width1 = 0, width2 = 0, length = 0, corner = 0;
        bool manual = false, probe = false, keepUnderRollers = false, needJig = false, settled = false;
    } jig;

    // The loop is left by break and not by return, because the carve band set for a strip has to
    // be cleared after it.
    for (int i = 0; i < n && guard; ++i) {
        QString caption = tr("Upload Compiled Board");
        QString name = baseName;
        if (n > 1) {
            int first = 0, end = 0, before = 0, after = 0;
            // The band is half open, from first up to but not including end. It has to be set
            // before the compile, and replaces that of the strip before.
            board->tileBand(i, first, end);
            board->tileSupportFor(i, before, after);
            board->setCarveBand(first, end, before, after);
            // The second of three strips of "lid" is named "lid_strip2of3".
            name = baseName + QStringLiteral("_strip%1of%2").arg(i + 1).arg(n);
            caption = tr("Upload Compiled Board - Strip %1 of %2").arg(i + 1).arg(n);
            qDebug("compiling tile %d of %d: Y band [%d, %d)", i + 1, n, first, end);
        }
        // Once settled, the jig put on the board for an earlier strip stays for the next ones. A
        // blank strip goes on to the next before settled is set, so the strip after it still
        // clears the jig and asks.
        if (!jig.settled)
            board->clearJig();
        // The G-code route turns this on and leaves it on, so a project compile has to turn it off
        // first.
        board->setGenerateGCodeOutput(false);

        QString error;
        QList<QByteArray> programs;
        // The compile ends by drawing the preview again in the background,
        // and that render rewrites the maps the jig question reads (after a
        // change of resolution they are blank until it is done). The preview
        // is drawn in line before the first question of the strip, and its
        // answer kept for the strip.
        int jigNeeded = -1;
        auto needJig = [&] {
            // -1 stands for not yet asked. The answer is held for one strip, because the next one
            // has another band and may need a different answer.
            if (jigNeeded < 0) {
                board->render(false, true);
                jigNeeded = guard && board->needJig() ? 1 : 0;
            }
            return jigNeeded == 1;
        };
        if (version == 3) {
            const QByteArray program = board->compile(error, 3);
            if (!guard)
                break;
            if (program.isEmpty()) {
                ask(Prompts::Kind::Critical, window(), kProjectError);
                break;
            }
            // The older line has one program for all four qualities; the quality chosen on the
            // card is written into it later, by compile through Script::setQualityKT.
            programs = {program, program, program, program};
        } else {
            if (board->rotary) {
                RotaryDialog page(window(), "Compile", true);
                // The width of the unrolled face is the circumference of the cylinder, so dividing
                // it by pi gives the diameter: a face 12.57 in wide belongs to stock of 4 in. The
                // smallest diameter is twice the depth that is left after the back depth is taken
                // off.
                const double maxDiameter = W / (upm * std::numbers::pi);
                const double minDiameter = 2 * (T - board->rotaryBackDepth * 0.0625) / upm;
                page.maxDiameter = maxDiameter;
                page.minDiameter = minDiameter;
                page.setMaxDiaLabel(maxDiameter);
                page.setMinDiaLabel(minDiameter);
                page.setMaterialDiameter(maxDiameter);
                qDebug("minDiameter = %f, maxDiameter = %f", minDiameter, maxDiameter);
                if (prompts.dialog(&page, QStringLiteral("Compile")) == QDialog::Rejected || !guard) {
                    qDebug("cancelled");
                    break;
                }
                qDebug("*** Rotary case: diameter = %f", page.materialDiameter());
                // Stored before compileReported runs, so that the board holds the chosen diameter
                // when it is compiled.
                board->rotaryStockDiameter = page.materialDiameter();
            } else if (board->fourthAxis || board->isTarvish2()) {
                board->setUseManualPlacement(true);
            }
            bool blank = false;
            programs = compileReported(window(), board, version, guard, tr("OK"), &blank);
            if (blank && guard) {
                // A blank strip does not stop the strips that follow.
                ask(Prompts::Kind::Critical, window(), kProjectBlank);
                continue;
            }
            // compileReported has already told the user why, so the command ends without another
            // message.
            if (programs.isEmpty())
                break;

            // Asked after the compile, because the roller question below needs the extent of the
            // compiled cuts, and just until an earlier strip has settled it.
            if (version == 4 && !jig.settled && !board->rotary && !board->fourthAxis) {
                UseJigDialog page(window(), "Use Jig", true);
                if (!needJig())
                    page.hideSacrificial();
                // The call to needJig draws the preview in line, and the board may be gone after
                // it.
                if (!guard)
                    break;
                if (board->isDoubleSided())
                    page.setUseFeelpoint(true);
                if (prompts.dialog(&page, QStringLiteral("Use Jig")) == QDialog::Rejected || !guard) {
                    qDebug("cancelled");
                    break;
                }
                // The page is gone at the end of this block, while the answers are needed by the
                // jig test below and by later strips, so they are copied out.
                jig.name = page.jigName();
                jig.width1 = page.jigWidth1Offset();
                jig.width2 = page.jigWidth2Offset();
                jig.length = page.jigLengthOffset();
                jig.corner = page.jigCornerOffset();
                jig.manual = page.useManualPlacement();
                jig.probe = page.useFeelpoint();
                // The programs compiled above do not know these answers; they serve the carve
                // times. For this version compile builds the project again from the board when the
                // card asks for it, and that is when the jig settings count.
                board->setJig(jig.name, float(jig.width1), float(jig.width2), float(jig.length),
                              float(jig.corner));
                board->setUseFeelpoint(jig.probe);
                board->setUseManualPlacement(jig.manual);

                // The distance to the rollers matters when the machine places the board itself and
                // no jig offsets were chosen.
                if (!jig.manual && jig.width1 == 0 && jig.length == 0) {
                    const double L = W / upm;
                    const double A = board->compiledXMax / upm;
                    const double B = board->compiledXMin / upm;
                    // A board of 24 in with cuts from 2 to 22 in would need 27 in, which is more
                    // than it has, so the question is put. Cuts from 4 to 20 in need just the 24
                    // and no question.
                    const double R = rollerLength(L, A, B);
                    bool goOn = true;
                    if (R > L) {
                        KeepUnderRollersDialog rollers(window(), "Keep Under Rollers", true);
                        rollers.setProjectSize(L, H / upm, T / upm, R);
                        goOn = prompts.dialog(&rollers, QStringLiteral("Keep Under Rollers")) != QDialog::Rejected;
                        jig.keepUnderRollers = rollers.keepUnderRollers();
                        if (!guard)
                            break;
                        board->setKeepUnderRollers(jig.keepUnderRollers);
                        if (!jig.keepUnderRollers && B < 1.0) {
                            MarginRequiredDialog margin(window(), "Margin Required", true);
                            // Without the rollers, 1 in is wanted before the first cut. With L of
                            // 24 and the first cut at 0.4 in, the size shown is 24 + 1 - 0.4 =
                            // 24.6 in.
                            margin.setProjectSize(L + 1.0 - B, H / upm, T / upm);
                            goOn = prompts.dialog(&margin, QStringLiteral("Margin Required")) != QDialog::Rejected
                                   && margin.accepted();
                            if (!goOn)
                                qDebug("Margin required: cancelled");
                        }
                    }
                    if (!goOn || !guard) {
                        qDebug("cancelled");
                        break;
                    }
                }
            }
        }

        // Not bound to settled: a strip that needs a jig is asked about even after an earlier one
        // was. needJig stands last because its first call in a strip renders the preview, which
        // the cheaper conditions can spare.
        if (!jig.manual && jig.width1 == 0 && jig.length == 0 && !board->rotary && !board->fourthAxis && needJig()) {
            NeedJigDialog page(window(), "Jig Needed", true);
            if (prompts.dialog(&page, QStringLiteral("Jig Needed")) == QDialog::Rejected || !guard) {
                qDebug("Jig needed ... cancelling");
                break;
            }
            jig.needJig = true;
        }
        qDebug("jig: %s, offsets %f %f %f %f, probe %s, manual %s, rollers %s, need jig %s", qPrintable(jig.name),
               jig.width1, jig.width2, jig.length, jig.corner, jig.probe ? "True" : "False",
               jig.manual ? "True" : "False", jig.keepUnderRollers ? "True" : "False",
               jig.needJig ? "True" : "False");

        // The carve times, by the emulated firmware of the machine line.
        QList<int> carveTimes[4];
        Error emulatorError;
        RunEnd end = RunEnd::Finished;
        {
            auto dialog = emulationDialog(window(), tr("Simulating Board"), tr("Compiling Board... please wait"));
            // Opening the dialog processed events, so the board may have gone before the emulator
            // was even started.
            if (!guard) {
                end = RunEnd::BoardGone;
            } else if (version == 3) {
                KTEmulator emulator(programs.first());
                QCoreApplication::processEvents();
                // The four entries of programs are the same bytes, so one run of the first gives
                // the times of all four qualities. It runs on this thread and cannot be cancelled.
                emulator.run();
                for (int q = 1; q <= 4; ++q)
                    carveTimes[q - 1].append(emulator.getTimeSeconds(Emulator::QualEnum(q)));
            } else {
                end = emulatePrograms(programs, *dialog, guard, carveTimes, emulatorError);
            }
            dialog->hide();
        }
        if (end != RunEnd::Finished || !guard)
            break;
        if (emulatorError) {
            ask(Prompts::Kind::Critical, window(), kEmulatorError, QString::number(int(emulatorError)));
            break;
        }
        // A first time that is missing or 0 means that the program cuts nothing; the card dialog
        // is not shown then, and the user is told what failed or that the project is blank.
        if (!carveTimes[0].isEmpty() && carveTimes[0].first() != 0) {
            auto card = std::make_unique<FileDialog>(window(), caption.toLatin1().constData(), true);
            // The signal hands program and error over by reference and the dialog uses them as
            // soon as it returns, so compile has to run inside the emit and not from the event
            // queue.
            connect(card.get(), &FileDialog::myCompile, this, &CompileController::compile, Qt::DirectConnection);
            card->setObjectName(QStringLiteral("Upload Compiled Board"));
            card->setWindowTitle(caption);
            card->setQuality(carveTimes);
            card->setFile(name, programs, version);
            prompts.dialog(card.get(), caption);
        } else {
            reportNothingCarved(window(), board, QString(), tr("OK"));
        }
        // Also reached after a strip that carved nothing, so the jig answers hold from the first
        // strip that got this far.
        jig.settled = true;
    }

    // Comes after a normal end and after a break alike. Without it the board would stay limited to
    // its last strip; the preview is then drawn in line for the whole board. A board that was not
    // cut into strips has no band and skips this.
    if (guard && board->hasCarveBand()) {
        board->setCarveBand(0, 0, 0, 0);
        board->setDirty();
        board->render(false, true);
    }
}

// Called by the card dialog, while fileCompileProject is still waiting in it, to make the bytes
// for the chosen quality. The newer line is compiled again with the name and times; the older line
// gets them written into the program it already has. Failure is told through error.
void CompileController::compile(unsigned int version, QByteArray& program, const QString& name, QList<int> carveTimes,
                       QualityEnum quality, QString& error)
{
    CompileBusyDialog busy(window(), tr("Preparing the project file..."));
    Board* board = m_compileBoard.data();
    if (!board) {
        if (BoardWin* view = m_window.activeView())
            board = view->board();
    }
    if (version >= 4) {
        // Emptied first, so that a failure cannot leave the program of the earlier compile to be
        // taken for this one.
        program.clear();
        if (!board) {
            error = tr("There is no board to compile.");
            return;
        }
        program = board->compile(version, name, newerLineProgramQuality(quality), carveTimes, error);
        // An empty program without a reason still has to be seen as a failure, so a general text
        // is put in.
        if (program.isEmpty() && error.isEmpty())
            error = tr("The project could not be compiled.  See log for details.");
        return;
    }
    // The kind is 2 for a rotary board, 1 for a dragster and 0 for any other or when there is no
    // board. Rotary is tested first and wins if both hold.
    const int kind = !board ? 0 : board->rotary ? 2 : board->isDragster() ? 1 : 0;
    if (!Script::setQualityKT(program, carveTimes, quality, kind))
        error = tr("The carve times could not be written into the program.  See log for details.");
}

// ---- The G-code route ----

void CompileController::fileCompileGCode()
{
    if (BoardWin* view = m_window.activeView(); view && view->board())
        fileCompileGCode(view->board(), QString());
}

// An empty machine means that the user is asked for one here; fileCompileProject passes the name
// that was already chosen in its own dialog.
void CompileController::fileCompileGCode(Board* board, const QString& machine)
{
    if (!board)
        return;
    commitPendingEdits();
    QPointer<Board> guard(board);
    Prompts& prompts = Prompts::instance();

    // Off the machine route the version is not looked at, so 0 will do: the carvings are always
    // checked against the board, and the question about skipped rasters is left out.
    if (!checkBoard(board, guard, false, 0))
        return;
    qDebug("board machine target is: %s", qPrintable(board->machineTargetName()));
    const int version = m_window.machineTargets()->targetVersion(board->machineTargetName());
    if (!boardSupportsGCode(board)) {
        qDebug("GCode not allowed for target %s (version %d, rotary %d, fourth axis %d)",
               qPrintable(board->machineTargetName()), version, int(board->rotary), int(board->fourthAxis));
        ask(Prompts::Kind::Critical, window(), kNoGCode);
        return;
    }
    qDebug("compileVersion = %d", version);
    const QStringList names = TykSettings::machineNames();
    for (const QString& name : names)
        qDebug("found machine definition %s", qPrintable(name));
    if (names.isEmpty()) {
        ask(Prompts::Kind::Critical, window(), kNoMachines);
        return;
    }
    QString chosen = machine;
    // Guards against a name that is not among the present definitions; the empty name passes, as
    // it is chosen below.
    if (!chosen.isEmpty() && !names.contains(chosen)) {
        qDebug("machine %s is no longer defined", qPrintable(chosen));
        ask(Prompts::Kind::Critical, window(), kMissingMachine);
        return;
    }
    if (chosen.isEmpty()) {
        ChooseMachineDialog page(window(), "Choose Machine", true);
        page.setObjectName(QStringLiteral("Choose Machine"));
        page.setWindowTitle(tr("Choose Machine"));
        page.setMachineList(names);
        if (prompts.dialog(&page, QStringLiteral("Choose Machine")) == QDialog::Rejected || !guard) {
            qDebug("cancelled");
            return;
        }
        chosen = page.machine();
    }

    qDebug("Generating GCode for machine: %s", qPrintable(chosen));
    const QString definitionPath = TykSettings::machineFilePath(chosen);
    // The list gives names and the compile needs the file, so its presence is tested separately.
    if (!QFileInfo::exists(definitionPath)) {
        qDebug("Error: machine definition file not found");
        ask(Prompts::Kind::Critical, window(), kMissingMachine);
        return;
    }
    QFile definitionFile(definitionPath);
    // A definition that is there but cannot be read would give files without
    // an extension that the user is never told about.
    if (!definitionFile.open(QIODevice::ReadOnly)) {
        qDebug("Error: machine definition file %s cannot be read", qPrintable(definitionPath));
        ask(Prompts::Kind::Critical, window(), kMissingMachine);
        return;
    }
    qDebug("opened machine definition file %s", qPrintable(definitionPath));
    GCodeMachineDefinition definition;
    // One byte more than the limit is read, so that a file that is too long can be told from one
    // that just fits, without loading all of it.
    if (!parseGCodeMachineDefinition(definitionFile.read(MaxMachineDefinitionBytes + 1), definition)) {
        qDebug("Parser failed reading machine definition");
        ask(Prompts::Kind::Critical, window(), kInvalidMachine);
        return;
    }
    const QString extension = definition.extension;
    qDebug("machine name from definition is: %s", qPrintable(definition.name));
    qDebug("file extension is %s", qPrintable(extension));
    QString ending;
    // Line ends would be invisible in the log, so their character codes are written: a carriage
    // return and line feed show as 13 10.
    for (const QChar c : definition.lineEnding)
        ending += QStringLiteral(" %1").arg(c.unicode());
    qDebug("line-ending:%s", qPrintable(ending));
    qDebug("header:\n%s", qPrintable(definition.header.join(QLatin1Char('\n'))));
    qDebug("footer:\n%s", qPrintable(definition.footer.join(QLatin1Char('\n'))));
    qDebug("toolChange:\n%s", qPrintable(definition.toolChange.join(QLatin1Char('\n'))));
    const QString dotExtension = QLatin1Char('.') + extension;

    board->clearJig();
    // The board has to know that G-code is wanted, and for which machine, before it is compiled.
    // The jig is cleared because settings left from a project compile do not belong to this route.
    board->setGenerateGCodeOutput(true);
    board->setGCodeMachineType(chosen);

    // For a tiled board this compile of the whole serves the carve times and the choice of
    // quality; the files to be copied come from the strip compiles further down. No blank pointer
    // is passed, so a blank board is reported inside.
    const QList<QByteArray> programs = compileReported(window(), board, version, guard, tr("Ok"));
    if (programs.isEmpty())
        return;

    // The carve time of each compiled quality.
    QList<int> runTimes[4];
    Error emulatorError;
    RunEnd end = RunEnd::Finished;
    {
        auto dialog = emulationDialog(window(), tr("Simulating Board"), tr("Compiling Board... please wait"));
        end = emulatePrograms(programs, *dialog, guard, runTimes, emulatorError);
        dialog->hide();
    }
    if (end != RunEnd::Finished || !guard)
        return;
    if (emulatorError) {
        ask(Prompts::Kind::Critical, window(), kEmulatorError, QString::number(int(emulatorError)));
        return;
    }
    // The first quality is taken as the measure: without a time there, nothing was cut and no file
    // is offered.
    if (runTimes[0].isEmpty() || runTimes[0].first() == 0) {
        reportNothingCarved(window(), board, QString(), tr("Ok"));
        return;
    }
    int quality = QUALITY_GOOD;
    {
        ChooseQualityDialog page(window(), "Choose Quality", true);
        page.setObjectName(QStringLiteral("Choose Quality"));
        // With a single time there is no quality to choose between, and the title says so.
        page.setWindowTitle(runTimes[1].isEmpty() ? tr("Carve Time") : tr("Quality"));
        page.setQuality(runTimes, QUALITY_GOOD);
        page.setFilesNote(TykSettings::libraryDir() + QStringLiteral("/gcode"), board->programName(), dotExtension);
        if (prompts.dialog(&page, QStringLiteral("Choose Quality")) == QDialog::Rejected || !guard) {
            qDebug("cancelled");
            return;
        }
        quality = page.quality();
    }
    qDebug("quality = %d", quality);
    static const char* const suffixes[] = {"_Draft", "_Good", "_Best", "_Optimal"};
    // The suffix has to match the names the compile gave its files, as copySide builds the source
    // path from it. A quality outside 0 to 3 gives no suffix.
    const QString suffix = quality >= 0 && quality < 4 ? QLatin1String(suffixes[quality]) : QString();

    // The destination: never inside the compile output folder, which the
    // next compile empties.
    const QString proposed = board->programName();
    QString answer;
    // Asks again until the answer lies outside the output folder; an empty answer is a cancel and
    // ends the command.
    for (;;) {
        answer = prompts.saveFileName(window(), tr("Choose File"), GCodeDestination::proposedPath(board->filePath(), proposed),
                                      QStringLiteral("gcode (*%1)").arg(dotExtension));
        if (answer.isEmpty() || !guard)
            return;
        if (!insideGCodeFolder(answer))
            break;
        prompts.box(Prompts::Kind::Warning, window(), tr("Choose Another Folder"),
                    tr("The folder \"gcode\" of the library is emptied at every compile, so files saved there "
                       "would be lost.\n\nChoose another folder for the G-code files."),
                    {tr("Ok")});
    }
    // Remembered as the user gave it, before the extension is cut off, and only once the folder
    // has been accepted.
    GCodeDestination::remember(answer);
    // Side and quality go between the name and the extension, so the extension comes off first:
    // "/out/lid.nc" becomes "/out/lid" and the files are "/out/lid_Front_Good.nc" and the like.
    // With an empty extension a final dot is left alone.
    if (!extension.isEmpty() && answer.endsWith(dotExtension)) {
        answer.chop(dotExtension.size());
        qDebug("removing extenson from user specified name");
    }
    // Without a slash lastIndexOf gives -1, so the name starts at 0 and is the whole answer.
    const QString answerName = answer.mid(answer.lastIndexOf(QLatin1Char('/')) + 1);
    const QString outputFolder = TykSettings::libraryDir() + QStringLiteral("/gcode/");
    // The compile names its files after the board file's name less its last
    // extension ("my.board.tvn" gives "my.board_Front_Good.nc").
    const QString sourceBase = outputFolder + board->programName();

    // Copies one side's two files; answers whether its G-code file was there.
    QStringList failures;
    auto copySide = [&](const QString& side, const QString& tag) {
        const QString source = sourceBase + side + suffix + dotExtension;
        // False means just that the compile wrote no such file, which is normal for a side without
        // carvings; the caller complains when both sides are missing.
        if (!QFileInfo::exists(source))
            return false;
        const QString gcodeName = answerName + tag + side + suffix + dotExtension;
        const QString destination = answer + tag + side + suffix + dotExtension;
        if (const QString failed = fileCopy(source, destination); !failed.isEmpty()) {
            failures << failed;
            // A copy that failed is already in the failures, so it counts as found; otherwise the
            // caller would add a second message that no file was written.
            return true;
        }
        const QString simulator = sourceBase + side + suffix + QStringLiteral(".camotics");
        if (!QFileInfo::exists(simulator))
            return true;
        const QString simulatorDestination = answer + tag + side + suffix + QStringLiteral(".camotics");
        // The simulator project is given gcodeName because the G-code file it belongs to has taken
        // a new name at the destination. It is copied after that file and skipped if the compile
        // wrote none.
        if (const QString failed = Piece::copySimulatorProject(simulator, simulatorDestination, gcodeName);
            !failed.isEmpty())
            failures << failed;
        return true;
    };

    if (!board->tiled || board->tileCount() < 2) {
        const bool front = copySide(QStringLiteral("_Front"), QString());
        const bool back = copySide(QStringLiteral("_Back"), QString());
        // One side is enough, as a board carved on one face has no file for the other.
        if (!front && !back)
            failures << tr("The compile wrote no G-code file for this quality.");
    } else {
        const int count = board->tileCount();
        // One busy window spans all the strips, so its clock shows the time of the whole run and
        // not of the current strip.
        CompileBusyDialog busy(window(), QString());
        for (int i = 0; i < count && guard; ++i) {
            busy.setText(tr("Compiling strip %1 of %2 at full detail...").arg(i + 1).arg(count));
            QCoreApplication::processEvents();
            int first = 0, end = 0, before = 0, after = 0;
            board->tileBand(i, first, end);
            board->tileSupportFor(i, before, after);
            board->setCarveBand(first, end, before, after);
            board->setGenerateGCodeOutput(true);
            QString stripErrors;
            // The programs returned are not used; what counts are the files this call writes into
            // the output folder. They have to be copied before the next strip, whose compile
            // empties that folder.
            board->compileMulti(stripErrors, version);
            if (!guard)
                break;
            // The tag goes just into the destination name, as in "lid_strip2of3_Front_Good.nc";
            // the compile uses the same source names for every strip, and without the tag each
            // strip would overwrite the last.
            const QString tag = QStringLiteral("_strip%1of%2").arg(i + 1).arg(count);
            const bool front = copySide(QStringLiteral("_Front"), tag);
            const bool back = copySide(QStringLiteral("_Back"), tag);
            // A strip without a file does not stop the others; its message carries the builder's
            // reason if there is one.
            if (!front && !back)
                failures << tr("Strip %1 of %2 produced no G-code file%3")
                                .arg(i + 1)
                                .arg(count)
                                .arg(stripErrors.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + stripErrors);
        }
        // Gives the board back its full extent and draws the preview again, as at the end of
        // fileCompileProject.
        if (guard) {
            board->setCarveBand(0, 0, 0, 0);
            board->setDirty();
            board->render(false, true);
        }
    }
    if (!guard)
        return;
    // Failures of all sides and strips are gathered and told in one message at the end, so that
    // one bad copy does not keep the other files from being written.
    if (!failures.isEmpty()) {
        qDebug("One or more file copy operations failed");
        prompts.box(Prompts::Kind::Warning, window(), tr("G-code Files Not Written"),
                    tr("These G-code files could not be written:\n\n%1").arg(failures.join(QLatin1Char('\n'))),
                    {tr("Ok")});
    }
}
