// The older machine line's program: framed byte commands (E3 3E type ~type,
// big-endian payloads) behind the project information and quality, then the
// end of the script, a metadata block with the carve times, the data area
// and a trailer that locates the metadata. This file holds the stream, its
// raster data encoding and the in-place patches of a finished program.
#pragma once

#include "geometry/legacy/Point3d.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

class Bit;
class Board;

class Script3 {
public:
    // A growing byte buffer with checked big-endian appends: a value that
    // does not fit its field is still written (its low bytes) and marks the
    // chunk as overflowed. A negative length disables it.
    class Chunk {
    public:
        void append8(unsigned v);
        void appendBytes(std::initializer_list<uint8_t> bytes);
        void appendRaw(const QByteArray& bytes);
        void append16u(long long v);
        void append16(long long v);
        void append24u(long long v);
        void append24(long long v);
        void append32(uint32_t v);
        // Writes a big-endian value over bytes already appended.
        void put16(int at, unsigned v);
        void put32(int at, uint32_t v);
        QByteArray data() const { return _length > 0 ? _buffer.left(_length) : QByteArray(); }
        void clear();
        void disable() { _length = -1; }
        int length() const { return _length; }
        bool overflow() const { return _overflow; }
        uint8_t at(int i) const { return uint8_t(_buffer[i]); }

    private:
        void grow(int extra);
        QByteArray _buffer;
        int _length = 0;
        bool _overflow = false;
    };

    // A block of the data area: "Pattern" (raster levels) or "Vector Cut".
    struct ScriptData {
        QString name;
        uint32_t offset = 0;
        Chunk chunk;
    };

    enum CommandType : uint8_t {
        CmdLoadBit = 1,
        CmdLoadWood = 2,
        CmdRasterCut = 3,
        CmdVectorCut = 4,
        CmdCutThru = 6,
        CmdProjectInfo = 7,
        CmdSetQuality = 8,
        CmdEdgeRout = 9,
        CmdDrillHole = 10,
        CmdBitHeader = 11,
        CmdBitEntry = 12,
        CmdBoardHeader = 13,
        CmdKeyhole = 14,
        CmdMetaData = 14,
        CmdSledLoadWood = 15,
        CmdTrailer = 15,
        CmdEndOfScript = 255,
    };

    static constexpr int ScriptVersion = 8;
    static constexpr int QualityOffset = 42;
    static constexpr int MetaDataLength = 75;
    static constexpr int TrailerLength = 11;

    enum CutType { CutConsumed = -1, CutRaster = 0, CutVector = 1, CutDrill = 2, CutThru = 3, CutEdgeRout = 4,
                   CutKeyhole = 5 };
    enum BitSubEnum { SubRaster = 1, SubCutThru = 2, SubVector = 3, SubEdgeRout = 4, SubDrill = 7, SubKeyhole = 11 };
    enum BoardFlagsEnum { BoardNormal = 0, BoardCo2 = 1, BoardRotaryJig = 2, BoardSled = 3 };

    struct BitEntry {
        Bit* bit = nullptr;
        int32_t code = 0;
        int sub = 0;
        float width = 0.125f;
        float spare = 0.0f;
        float length = 99.0f;
        float depth = 0.0f;
    };

    struct Point {
        int x = 0, y = 0, z = 0;
    };

    struct Cut {
        int kind = CutRaster;
        BitEntry* entry = nullptr;
        uint16_t flags = 0;
        uint8_t quality = 2;
        Point first;
        Point last;
        int size1 = 0;
        int size2 = 0;
        int baseDepth = 0;
        int depthRange = 0;
        int maxCut = 0;
        int maxZ = 0;
        Chunk points; // raw point and control records while fed
        int records = 0;
        ScriptData* data = nullptr; // the block the command points to (not owned: the data list owns it)
        int dataPosition = 0;
        int lengths[3] = {0, 0, 0};
        int inset = 0;
        int xmin = 0, xmax = 0, ymin = 0, ymax = 0;
        int modes[3] = {1, 3, 1};
        uint16_t passDepth = 0xFFFF;
    };

    struct Piece {
        Board* board = nullptr;
        int face = 0;
        uint8_t flagsByte = 0;
        int upi = 0;
        QString name;
        int width = 0;
        int length = 0;
        int thickness = 0;
        int flatMargin = 0;
        int rotaryKeepOutSouth = 0;
        int rotaryKeepOutNorth = 0;
        Cut* open = nullptr;
        QList<Cut*> cuts;
        QList<BitEntry*> bits;
    };

    // Opens the builder and writes the project information (with `id2`) and
    // the quality command.
    Script3(unsigned id1, unsigned id2);
    ~Script3();
    Script3(const Script3&) = delete;
    Script3& operator=(const Script3&) = delete;

    // ---- Pieces and cuts ----
    void loadPiece(Board* board, int face, int boardFlags);
    void carveRaster(Board* board, int face, int x0, int y0, int columns, int rows, Bit* bit, int referenceDepth,
                     unsigned short flags);
    void vectorBegin(Bit* bit, unsigned short flags, unsigned short passDepth);
    void vectorPoint(int x, int y, int z);
    void vectorOptimal(double x, double y, double z, double d);
    void vectorFlush();
    void vectorEnd();
    void cutBegin(unsigned short flags, int length1, int length2, int length3, int xmin, int xmax, int ymin,
                  int ymax, unsigned short mode1, unsigned short mode2, unsigned short mode3,
                  unsigned short passDepth, Bit* bit);
    void cutEnd() { vectorEnd(); }
    void drill(int face, Bit* bit, double diameter, double x, double y, unsigned short passDepth);
    void drill(int face, Bit* bit, double diameter, double x, double y, double depth, unsigned short passDepth);
    void keyhole(int x1, int y1, Bit* bit, int x2, int y2, int depth);
    void edgeRout(Bit* bit, int depth, int inset, unsigned short passDepth);
    void updateBackDepth(int depth) { _backDepth = depth; }
    int xMin() const { return _xMin; }
    int xMax() const { return _xMax; }
    BitEntry* makeBitEntry(Bit* bit, BitSubEnum sub);
    QList<Cut*> orderCuts(const QList<Cut*>& cuts, const Board& board);
    void endPiece();
    // The keyhole direction code of a slot from (x1, y1) to (x2, y2).
    static int keyholeDirection(int x1, int y1, int x2, int y2);
    // The lowest maximum pass the machines take: 1/16 inch in units.
    static uint16_t passDepthFor(int passDepth, int upi);

    // Ends the script once: end command, metadata block, board count.
    void endScript();
    // The finished program; empty (with errorText) after an overflow or a
    // recorded error.
    QByteArray data();
    QString errorText() const { return _errorText; }
    // Records the first error text; later ones are dropped.
    void recordError(const QString& text);
    // Appends a data block; its offset is the running total before it.
    int addData(ScriptData* block);

    void writeCommand(uint8_t type);

    // The bytes of one raster data block: values per line, lines, levels,
    // then every line of levels encoded with its two checks.
    static QByteArray encodeRaster(const std::vector<std::vector<int>>& lines, int levels, bool* overflow);
    static void encodeLine(Chunk& out, const std::vector<int>& levels);

    // Patches of a finished program. Each checks every offset and length
    // against the program and fails with it unchanged.
    static int getMetaDataOffset(const QByteArray& program);
    static bool setMetaData(QByteArray& program, const int* times, int timeCount, int value);
    static bool resetQuality(QByteArray& program, int value);

    Chunk main;

private:
    void insertMetaData();
    void startBoard(Piece* piece);
    void endBoard();
    void loadWood(Piece* piece);
    void writeBitTable(Piece* piece);
    void writeCut(Piece* piece, Cut* cut);
    void updateMaxDepth(int face, int depth);
    void drillCmd(int face, Bit* bit, int flags, int diameter, int x, int y, int depth, unsigned short passDepth);
    bool validatePoint(Cut* cut, int x, int y, int z, bool skipSame);
    void dataPoint(Cut* cut, int x, int y, int z, int d);
    void controlPoint(Cut* cut, double x, double y);
    void processOptimal(bool final);
    void resetFeed();
    void clampPoint(const Piece* piece, double& x, double& y) const;
    // Opens a vector cut or cut-through on the piece in hand.
    void openCut(int kind, Bit* bit, BitSubEnum sub, unsigned short flags, unsigned short passDepth);
    void joinCuts(Piece* piece);
    Cut* extractVector(const QList<Cut*>& chain);

    struct BoardHeader {
        int flagsAt = 0;
        uint32_t flags = 0;
        int faces = 0;
        int frontDepth = 0;
        int backDepth = 0;
        Board* board = nullptr;
    };

    QList<Piece*> _pieces;
    Piece* _piece = nullptr;
    bool _headerOpen = false;
    BoardHeader _header;
    Board* _lastHeaderBoard = nullptr;
    int _lastLoadFace = -1;
    int _writtenQuality = 2;
    int _cutQuality = 2;
    int _backDepth = 0;
    // The optimal feed: buffered points of the fit window with their depth
    // offsets, pending points not yet averaged, the start tangent.
    QList<Point3d<double>> _buffered;
    QList<double> _bufferedD;
    QList<Point3d<double>> _pending;
    QList<double> _pendingD;
    Point3d<double> _tangent;
    long long _fitDistance = 0;
    int _xMin = 2147483647;
    int _xMax = 0;

    bool _open = true;
    bool _finished = false;
    QByteArray _program;
    std::vector<ScriptData*> _dataList;
    uint32_t _dataTotal = 0;
    QString _errorText;
    int _boardCount = 0;
};
