// Design tips: a look over a whole board for choices that make it slow,
// impossible or fragile to carve, with one concrete change for each. The
// analysis reads the board and the face maps of the last render and changes
// nothing; applying a tip makes its change through the undoable setters.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class Board;
class Carving;

struct DesignTip {
    // Any other value is applied as nothing, so the type holds every int.
    enum Kind : int {
        TextureHeight = 0,   // percent
        TextureKind = 1,     // texture kind number (applied only, never proposed)
        TextureInterval = 2, // inches
        TooDeep = 3,         // inches
        Shallower = 4,       // inches
        ThinDetail = 5,      // draft level
    };

    Kind kind = TextureHeight;
    // Not owned; checked against the board before a tip is applied.
    Carving* carving = nullptr;
    // ThinDetail only: the thin carvings that can take a draft.
    QList<Carving*> carvings;
    QString name;
    QString title;
    QString text;
    // ThinDetail only: why the tip cannot be applied.
    QString note;
    double value = 0;
    double current = 0;
    bool applicable = false;
    // Shallower only: other visible carvings lay inside this one's box.
    bool hasItemsInside = false;
};

// Standing runs of material found under a carving.
struct ThinSectionStats {
    double bestRatio = 0;
    double bestWidth = 0;  // inches
    double bestHeight = 0; // inches
    qint64 tallSamples = 0;
    qint64 proudSamples = 0;
};

namespace DesignTips {

// The tips for the board, carving by carving, then one for thin detail.
QList<DesignTip> analyze(Board* board);
// Carries out one tip; false, with nothing changed, when it cannot.
bool apply(Board* board, const DesignTip& tip);
// The names of the carvings that would stop showing if `carving` were cut
// `depth` inches deep. Renders to find out and leaves the board, its maps
// and its undo history as they were.
QStringList whatWouldBeLost(Board* board, Carving* carving, double depth);
void thinSectionReport(Board* board, Carving* carving, double* ratio, double* width, double* height,
                       double* fraction);
// At most 10 x 5 in.
bool isSmallProject(const Board* board);
// Inches: 0.125 on a small project, else 0.25.
double suggestedDepth(const Board* board);

// The parts the analysis is built from.
QList<Carving*> allCarvings(const Board* board);
QList<Carving*> carvingsInside(const Board* board, const Carving* carving);
QList<double> reliefSamples(Board* board, Carving* carving);
QList<double> visibleHeights(Board* board, const QList<Carving*>& carvings);
void thinSectionProfile(Board* board, Carving* carving, bool alongRows, ThinSectionStats& stats);
// out[i] = the largest of values[i - o .. i] (forward) or values[i .. i + o]
// (backward), within the array.
void windowMaximum(const double* values, int n, int o, bool backward, double* out);

} // namespace DesignTips
