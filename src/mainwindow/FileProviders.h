// What opening files needs of the layers above the main window: the packed
// templates and the pattern library's save dialog. Each is installed by its
// subsystem; while none is installed templates are unavailable and patterns
// handed to Open are imported as collections.
#pragma once

class Board;
class Fio;
class Pattern;
class QString;

class TemplateCatalogProvider {
public:
    virtual ~TemplateCatalogProvider() = default;
    static TemplateCatalogProvider* instance();
    static void setInstance(TemplateCatalogProvider* provider);
    // True when the installed catalogue can open packed templates.
    static bool isAvailable() { return instance() && instance()->available(); }

    virtual bool available() const = 0;
    // Moves the stream past a template's manifest and thumbnail to its board.
    virtual bool skipToBoard(Fio* fio) = 0;
    // The fix-ups every board opened as a template gets.
    virtual void unlockCutouts(Board* board, bool recordUndo) = 0;
    virtual void repairShrunkRise(Board* board) = 0;
    // Scales the board to the size in inches; false when refused.
    virtual bool scaleBoard(Board* board, double width, double height) = 0;
};

class PatternLibraryProvider {
public:
    virtual ~PatternLibraryProvider() = default;
    static PatternLibraryProvider* instance();
    static void setInstance(PatternLibraryProvider* provider);

    // The save-to-library dialog for a pattern read from a file, with
    // `name` proposed; true when the user saved it.
    virtual bool saveToLibrary(Pattern* pattern, const QString& name) = 0;
};
