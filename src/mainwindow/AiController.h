// The window's AI requests: a relief or line drawing asked for from the
// credit bar or "AI Layer Slicer", the relief of a new picture-carving plaque,
// and where each result goes when its job reports.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class AiLineArtImporter;
class Board;
class BoardWin;
class MainFormShell;
struct AiRequest;
struct PictureReliefRequest;

class AiController : public QObject {
    Q_OBJECT
public:
    // What the requests ask of the window besides its shell.
    struct Peers {
        // A new project, for line art that arrives with no board open.
        std::function<void()> newProject;
        // The editable view of a board, or null; and making a view the active one.
        std::function<BoardWin*(Board* board)> viewOf;
        std::function<void(BoardWin* view)> activate;
        // The line art's import onto the active board; false with the
        // reason in `messages`.
        std::function<bool(AiLineArtImporter& importer, const QString& drawing, const QString& staging,
                           QString* messages)>
            importLineArt;
    };

    AiController(MainFormShell& window, Peers peers);

    // The most characters of a subject a line-art file name keeps.
    static constexpr int AiSubjectNameLength = 48;
    // The file name a line-art result is staged under: the subject cut to 48
    // characters, then only letters, digits, spaces, "_" and "-", spaces
    // simplified; "line art.svg" when nothing is left.
    static QString lineArtStagingName(const QString& subject);
    // Cells per inch of an AI relief mesh: its larger side over the size asked
    // for (8 inches when none), rounded, kept within 48 to 400.
    static int aiReliefResolution(int cellsWide, int cellsHigh, double sizeInches);
    // The carve height (the active board's face height) and the groove width
    // (the default bit's cut at 0.05 in) a line-art request carries; inches,
    // 0 when unknown.
    void aiLineArtSizes(double* carveHeightIn, double* grooveIn) const;
    // Runs the generation dialog and starts its job; false when nothing started.
    bool startAiRequest(bool forLayerSlicer);
    // The title a picture relief is asked for under: the picture file's
    // complete base name, or "Picture carving".
    static QString pictureReliefTitle(const QString& source);
    static AiRequest pictureReliefRequest(const PictureReliefRequest& plaque, const QString& endpoint);
    // Asks the AI relief service for the relief of a new plaque and places
    // it when it arrives; false when nothing started.
    bool startPictureRelief(const PictureReliefRequest& plaque);
    // "AI Layer Slicer": a request whose result goes to the layer slicing wizard.
    void layerSlicerFromAiTriggered();

public slots:
    // The credit bar's Generate.
    void aiGeneratePattern();
    // A result of an AI job (a plain request's: to the library at its own
    // size) and a job's failure.
    void aiPatternReady(QString path, QString subject, QString image, QString endpoint);
    void aiPatternFailed(QString message);

signals:
    // The AI credit bar (a higher library's panel, whose factory connects
    // it) asks its balance again.
    void aiCreditsRefreshAsked();

private:
    // Where an AI result goes, captured with its job.
    struct AiDestination {
        double sizeInches = 0;
        bool layerSlicer = false;
        double carveHeightIn = 0;
        double grooveIn = 0;
    };
    void refreshAiCredits();
    void takeAiResult(const AiDestination& destination, const QString& path, const QString& subject,
                      const QString& image, const QString& endpoint);
    void takeAiLineArt(const AiDestination& destination, const QString& path, const QString& subject,
                       const QString& endpoint);
    void takeAiModel(const AiDestination& destination, const QString& path, const QString& subject,
                     const QString& image, const QString& endpoint);
    void takeAiRelief(const AiDestination& destination, const QString& path, const QString& subject);
    void pictureReliefReady(const PictureReliefRequest& plaque, const QString& path, const QString& title);
    void pictureReliefFailed(const QString& message);
    // The window that parents the dialogs.
    QWidget* window() const;

    MainFormShell& m_window;
    Peers m_peers;
};
