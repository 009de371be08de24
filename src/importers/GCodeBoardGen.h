// The board a G-code import ends in: sized around the last build, its top
// face holding one group with the relief carving or one carving per cutting
// path, with bits matched from the library to the tools the file names.
#pragma once

#include "importers/GCodeTool.h"

#include <QString>

class Bit;
class Board;
class CarvingGroup;
class GCodeImporter;

class GCodeBoardGen {
public:
    // The importer is read, not owned; path names the board, group and relief.
    GCodeBoardGen(const GCodeImporter* importer, const QString& path);

    // The library bit for a file tool, or null.
    static Bit* matchBit(const GCodeTool& tool);
    // The matched bit's name, or why there is none.
    static QString bitLabel(const GCodeTool& tool);
    // "ball", "flat", "vbit" or empty, from the bit's name, else its type.
    static QString bitKind(Bit* bit);
    // Foam, rubber, EVA, laser and rotary bits: chosen only when no
    // ordinary bit fits as well.
    static bool isSpecial(const Bit* bit);

    // A new board owned by the caller, or null with error set (and nothing
    // left behind).
    Board* buildBoard(const QString& machineTarget, QString& error);
    bool addRaster(Board* board, CarvingGroup* group, QString& error);
    bool addPaths(Board* board, CarvingGroup* group, QString& error);

    double upm() const { return m_upm; }

private:
    const GCodeImporter* m_importer;
    QString m_path;
    double m_upm = 128;
};
