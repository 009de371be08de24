// The toolkit of layer elements: element maps from a flat-colour picture, a
// label image or the relief; snapping elements onto the relief's levels;
// measuring them against the relief and judging each one cut or engraved;
// and what the layer wizard makes of judged elements: masked reliefs, one
// part per cut element, mirror twins, the overlay picture and a report.
#pragma once

#include "generators/LayerElement.h"

#include <QList>

class Pattern;
struct LayerSlice;
struct LayerSliceSpec;

class LayerElements {
public:
    LayerElements() = delete;

    // More than this many colours is no element map.
    static constexpr int MaxMapColours = 64;

    static QList<LayerElement> fromIndexedImage(const QImage& picture);
    static QList<LayerElement> fromSegmentation(const QImage& labels, int count);
    // maxElements 0 or less keeps every region.
    static QList<LayerElement> fromRelief(const Pattern& pattern, int levels, int minCells, int maxElements);
    // Gives each level region of the relief to the element most of it lies
    // on; elements given nothing are dropped. The number of elements after.
    static int snapToRelief(QList<LayerElement>& elements, const Pattern& pattern, int levels, int minCells);
    // Expands the pattern's grid to full resolution in place.
    static void measure(QList<LayerElement>& elements, const Pattern& pattern);
    // Reads only what measure wrote.
    static void classify(QList<LayerElement>& elements, const LayerElementSpec& spec);
    static void fuse(QList<LayerElement>& elements, const Pattern& pattern, const LayerElementSpec& spec);
    // The level regions, row-major by their first cell, with the grid's size.
    static QList<LevelRegion> reliefLevelMap(const Pattern& pattern, int levels, int minCells, int* width,
                                             int* height);

    // The relief with every cell outside the element at 0.
    static Pattern maskedPattern(const Pattern& pattern, const LayerElement& element);
    // 1 inside the element, 0 outside; full scale 1, rise 1 in.
    static Pattern maskFootprint(const Pattern& pattern, const LayerElement& element);
    // One part per Cut element, lowest first, z counting up one sheet a part.
    // The caller frees the outlines (LayerSlicer::free).
    static QList<LayerSlice> sliceParts(const Pattern& pattern, const QList<LayerElement>& elements,
                                        const LayerSliceSpec& spec, int xOffset, int yOffset, QString* error);
    static QString roleName(LayerElement::Role role);
    // Appends the missing left-right twins; the number appended.
    static int mirrorMissing(QList<LayerElement>& elements, bool enabled);
    // The share of the mask's set pixels covered by an element mask of the
    // same size; 1 for a mask with none.
    static double maskCoverage(const QImage& mask, const QList<LayerElement>& elements);
    // The picture with the elements over it; selectedId below 0 picks none.
    static QImage overlay(const QImage& picture, const QList<LayerElement>& elements, bool byRole, int selectedId);
    static QString summary(const QList<LayerElement>& elements, const LayerElementSpec& spec);

private:
    // The toolkit's texts, of the context "LayerElements".
    static QString tr(const char* text);
};
