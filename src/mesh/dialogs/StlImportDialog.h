// The model import dialog: one STL, 3MF or OBJ model becomes one relief
// pattern. Page 0 chooses the file and the face that looks up; page 1 sizes the
// relief in inches or centimetres, raises, lowers, inverts and floors it. After
// an accepted run `_pattern` holds the final relief (empty: nothing imported).
#pragma once

#include "mesh/StlShape.h"
#include "mesh/dialogs/RegenerateRequest.h"
#include "mesh/dialogs/ImportForm.h"
#include "patterns/Pattern.h"
#include "web/NetworkResponse.h"

#include <QWizard>

class PatternWin;
class QAbstractButton;
class QLabel;
class STLWin;

class StlImportDialog : public QWizard, public NetworkResponse {
    Q_OBJECT
public:
    // The most cells a relief may have, and the deepest it may be (inches).
    static constexpr double MaxCells = 6000000.0;
    static constexpr double MaxDepth = 2.125;
    // Centimetres in an inch, as the single-precision constant the edits use.
    static constexpr float CmPerInch = 2.54f;

    StlImportDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = true);
    ~StlImportDialog() override;

    // Loads a model file; on failure shows the format warning and keeps
    // whatever model was loaded before.
    bool loadStlFile(const QString& path);
    // The final relief from `_pattern`: inverted, raised or lowered, floored.
    Pattern makePattern();
    // Rasterises the working mesh into `_pattern`; false without facets.
    bool set3dImage();
    void set2dView();
    // The regenerate panel and the request's subject, picture and address.
    void setAiContext(const QString& subject, const QString& imageB64, const QString& endpoint);

    // NetworkResponse: the regenerate requests' replies.
    void netFinished(QUrl url, QMap<QString, QVariant> reply) override;
    void netProgress(QUrl, qint64, qint64) override {}
    void netError(QUrl url, QString text) override;

    ImportForm ui;
    // The relief while the dialog runs; after Finish the final, trimmed one.
    Pattern _pattern;
    // Inches: the wanted size of the relief's larger side, set before a load; 0 for none.
    double _targetSize = 0;
    // Inches: the thickness of the board the relief is meant for (the open
    // board's), set before the dialog runs; 0 for none. A relief deeper than
    // it is said on the size page.
    double _boardThickness = 0;

public slots:
    void launchHelp();
    void doRaise();
    void doLower();
    void doCenter();
    void doRaiseLower(int value);
    void doInvert();
    void update3dView();
    void orient(int id);
    void on_unitsButtonGroup_buttonClicked(QAbstractButton* button);
    void on_widthEdit_editingFinished();
    void on_heightEdit_editingFinished();
    void on_depthEdit_editingFinished();
    void lockedChanged();
    void openFile();
    void onRegenerate();

protected:
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool validateCurrentPage() override;
    void initializePage(int id) override;
    void cleanupPage(int) override {}

private:
    friend struct StlImportDialogProbe;

    void autoLowerToFloor();
    void applyThreeDDefaults();
    bool validate();
    // A length in inches as the edits show it (inches or cm, 4 significant digits).
    QString _setSize(double inches) const;
    // An edit's text in inches.
    double _getSize(const QString& text) const;
    // Shows a mesh in the mesh view and starts it over.
    void showShape();
    void showDepthNote();

    STLWin* _view = nullptr;
    // The loaded model's size in its file's own unit, beside the proposal.
    QLabel* _fileSizeLabel = nullptr;
    // Under the sizes: a relief deeper than the board, in words.
    QLabel* _depthNoteLabel = nullptr;
    StlShape _shape;
    StlShape _origShape;
    PatternWin* _patternView = nullptr;
    bool _invert = false;
    double _width = 0;
    double _height = 0;
    double _depth = 0.25;
    double _unitsPerInch = 128;
    bool _locked = true;
    bool _defaultsApplied = false;
    QString _modelName;
    int _refreshTimer = 0;
    RegenerateRequest _ai{this, RegenerateRequest::Model};
};
