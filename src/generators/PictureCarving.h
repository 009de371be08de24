// The picture-carving plaque: its settings, the edge-profile cross-sections
// shared with the edge-profile surfaces, the plaque geometry and the builder
// of the board that carries the profile and cut-out carvings.
#pragma once

#include <QList>
#include <QRectF>
#include <QString>

#include <vector>

class Board;
class Carving;
class Pattern;
class Surface;

class PictureCarving {
public:
    enum Shape { Oval = 0, Rectangle = 1 };
    // The value is also what the edge-profile surface stores.
    enum Profile {
        Bevel = 0,
        Cove = 1,
        Bead = 2,
        Ogee = 3,
        CoveAndBead = 4,
        BeadAndCove = 5,
        InsetBead = 6,
        RomanOgee = 7,
    };

    // Lengths in inches.
    struct Spec {
        Shape innerShape = Rectangle;
        bool outerFollowsInner = false;
        double widthIn = 8.0;
        double heightIn = 10.0;
        double thicknessIn = 0.75;
        double borderIn = 1.0;
        double carveDepthIn = 0.25;
        Profile innerProfile = Cove;
        bool outerEdge = false;
        Profile outerProfile = Bead;
        bool cutOut = false;
        QString machine;
        bool personPhoto = false;
    };

    PictureCarving() = delete;

    // The depth fraction of the cross-section: 0 at the top surface, 1 at the
    // line; t runs across the width (clamped to 0..1); aspect is the depth
    // range over the width, read by the two compound profiles only.
    static double profileDrop(Profile profile, double t, double aspect);
    // Empty above 7.
    static QString profileName(Profile profile);
    // The profiles offered for choice, in menu order.
    static QList<Profile> allProfiles();

    static Shape outerShape(const Spec& spec);
    static double supportIn(const Spec& spec);
    static double boardWidthIn(const Spec& spec);
    static double boardHeightIn(const Spec& spec);
    static double outerProfileDepthIn(const Spec& spec);
    static double outerProfileWidthIn(const Spec& spec);
    static double innerProfileWidthIn(const Spec& spec);
    // How far the picture relief reaches under the inner profile.
    static double reliefMarginIn(const Spec& spec);
    // From the board's corner.
    static QRectF pictureRectIn(const Spec& spec);

    // A new board (never null) the caller owns, nothing selected.
    static Board* buildBoard(const Spec& spec);

    // A closed outline carving on face 0 about (x0, y0) with half sizes
    // (rx, ry), all board units, as the rectangle and oval tools draw them.
    static Carving* makeShapeCarving(Board* board, Shape shape, double x0, double y0, double rx, double ry);

    // Heights of the patterns made here run 1 .. ReliefScale; 0 is no relief.
    static constexpr int ReliefScale = 16384;

    // Adds the "Picture" relief carving, resampled over the picture area and
    // its margin, and the "Background" region under it; false, with the board
    // untouched, when there is nothing to place.
    static bool placeRelief(Board* board, const Spec& spec, const Pattern& relief);
    // The relief of a height image (red and green the 16-bit height, alpha
    // the inside); an empty pattern when it cannot be read.
    static Pattern loadHeightmap(const QString& path, const QString& name);
    // The relief of a 3MF or binary STL mesh seen along its thinnest axis; an
    // empty pattern when it cannot be read whole.
    static Pattern loadReliefMesh(const QString& path, const QString& name);
    // Lowers the background floor of a mesh relief to one level and halves
    // small islands; the relief gets a body of its own first.
    static void lowerReliefBackground(Pattern& relief);

private:
    // Makes the carving a pocket carved by the surface (null: a plain
    // closed region) with its cut depth at depthIn.
    static void applyEdgeProfile(Carving* carving, Surface* surface, double upi, double depthIn);
};
