// The dialogs and editors a carving-information edit opens on the selection:
// the array dialog, the puff and surface dialogs, the profile, envelope and
// pattern-along-path editors, the pocket-region dialog, text editing along
// a carving and the pattern library's save dialog. They live in libraries
// above the board; each entry is installed at start-up by the library that
// owns the dialog. An entry that is not installed opens nothing: its step
// changes nothing and answers as a rejected dialog.
#pragma once

#include "carving/Carving.h"
#include "core/TykPtr.h"

#include <QList>
#include <QPoint>
#include <QRect>

#include <functional>

class Board;
class CarvingPocketData;
class Pattern;
class Surface;

class BoardEditorLauncher {
public:
    // The eleven values of an array of copies, as the carving keeps them.
    using ArrayParams = Carving::ArrayParams;
    // What the array dialog is opened with. `preview` is called with the
    // whole-unit offsets of the copies every time the user changes them.
    struct ArrayRequest {
        Board* board = nullptr;
        int faceWidth = 0;
        int faceHeight = 0;
        int unitsPerInch = 0;
        // The boxes (x, y, width, height in whole units) of the carvings to copy.
        QList<QRect> boxes;
        // Set when an existing array is edited; params then holds its values.
        bool editing = false;
        ArrayParams params;
        std::function<void(const QList<QPoint>&)> preview;
    };
    // Accepted: the offsets of the copies and the dialog's values.
    using ArrayDialog = std::function<bool(const ArrayRequest&, QList<QPoint>* copies, ArrayParams* params)>;

    // The puff dialog's answer: its selected choice (RemovePuff takes the
    // puff off) and the puff surface it made for each carving.
    struct PuffAnswer {
        static constexpr int RemovePuff = 4;
        int choice = 0;
        std::function<TykPtr<Surface>(Carving*)> surfaceFor;
        // The height of the puff in inches; the carving's depth follows it.
        std::function<double(Carving*)> heightFor;
    };
    using PuffDialog = std::function<bool(Board*, const TykPtr<Surface>& seed, PuffAnswer* answer)>;
    // Opened with a copy of the seed and the type to show; accepted: the chosen surface.
    using SurfaceDialog =
        std::function<bool(Board*, const TykPtr<Surface>& seed, int type, TykPtr<Surface>* chosen)>;
    // The editors show themselves and live on; they answer whether one opened.
    using ProfileEditor = std::function<bool(int surfaceType, const QList<Carving*>& carvings)>;
    using CarvingEditor = std::function<bool(Carving* carving)>;

    // The pocket-region dialog on data for the first carving (a copy of its
    // own or new data built from it, which the entry makes). Accepted with a
    // bit: *data is the new data, owned by the caller.
    enum PocketAnswer { PocketRejected, PocketRemoved, PocketAccepted };
    using PocketDialog = std::function<PocketAnswer(Board*, Carving* first, CarvingPocketData** data)>;
    // New data for the carving with the model's bit, depths, inset,
    // step-over, strategy and flags, its region path computed once.
    using PocketLike = std::function<CarvingPocketData*(const CarvingPocketData* model, Carving* carving)>;
    // A copy of the data with its depth in inches replaced.
    using PocketDepth = std::function<CarvingPocketData*(const CarvingPocketData* data, double inches)>;

    // The library's save dialog on a new pattern; true when it was saved:
    // the library then owns the pattern and shows it. Otherwise the caller
    // deletes it.
    using SavePattern = std::function<bool(Pattern* pattern)>;
    // Extracting a board's patterns: the library's question for a new
    // category (the proposed name offered; empty when cancelled), saving a
    // deep copy of a pattern under its name into that category, and the
    // library panels' rescan afterwards.
    using NewCategory = std::function<QString(const QString& proposed)>;
    using SaveInto = std::function<bool(const Pattern& pattern, const QString& category)>;
    using Rescan = std::function<void()>;
    using TextEditor = std::function<bool(Board*, Carving*)>;

    static ArrayDialog arrayDialog;
    static PuffDialog puffDialog;
    static SurfaceDialog surfaceDialog;
    static ProfileEditor profileEditor;
    static CarvingEditor envelopeEditor;
    static CarvingEditor trajectoryEditor;
    static PocketDialog pocketDialog;
    static PocketLike pocketLike;
    static PocketDepth pocketDepth;
    static SavePattern savePattern;
    static NewCategory newPatternCategory;
    static SaveInto savePatternInto;
    static Rescan rescanPatterns;
    static TextEditor editText;

    // Takes every entry away again.
    static void clear();
};
