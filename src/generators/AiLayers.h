// The AI element finder: sends the design picture to the layer-planning
// service, which answers with a plan of the design's elements, then asks it
// to cut each one out and turns the masks it sends into layer elements.
// What the service sends is outside input: the reply handling reads only
// bounded, checked data and is reachable without the network.
#pragma once

#include "generators/LayerElement.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QVariant>

// How the finder shows its progress and hears "Stop" (the dialogs give it a
// window-modal progress dialog; this library holds no widgets).
class AiLayersProgress {
public:
    virtual ~AiLayersProgress() = default;
    virtual void setMaximum(int maximum) = 0;
    virtual void setStep(int value, const QString& label) = 0;
    virtual bool stopped() const = 0;
    // The exchange is over.
    virtual void finish() = 0;
};

class AiLayers {
public:
    AiLayers() = delete;

    static constexpr int PlanTimeoutSeconds = 180;
    static constexpr int ConceptTimeoutSeconds = 120;
    // The picture sent is at most this many pixels a side.
    static constexpr int MaxSentSide = 1400;
    // What is read of a reply at most.
    static constexpr int MaxPlannedElements = 256;
    static constexpr int MaxMasksPerElement = 64;
    static constexpr int MaxMaskSide = 8192;
    static constexpr int MaxErrorLength = 400;
    // A mask covering more of its picture than this is no piece.
    static constexpr double MaxInsideShare = 0.55;
    static constexpr double DuplicateOverlap = 0.85;

    struct Planned {
        QString name;
        QString prompt;
        LayerElement::Role role = LayerElement::Cut;
    };

    // The setting of the AI relief service with "genlayers.php" as its last
    // path part.
    static QUrl endpoint();
    // Fills `elements` (emptied first) with what the service found; false
    // with the reason in `message` (when given), true with a note about
    // dropped masks or nothing. `progress` may be null.
    static bool findElements(AiLayersProgress* progress, const QImage& picture, QList<LayerElement>& elements,
                             QString* message);

    // The reply handling. The plan: true with the session and the planned
    // elements, else false with the text to show.
    static bool readPlan(const QMap<QString, QVariant>& reply, QString* session, QList<Planned>* planned,
                         QString* message);
    // A concept reply's masks appended to `elements`; `dropped` counts the
    // masks left out.
    static void readConcept(const QMap<QString, QVariant>& reply, const Planned& element,
                            QList<LayerElement>& elements, int* dropped);
    // A two-valued 8-bit mask (255 inside) from an image file's bytes; null
    // when they are no raster picture or one too large.
    static QImage decodeMask(const QByteArray& bytes);
    // The PNG of the picture as it is sent.
    static QByteArray sentPicture(const QImage& picture);
};
