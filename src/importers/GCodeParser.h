// The G-code reader of the import: reads a program that another CAM tool
// wrote as a controller would (units, offsets, arcs, drilling cycles), in two
// passes over the file: a scan that gathers tools, statistics and notes, and a
// replay that hands every move to a sink. It rejects no program: any text
// reads to its end in bounded memory, and what it cannot honour is skipped or
// noted.
#pragma once

#include "importers/GCodeCounts.h"
#include "importers/GCodeMove.h"
#include "importers/GCodeStats.h"

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class GCodeProgress;
class GCodeSink;
class QFile;

class GCodeParser {
public:
    // The longest part of a line that is parsed; the rest of a longer line is
    // skipped up to its line end.
    static constexpr int MaxLineBytes = 64 * 1024;
    // The most comment characters kept of one line.
    static constexpr int MaxCommentChars = 4096;
    static constexpr int MaxNotes = 40;
    // The most tools recorded; a program names a few dozen at most.
    static constexpr int MaxTools = 256;
    static constexpr int MaxLevels = 4096;
    static constexpr int MaxSteps = 8192;
    // The passes report progress and look for a cancel every this many lines.
    static constexpr int ProgressLines = 16384;

    // One line of words. One block is cleared and reused for every line.
    struct Block {
        // The number of every word other than G and M, by letter; valid only
        // for the letters of `letters`.
        std::array<double, 26> words{};
        // Each word letter other than G and M once, in order of first appearance.
        std::array<char, 26> letterOrder{};
        int letterCount = 0;
        std::vector<double> gCodes;  // unrounded: 90.1 stays 90.1
        std::vector<int32_t> mCodes; // rounded half up
        QString comment;
        uint32_t letterMask = 0;

        void clear();
        std::string_view letters() const { return {letterOrder.data(), size_t(letterCount)}; }
        bool has(char letter) const { return letterMask & (1u << (letter - 'A')); }
        double word(char letter) const { return words[size_t(letter - 'A')]; }
        bool hasAnyWord() const { return letterMask != 0 || !gCodes.empty() || !mCodes.empty(); }
    };

    // The modal state of one pass.
    struct State {
        double x = 0, y = 0, z = 0; // inches
        double feed = 0;            // inches per minute
        double spindle = 0;
        double unitScale = 1.0;                       // inches per file unit
        double offsetX = 0, offsetY = 0, offsetZ = 0; // the G92 shift, inches
        int32_t motion = -1; // -1 none yet, 0 rapid, 1 feed, 2 clockwise, 3 counter-clockwise
        int32_t plane = 17;
        int32_t tool = -1;
        bool absolute = true;
        bool arcCentersAbsolute = false;
        bool spindleOn = false;
        bool zSeen = false;
        // A drilling cycle (G81 to G83) is in force until G80 or G0 to G3.
        bool drilling = false;
        // The cycle's hole bottom, which holds for blocks without Z as it
        // does on a controller; set by the first Z of the cycle.
        bool cycleZSet = false;
        double cycleZ = 0;

        void reset() { *this = State(); }
    };

    // What one block resolves into: none, one move, or the three of a
    // drilling cycle's hole.
    struct Moves {
        std::array<GCodeMove, 3> move;
        int count = 0;
    };

    GCodeParser();
    ~GCodeParser();
    GCodeParser(const GCodeParser&) = delete;
    GCodeParser& operator=(const GCodeParser&) = delete;

    // --- the block reader
    // Closes any file still open, then opens path read-only. On failure sets
    // error to "Could not open %1" (the file name) and keeps no file.
    bool open(const QString& path, QString* error);
    void close();
    bool isOpen() const { return m_file != nullptr; }
    // The next line into block; false at the end of the file or with no file
    // open. lineNumber is the caller's counter (the first line is 1).
    bool readBlock(Block& block, int64_t& lineNumber);
    // A note for the summary: only while collecting, at most 40, each once.
    void warn(const QString& text, int64_t line);
    // The G, M, F and S words of the block applied to the state.
    void applyModal(const Block& block, State& state);

    // --- move resolution
    // The block's moves in absolute inches; false when it gives none. The
    // state's position follows the last move.
    bool resolve(const Block& block, State& state, Moves& moves, int64_t line);

    // --- tool notes
    void noteTool(const Block& block, State& state, int64_t line);
    static bool looksLikeToolComment(const QString& text, int32_t number);
    static double inferDiameter(const QString& text, QString* kind, int32_t* angle);
    // The part of a comment that describes tool `number`. A comment naming several tools
    // by their T words gives each the words from its own T word to the next tool's; a
    // comment line of its own (`ownLine` false) that lists several bits without T words
    // cannot be split and describes no tool; otherwise the whole text, when it describes
    // the tool at all. Empty when it does not.
    static QString toolPart(const QString& text, int32_t number, bool ownLine);
    // Whether the text names tool `number` by its T word (T1, t01 or T001 for tool 1, never T10).
    static bool namesTool(const QString& text, int32_t number);

    // --- the passes
    // True when the file was read to its end and has feed moves.
    bool scan(const QString& path, QString* error, GCodeProgress* progress);
    // True when the file was read to its end; every move went to the sink.
    bool replay(const QString& path, GCodeSink* sink, QString* error, GCodeProgress* progress);
    double findReliefTop() const;
    // Z of the stock top under the current reading: 0 with Z zero at the top of the
    // material; the relief top (or the highest cut) with Z zero at the bed; the highest
    // cut for the reading that brings every feed move in.
    double stockTopZ() const;
    // Depth below the stock top, positive inside the material.
    double depthAt(double z) const { return stockTopZ() - z; }
    bool looksLikeRaster() const;

    const GCodeStats& stats() const { return m_stats; }
    // 1 when the file's Z zero lies at the machine bed, 0 at the stock top (as the scan
    // found); 2 when set for the reading whose stock top is the highest feed move.
    int32_t zeroAtBed() const { return m_zeroAtBed; }
    void setZeroAtBed(int32_t atBed) { m_zeroAtBed = atBed == 2 ? 2 : atBed ? 1 : 0; }
    // Feed moves of the last replay that ended above the stock top (after a Z word): they
    // cut nothing.
    int64_t feedsAboveStockTop() const { return m_feedsAboveStockTop; }
    // Inches per file unit at the first line: a file that names one unit only is read in
    // it from its first line, set by the scan.
    double startUnitScale() const { return m_startUnitScale; }
    // Z of the top of the stock: what moves must reach to cut.
    double stockTop() const { return m_stockTop; }
    void setStockTop(double z) { m_stockTop = z; }
    double reliefTop() const { return m_reliefTop; }
    const QString& pendingComment() const { return m_pendingComment; }
    bool collecting() const { return m_collecting; }
    void setCollecting(bool on) { m_collecting = on; }
    // The scan's histograms, for what the import decides from them.
    const GCodeCounts& levelCounts() const { return m_levelCounts; }
    const std::array<double, 18>& angleBins() const { return m_angleBins; }
    double cutTravel() const { return m_cutTravel; }
    const GCodeCounts& stepXCounts() const { return m_stepXCounts; }
    const GCodeCounts& stepYCounts() const { return m_stepYCounts; }

private:
    // Reads the line into the buffer and sets the view on it.
    bool _nextLine(const char** begin, const char** end, bool* overlong);
    bool _fill();
    void _parseLine(const char* p, const char* e, Block& block, int64_t line);
    void _count(const GCodeMove& move);
    void _widenByArc(const GCodeMove& move);
    void _finishScan();
    // One pass of the scan from the reset statistics; false on failure (error set). Tells
    // whether words that take a unit came before the first G20 or G21, and that line.
    bool _scanPass(const QString& path, QString* error, GCodeProgress* progress, bool* wordsBeforeUnit,
                   int64_t* unitLine, State* finalState);
    int _percent() const;
    void _resetScan();
    // Keeps, for every tool a comment line names by its T word, that tool's part of the
    // first such line: a header that lists the tools describes each, however many other
    // comment lines come between it and the tool's change.
    void _noteNamedTools(const QString& comment);
    // Whether a note could still be recorded: callers skip formatting one
    // that could not (a program may repeat the same fault on every line).
    bool _noting() const { return m_collecting && m_stats.notes.size() < MaxNotes; }

    std::unique_ptr<QFile> m_file;
    // The buffer keeps a line end just past its last byte read, and a line
    // cut at the limit is copied out with one: the line parser relies on a
    // byte after every line that is no digit, point, sign or blank.
    std::unique_ptr<char[]> m_buffer; // 1 MiB from the first open on; only what was read is looked at
    std::vector<char> m_cutLine;
    size_t m_begin = 0, m_end = 0; // the unread bytes of the buffer
    int64_t m_bufferPos = 0;       // file position of the buffer's first byte
    int64_t m_fileSize = 1;
    bool m_eof = false;
    bool m_skipping = false; // inside the ignored rest of an overlong line

    QString m_pendingComment;
    double m_lastIgnoredG = -1; // the G number of the last "G%1 ignored" note
    bool m_collecting = false;
    GCodeStats m_stats;
    QHash<int32_t, int> m_toolIndex; // tool number -> index in m_stats.tools
    QHash<int32_t, QString> m_namedTools; // tool number -> its part of the first comment line naming it
    // Which comment line each tool without a description was last tried
    // against: a tool met on every line is tried once per comment line.
    uint64_t m_pendingGeneration = 0;
    std::vector<uint64_t> m_toolTried; // by index in m_stats.tools

    int32_t m_zeroAtBed = 0;
    double m_stockTop = 0;
    double m_startUnitScale = 1.0;
    int64_t m_feedsAboveStockTop = 0;
    double m_reliefTop = -1e30;
    GCodeCounts m_levelCounts;
    std::array<double, 18> m_angleBins{};
    double m_cutTravel = 0;
    GCodeCounts m_stepXCounts;
    GCodeCounts m_stepYCounts;
};
