// The program's one settings store and the authority on where the user's
// library, downloads, projects, machine definitions and shipped data live.
#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include <functional>

class QFileInfo;

class TykSettings : public QSettings {
public:
    // Which "last folder" key a kind of file uses; only Project feeds the
    // recent projects list.
    enum FileType {
        Project = 0,
        Pattern = 1,
        Mpw = 2,
        Collection = 3,
        Iws = 4,
        Image = 5,
        Model = 6,
        Dxf = 7,
        Co2 = 8,
        Svg = 10,
        GCode = 11,
    };

    // (files copied so far, total files, file name) -> keep going
    using CloneProgress = std::function<bool(qint64, qint64, const QString&)>;

    // The group is historical: every object sees the whole store.
    explicit TykSettings(QString group = QString());
    ~TykSettings() override;

    static QSettings::Scope s_scope;

    static bool isBeta();
    // Chooses the user's store anew; the board defaults are read from it
    // again, not kept from the store chosen before.
    static void setUserScope();
    static void setLibraryCloneProgress(CloneProgress callback);

    static QString libraryDir();
    static QString myPatternsDir();
    static QString downloadDir();
    static QString projectsDir();
    static QString appDataDir();
    static QStringList woodDirs();
    // The shipped sample models ("samples" beside the program); a test may
    // point it elsewhere (an empty path restores the shipped one).
    static QString samplesDir();
    static void setSamplesDir(const QString& path);
    static QString texturePath(const QString& name);

    static QString defaultSkinTexture();
    static QString defaultCoreTexture();
    static int defaultFinish();
    // The skin depth as stored, a number in no particular unit.
    static double defaultSkinDepth();
    // The skin depth for a new board of that unit (centimetres when `metric`,
    // else inches): one stored with its unit is converted; one stored without
    // (by an older edition, or `setDefaultSkinDepth(double)`) is the number
    // as it is, whatever the board's unit, as it always was.
    static double defaultSkinDepth(bool metric);
    static bool autoEject();

    // Machine definition files ("*.pp" in the library's "machines" folder).
    static QString machinesDir();
    static QStringList machineNames();
    static QString machineFilePath(const QString& name);
    static QString machineDisplayName(const QString& baseName);

    QString getLastDir(FileType type);
    QString getLastFile(FileType type);
    bool setLastFile(const QFileInfo& info, FileType type);
    QStringList recentFilesList();
    void pruneRecentFilesList();

    void setAutoEject(bool on);
    void setDefaultSkinTexture(const QString& name);
    void setDefaultCoreTexture(const QString& name);
    void setDefaultFinish(int finish);
    // Stores the skin depth without a unit (see `defaultSkinDepth(bool)`).
    void setDefaultSkinDepth(double depth);
    // Stores the skin depth with its unit: centimetres when `metric`, else
    // inches. The number stays under "defaultSkinDepth", so that an older
    // edition reads it as before.
    void setDefaultSkinDepth(double depth, bool metric);

    QStringList jigNames();
    void addJig(QString name, double width1Offset, double width2Offset, double lengthOffset);
    void deleteJig(QString name);
    double jigWidth1Offset(QString name);
    double jigWidth2Offset(QString name);
    double jigLengthOffset(QString name);

    // The pieces behind the cached folders, given their inputs so that they
    // can be checked on folders of one's choosing.
    static QString settingsApplicationName();
    static bool betaMarkerBeside(const QString& appDir);
    static void migrateSettings(const QString& from);
    static qint64 scanLibraryDir(const QString& dir);
    static bool cloneLibraryDir(const QString& from, const QString& to, qint64& copied, qint64 total);
    static QString myPatternsDirIn(const QString& library);
    static QString prepareLibraryDir(const QString& home, bool beta);
    static QString lastPathKey(FileType type);

private:
    double jigValue(const QString& name, const char* key);
};
