// What the SVG import commands need of the layers above the main window: the
// SVG readers that turn a drawing into vector carvings, and the user's "My
// SVGs" collection with its panel. Without a reader, Import SVG is disabled
// and importSvgFromPath reports that it cannot import; without the
// collection, imported files are not kept.
#pragma once

#include "geometry/Point2d.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

class Board;
class Carving;
class Undo;

class SvgImportProvider {
public:
    // The import's progress as its caller shows it: the percent done, which
    // lets pending events run, and whether the user cancelled.
    class Progress {
    public:
        virtual ~Progress() = default;
        virtual void setValue(int percent) = 0;
        virtual bool wasCanceled() const = 0;
    };

    struct Request {
        QString path;
        // The fill-resolving reader instead of the XML path reader.
        bool fillResolving = false;
        // The fill-resolving reader's resolving of filled shapes.
        bool resolveFills = false;
        // The point of the face the drawing is centred on; none: its own place.
        const TykMath::Point2d* at = nullptr;
        // A file for the resolved outlines as a plain SVG (empty: none).
        QString resolvedOut;
        // Told how far the reader has come; a cancel fails the import
        // with "Import canceled" (none: the import runs to its end).
        Progress* progress = nullptr;
    };

    virtual ~SvgImportProvider() = default;
    // Not owned; null removes it.
    static void setInstance(SvgImportProvider* provider);
    static SvgImportProvider* instance();

    // Reads the drawing onto the board's face, in the history `undo`. True on
    // success with any warnings in `messages` and the carvings made directly
    // in the new group in `placed`; false with the reason in `messages`, and
    // then the board is as it was.
    virtual bool importSvg(Board* board, int face, Undo* undo, const Request& request, QString& messages,
                           QList<Carving*>& placed) = 0;
    // The file drawn into an image of `size` for a file dialog's preview;
    // null when it is no SVG that states its size (or cannot be read safely).
    virtual QImage previewSvg(const QString& path, const QSize& size) = 0;
};

class UserSvgProvider {
public:
    virtual ~UserSvgProvider() = default;
    // Not owned; null removes it.
    static void setInstance(UserSvgProvider* provider);
    static UserSvgProvider* instance();

    // Copies the file into "My SVGs" (or finds the same bytes there): the
    // user id of the kept file, empty when it could not be kept.
    virtual QString addUserSvg(const QString& path) = 0;
    // The SVG library panel shows the folder again, when it exists.
    virtual void refreshMine() = 0;
};
