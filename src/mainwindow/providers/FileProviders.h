// What opening files needs of the layers above the main window: the packed
// templates and the pattern library's save dialog. Each is installed by its
// subsystem; while none is installed templates are unavailable and patterns
// handed to Open are imported as collections.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class Board;
class Fio;
class Pattern;
class QByteArray;
class QWidget;

// What the save-as-template dialog answered.
struct TemplateSaveAnswers {
    QString path; // the template's project file
    QString name;
    QString category;
    QString description;
    QStringList bits; // the bit names of the audit the dialog showed
    bool lockStructure = false;
    bool estimateCarveTime = false;
};

// One template's record as the catalogue stores it beside the project.
struct TemplateRecord {
    QString path;
    QString name;
    QString category;
    QString description;
    QStringList bits;
    QString machineTarget;
    double length = 0, width = 0, thickness = 0; // inches; 0 unknown
    std::array<int, 4> carveSeconds{-1, -1, -1, -1}; // Draft, Good, Best, Optimal
};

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

    // ---- Save as Template ----
    // The sorted names of the bits the board uses.
    virtual QStringList bitNames(Board* board) { (void)board; return {}; }
    // The save dialog over the board's audit, with `name` proposed; false
    // unless the user accepted it.
    virtual bool askToSave(QWidget* parent, const QString& name, Board* board, TemplateSaveAnswers* answers)
    {
        (void)parent, (void)name, (void)board, (void)answers;
        return false;
    }
    // The template conventions, applied to the board handed in (a copy):
    // everything but patterns, text and the cut-out locked; the reliefs'
    // stored size reduced by the factor. Each returns how many it changed.
    virtual int applyLockConvention(Board* board) { (void)board; return 0; }
    virtual int shrinkPatterns(Board* board, double factor) { (void)board, (void)factor; return 0; }
    virtual QImage cropToContent(const QImage& image, int margin) { (void)margin; return image; }
    // Writes the manifest and the picture (when given) beside the project.
    virtual bool save(const TemplateRecord& record, const QImage* picture) { (void)record, (void)picture; return false; }
};

// The store's publish dialog for the open project, installed above the main
// window; without one, sharing is not offered.
class ProjectShareProvider {
public:
    virtual ~ProjectShareProvider() = default;
    static ProjectShareProvider* instance();
    static void setInstance(ProjectShareProvider* provider);

    // Runs the dialog modally: the project file's bytes (from memory), its
    // file name, a picture, the title, the bit and board lines, and a way to
    // render a fresh picture of the board.
    virtual void share(QWidget* parent, const QByteArray& project, const QString& fileName, const QImage& picture,
                       const QString& title, const QStringList& bits, const QStringList& boards,
                       std::function<QImage()> freshPicture) = 0;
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
