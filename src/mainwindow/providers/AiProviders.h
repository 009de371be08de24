// What the window's AI commands need of the layers above it: the generation
// dialog and the background job of the account services, the line-art
// dialog, the model and image import dialogs, the relief readers of the
// picture carving, and the SVG import of line-art results into the board and
// "My SVGs". Start-up installs them; until then the AI commands do nothing.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>

#include <functional>

class Board;
class MainForm;
class Pattern;
class QObject;
class QWidget;

// One request to the AI relief service, as the generation dialog (or the
// picture relief) put it together.
struct AiRequest {
    QString subject;
    QString imageB64;
    QString imageUrl;
    QString endpoint;
    QString model;
    // Inches: the larger side the user asked for (0 for none).
    double sizeInches = 0;
    // Line-art requests only (inches; 0: not sent).
    double carveHeightIn = 0;
    double grooveIn = 0;
    bool want3mf = false;
};

class AiPatternProvider {
public:
    // The job's results: the downloaded file in the job's private folder,
    // the subject, the picture the request was made from and the address.
    using Ready = std::function<void(QString path, QString subject, QString image, QString endpoint)>;
    using Failed = std::function<void(QString message)>;

    virtual ~AiPatternProvider() = default;
    // Not owned; null removes it.
    static void setInstance(AiPatternProvider* provider);
    static AiPatternProvider* instance();

    // Runs the generation dialog over `parent` (its line-art choice hidden
    // unless offered; the balance it learns goes to `credits`' setBalance when
    // given). False when it was not accepted; otherwise the request (without
    // the line-art sizes) and whether the dialog holds a preview picture.
    virtual bool runDialog(QWidget* parent, bool offerLineArt, QObject* credits, AiRequest* out,
                           bool* hasPicture) = 0;
    // The service address of the setting "genpattern/stl_endpoint" (or its
    // default), read afresh.
    virtual QString endpoint() = 0;
    // Starts a background job. Exactly one of `ready` and `failed` is called
    // later from the event loop (never inside this call; neither when the
    // user cancels the job), then the job deletes itself. False when no job
    // could be started.
    virtual bool startJob(QWidget* parent, const AiRequest& request, Ready ready, Failed failed) = 0;
    // The picture a delivered line drawing was traced from.
    virtual QString lineArtSourcePath(const QString& resultPath) = 0;
    // Removes the job's private folder a delivered result lies in.
    virtual bool removeResultFolder(const QString& resultPath) = 0;
};

class AiResultProvider {
public:
    // How the image-to-relief wizard is opened on a result.
    struct WizardOptions {
        QString objectName;  // "AI Pattern", "Picture Carving"
        QString patternName; // the name its relief gets
        bool keepFullExtent = false;
        bool hideSize = false;
        // A grey height map to open at `heightmapSize` inches; empty: open
        // the relief handed in.
        QString heightmapPath;
        double heightmapSize = 0;
    };
    enum WizardResult { NotLoaded, Rejected, Accepted };

    virtual ~AiResultProvider() = default;
    // Not owned; null removes it.
    static void setInstance(AiResultProvider* provider);
    static AiResultProvider* instance();

    // The line-art dialog: whether it can show the file, and its run on it
    // (false when cancelled; otherwise `written` is the file it wrote).
    virtual bool canPreviewLineArt(const QString& path) = 0;
    virtual bool runLineArt(QWidget* parent, const QString& path, double carveHeightIn, double grooveIn,
                            const QString& sourcePath, const QString& endpoint, QString* written) = 0;
    // The model import dialog named "AI Pattern" on an STL at the size
    // (inches, 0 for the model's own); true with its relief when the model
    // loaded, the dialog was accepted and it holds a relief.
    virtual bool runModelImport(QWidget* parent, const QString& path, double sizeInches, const QString& subject,
                                const QString& imageB64, const QString& endpoint, Pattern* out) = 0;
    // The bounded relief readers: a mesh (STL or 3MF) and a grey height map.
    // An unreadable file gives a relief without heights.
    virtual Pattern loadReliefMesh(const QString& path, const QString& name) = 0;
    virtual Pattern loadHeightmap(const QString& path, const QString& name) = 0;
    virtual void lowerReliefBackground(Pattern& relief) = 0;
    // The image-to-relief wizard on a relief or a height map; on acceptance
    // `out` is the relief it made.
    virtual WizardResult runReliefWizard(QWidget* parent, const WizardOptions& options, const Pattern* relief,
                                         Pattern* out) = 0;
};

// The line-art result's way onto the board and into "My SVGs".
class AiLineArtImporter {
public:
    virtual ~AiLineArtImporter() = default;
    // Not owned; null removes it.
    static void setInstance(AiLineArtImporter* importer);
    static AiLineArtImporter* instance();

    // Imports the drawing onto the window's active board with the
    // fill-resolving reader, writing the resolved outlines to `stagingPath`;
    // false with the reasons in `messages`.
    virtual bool importLineArt(MainForm* window, const QString& path, const QString& stagingPath,
                               QString* messages) = 0;
    // Adds the file to "My SVGs" (and refreshes the panel that shows them):
    // the name it got there, or empty.
    virtual QString addToMySvgs(const QString& path) = 0;
};

// A plaque of the picture carving waiting for its relief.
struct PictureReliefRequest {
    // Cleared when the plaque's board is deleted (its tab closed).
    QPointer<Board> board;
    bool portrait = false;
    QImage picture;
    // The picture's file, or empty when it was pasted or dropped.
    QString source;
    // Places a relief in the plaque's picture area as the plaque's own
    // settings ask; false when that failed.
    std::function<bool(const Pattern& relief)> place;
};
