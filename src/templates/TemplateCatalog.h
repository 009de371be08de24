// The template catalogue: where shipped and user templates lie, the merged
// and sorted list of them, their manifests and packed template files with
// import and export, carve-time and size texts, and what a template board
// gets when it is saved as a template or opened as a new project.
#pragma once

#include "templates/TemplateInfo.h"

#include "bits/QualityEnum.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class Board;
class Carving;
class CarvingNode;
class Fio;

class TemplateCatalog {
public:
    // The index of TemplateInfo::carveSeconds.
    using Quality = QualityEnum;

    // The fonts and bits a board uses, for the save-as-template dialog.
    struct Audit {
        QStringList fonts;
        QStringList notClearedFonts;
        QStringList unidentifiedFonts;
        QStringList bits;
        bool fontsChecked = false;
    };

    TemplateCatalog() = delete;

    // ---- Catalogue ----
    // False only when "HB_TEMPLATES" is exactly "0".
    static bool available();
    static QString shippedDir();
    // The shipped folder for a data folder and a working folder: "templates"
    // beside the data folder when it exists, else in the working folder when
    // that exists, else the first although it does not exist.
    static QString shippedDirFor(const QString& dataDir, const QString& workDir);
    static QString userDir();
    static TemplateInfo load(const QString& path);
    static void scanRoot(const QString& root, bool isUser, QList<TemplateInfo>& out);
    static QList<TemplateInfo> scan();
    // scan() over the given folders.
    static QList<TemplateInfo> scanFolders(const QString& shipped, const QString& user);
    static QStringList categories(const QList<TemplateInfo>& templates);
    static QImage thumbnail(const TemplateInfo& t);
    static bool hasThumbnail(const TemplateInfo& t);
    static bool canRemove(const TemplateInfo& t);
    static bool remove(const TemplateInfo& t);
    static bool removeTemplateFiles(const TemplateInfo& t);
    static QString templateKey(const TemplateInfo& t);
    static int carveSecondsAt(const TemplateInfo& t, Quality q, double length, double width);
    static QString carveTimeText(const TemplateInfo& t, Quality q, double length, double width);
    static QString formatTime(int seconds);
    static QString formatSize(const TemplateInfo& t);
    // The settings key of the shipped templates the user removed.
    static const char* const HiddenKey;

    // ---- Manifest and packed template file ----
    static QByteArray manifestJson(const TemplateInfo& t);
    // Applies a manifest from anywhere: values out of range, control
    // characters and overlong texts and lists are dropped or cut.
    static void applyManifestJson(const QByteArray& json, TemplateInfo& t);
    static bool save(const TemplateInfo& t, const QImage* picture);
    static bool writeFile(const QString& path, const TemplateInfo& t, const QByteArray& pictureBytes, Board* board,
                          QString& error);
    static bool readFile(const QString& path, TemplateInfo* t, QByteArray* pictureBytes, Board** board,
                         QString& error);
    static bool skipToBoard(Fio* fio);
    static bool isTemplateFile(const QString& path);
    static bool exportFile(const TemplateInfo& t, const QString& path, QString& error);
    static bool importFile(const QString& path, QString* installedPath, QString& error);
    // The largest manifest a packed file holds: a record-format string.
    static constexpr int MaxManifestBytes = 0xFFFB - 1;

    // ---- Template boards ----
    static bool isPersonalisable(const CarvingNode* node);
    static int applyLockConvention(Board* board, bool undoable);
    static int unlockCutouts(Board* board, bool undoable);
    static int repairShrunkRise(Board* board);
    static int shrinkPatterns(Board* board, double factor);
    static Audit auditBoard(Board* board);
    static bool scaleBoard(Board* board, double length, double width);
    static QImage cropToContent(const QImage& image, int margin);
    static bool renderThumbnail(Board* board, QImage& out, int size, bool grey);

private:
    static int applyLockToNode(CarvingNode* node, bool undoable);
    static int unlockCutoutsInNode(CarvingNode* node, bool undoable);
    static void scaleBoardContents(const QList<Carving*>& carvings, double factor);
    static bool scaleBoardWithHistory(Board* board, double length, double width);
    static bool readDescription(const QString& path, TemplateInfo& t);
    // The same for the file `name` (as the file system spells it) of the
    // folder open as `folder` (AT_FDCWD: the working folder); `path` is what
    // the description records.
    static bool readDescription(int folder, const char* name, const QString& path, TemplateInfo& t);
};
