// The pattern quality scan: every relief of a collection file or a folder
// tree of pattern files measured, scored from 0 to 100 against the others of
// the scan and written to a CSV table, best first.
#pragma once

#include <QString>

class Pattern;

struct PatternQuality {
    double qualityScore = 0;
    QString relPath;
    QString name;
    QString category;
    QString type;
    int upi = 0;
    int widthPx = 0;
    int heightPx = 0;
    double widthIn = 0;
    double heightIn = 0;
    int depthPx = 0;
    double riseIn = 0;
    double meanGrad = 0;
    double lapVar = 0;
    double distinctZ = 0;
    double distinctPerKpx = 0;
    int version = 0;
    QString author;
    QString thumb;
    // The cell step the metrics were sampled at (not written).
    int step = 0;
};

// 0 on success, 1 when the collection cannot be opened or the output not
// written. Reads "PTN_THUMBS", "PTN_THUMB_SIZE" and "PTN_TRACE".
int scanPatternQuality(const QString& source, const QString& output);
// Fills the record's sizes, type, author and version and, for a raster
// relief of at least 3 x 3 cells, its metrics.
void measurePatternQuality(const Pattern& pattern, PatternQuality& record);
// "<index>.png" written into `folder`, at most size x size; empty on failure.
QString writePatternThumbnail(const Pattern& pattern, const QString& folder, int index, int size);

namespace PatternQualityCsv {
// The score of every raster record against the scan's maxima; -1 for vectors.
void score(QList<PatternQuality>& records);
QString header();
QString line(const PatternQuality& record);
// The thumbnail size limit from the text of "PTN_THUMB_SIZE" (220 unless a
// positive whole number).
int thumbSize(const QByteArray& text);
} // namespace PatternQualityCsv
