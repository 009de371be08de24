// The newer machine line's program executor: checks a command stream (CRC-32
// trailer, format version), walks its records in order and turns each into
// machine state (board set-up and loading, bit choice and loading, tool-path
// operations), keeps the per-second time counters and the three countdown
// lines, answers the safety prompts and reports the first error.
#pragma once

#include "bits/QualityEnum.h"
#include "machine/firmware/BoardManagerBase.h"
#include "machine/firmware/ICarveInterrupt.h"
#include "machine/firmware/OSHook.h"
#include "machine/firmware/PidTune.h"
#include "machine/firmware/UIProgressUpdate.h"
#include "machine/stream/CmdFace.h"
#include "machine/stream/CmdPiece.h"
#include "machine/stream/CmdProject.h"
#include "machine/stream/ProjectFile.h"

#include <atomic>
#include <memory>

class Cmd;
class CmdBit;
class CmdEnd;
class CmdOp;
class ProjectTracker;

namespace HB2 {
class Fio;
}

// What the machine's file browser asks of a program.
class IProjectInfo {
public:
    virtual ~IProjectInfo() = default;
    virtual int projNameLen() const = 0;
    virtual bool projName(const char* file, char* name, char& type) = 0;
    virtual bool projSize(const char* file, char* text) = 0;
    virtual bool projInfo(const char* file, char* text) = 0;
    virtual float getEffectiveLength(const CmdPiece* piece) const = 0;
    // Called before every record that is not an operation.
    virtual void onCommand(Cmd*) {}
    // Called with true before and false after every operation.
    virtual void onOperation(CmdOp*, bool) {}
};

class ProjectManager : public IProjectInfo,
                       public BoardManagerBase,
                       public UIProgressUpdate,
                       public OSHookInterface,
                       public ICarveInterrupt {
public:
    static constexpr int LINE_SIZE = 32;
    enum RunFlags : uint8_t {
        RUN_RUNNING = 0x02,
        RUN_CARD_REOPEN = 0x04,
        RUN_FORCE_BIT_LOAD = 0x08,
        RUN_BOARD_LOADED = 0x10,
    };

    static const char* const _qualityName[4];
    static const char* const _boardName[4];
    static const char* const _faceName[5];

    explicit ProjectManager(AbstractUI* ui);
    ~ProjectManager() override;

    // A firmware quality 0 Draft to 3 Optimal; anything else is ignored.
    void setQuality(QualityEnum quality);
    QualityEnum quality() const { return QualityEnum(_quality); }
    Error open(HB2::Fio* file);
    Error run(HB2::Fio* file);
    Error run(unsigned resumeOffset, bool loadBitOnResume);
    // Raises the abort flag (every move is refused from then on, and the
    // run ends with 1 "Aborted"); motion is switched off on the run's own
    // thread. Safe to call from another thread.
    void abort();
    const CmdProject::DataType& project() const { return _project; }

    int projNameLen() const override { return 32; }
    bool projName(const char* file, char* name, char& type) override;
    bool projSize(const char* file, char* text) override;
    bool projInfo(const char* file, char* text) override;
    float getEffectiveLength(const CmdPiece* piece) const override;

    void _updateProgress(const char*& line1, const char*& line2, const char*& line3) override;
    int _safeTest(SafeSystem_enum system) override;
    void _safePromptComplete(SafeSystem_enum system, SafeResult_enum result) override;
    void onHighLoad(char axis) override;
    virtual void hook(OSHook::HookEnum, void*) {}
    float _promptRotaryDiameter(float) { return 0; }
    Error _checkRotary() { return ERR_NONE; }

    // For the host and tests.
    void setTracker(std::unique_ptr<ProjectTracker> tracker);
    ProjectTracker* tracker() const { return _tracker.get(); }
    uint8_t runFlags() const { return _runFlags; }
    unsigned totalSeconds() const { return _seconds[3]; }
    int progressValue() const { return _progress; }
    void setProgressOffset(unsigned offset) { _progressOffset = offset; }
    // Elapsed seconds and targets: operation, bit, face, piece.
    void setCounters(const unsigned elapsed[4], const unsigned targets[4]);
    void _updateTimeDisplay();
    const char* line(int index) const { return _lines[index]; }
    void setCurrentRecord(Cmd* record) { _current = record; }
    void setCurrentFace(FaceEnum face) { _faceHeader.setFace(face); }

protected:
    Error _initProject();
    Error _execCmd(Cmd* record);
    Error _execProject(Cmd* record);
    Error _execPiece(Cmd* record);
    Error _execFace(Cmd* record);
    Error _execBit(Cmd* record);
    Error _execOp(Cmd* record);
    Error _execOpGCode(CmdOp* record);
    Error _execEnd(Cmd* record);
    Error _checkStream();
    void _defaultZ();
    void _takeAbort();
    bool _describe(const char* file, char* name, char* type, char* sizeText, char* infoText);

    HB2::Fio* _file = nullptr;
    ProjectFile _reader;
    Cmd* _current = nullptr;
    std::unique_ptr<ProjectTracker> _tracker;
    unsigned _progressOffset = 0;
    char _lines[3][LINE_SIZE] = {}; // flip, bit change, remaining time
    int _progress = 0;
    unsigned _resumeOffset = 0;
    unsigned _rerunOffset = 0;
    uint8_t _highLoadAxis = 0;
    unsigned _seconds[4] = {};  // operation, bit, face, total
    unsigned _targets[4] = {};  // operation, bit, face, piece + 60
    uint8_t _quality = QUALITY_DEFAULT;
    uint8_t _runFlags = RUN_CARD_REOPEN;
    CmdProject::DataType _project;
    CmdPiece::DataType _piece;
    CmdFace::DataType _faceHeader;
    bool _keepBoard = false;
    unsigned _lastFaceTime = 0;
    PidTune _defaultZTune;
    std::atomic<bool> _abortRequested{false};
};
