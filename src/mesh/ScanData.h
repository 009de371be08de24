// A machine's probe scan (".tvs", from disk or from the card in the older
// line's card writer) read into its header values and a relief of 128 cells
// per inch: shallow points high, no reading as background.
#pragma once

#include "patterns/Pattern.h"

#include <QString>

class ScanData {
public:
    // The most samples a scan may hold, and the most cells its relief may have.
    static constexpr qint64 MaxSamples = qint64(1) << 25;
    static constexpr qint64 MaxCells = qint64(1) << 25;
    static constexpr int CellsPerInch = 128;

    ScanData() = default;
    ~ScanData() = default;

    // With `full` false only the header values (and incomplete false); with
    // `full` also the depths and the relief. A path "HB:/..." is on the card
    // writer's card. False, logged and with the record left empty, for a scan
    // that does not open or whose header cannot make a relief.
    bool read(const QString& path, bool full);
    // Builds `pattern` from rows x cols samples, changing them in place.
    void makePattern(unsigned short* depths, int rows, int cols, bool oldFormat);

    // Installs the card dialog's scan header reader (ScanReader) on this reader.
    static void installReader();

    float length = 0;
    float width = 0;
    float zUpi = 0;
    int rows = 0;
    int cols = 0;
    bool incomplete = true;
    Pattern pattern;

private:
    // Why a full read cannot make a relief of the header; empty when it can.
    QString _refusal() const;
    void _clear();
};
