// The image-to-relief wizard: page 0 takes a picture (file or clipboard) and
// the part of it wanted; page 1 sizes the relief in inches or centimetres,
// raises, inverts, floors and smooths it, and can clean it up. It also opens
// reliefs and grey height maps straight on page 1. Dark pixels are high.
// After an accepted run callers take `_pattern` (the relief at the chosen
// size) or `makePattern()` (with the options of page 1).
#pragma once

#include "mesh/dialogs/RegenerateRequest.h"
#include "mesh/dialogs/ImportForm.h"
#include "patterns/Pattern.h"
#include "web/NetworkResponse.h"

#include <QImage>
#include <QWizard>

class PatternWin;
class QAbstractButton;

class AImportDialog : public QWizard, public NetworkResponse {
    Q_OBJECT
public:
    static constexpr double MaxDepth = 2.125;
    static constexpr double CmPerInch = 2.54;

    AImportDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = true);
    ~AImportDialog() override;

    // A null picture is ignored.
    void set2dImage(QImage& image);
    // Opens an existing relief on page 1; one without data is ignored.
    void openPattern(const Pattern& pattern);
    // Opens a grey height map as a relief (`size` inches across, 8 when not
    // above 0); false, with the dialog unchanged, when it does not load.
    bool loadHeightmapPng(const QString& path, double size);
    // Builds `_pattern` from the opened relief or from the picture's selection.
    bool set3dImage();
    // The final relief: `_pattern` inverted, raised, floored, smoothed and
    // (unless keepFullExtent) trimmed of its empty margins.
    Pattern makePattern();
    // The regenerate panel and the request's subject, picture and address.
    void setAiContext(const QString& subject, const QString& imageB64, const QString& endpoint);

    // NetworkResponse: the regenerate request's reply.
    void netFinished(QUrl url, QMap<QString, QVariant> reply) override;
    void netProgress(QUrl, qint64, qint64) override {}
    void netError(QUrl url, QString text) override;

    ImportForm ui;
    Pattern _pattern;
    // The name makePattern gives its result; empty keeps the relief's own.
    QString patternName;
    // makePattern keeps the whole grid, empty margins included.
    bool keepFullExtent = false;

public slots:
    void doRaise();
    void doLower();
    void doCenter();
    void doRaiseLower(int value);
    void doInvert();
    void update3dView();
    void on_unitsButtonGroup_buttonClicked(QAbstractButton* button);
    void widthChanged();
    void heightChanged();
    void depthChanged();
    void lockedChanged();
    void smoothStepsChanged(int steps);
    void kernelSizeChanged(int size);
    void openClipboard();
    void openFile();
    void pageChanged(int id);
    void onRegenerate();
    void cleanUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend struct AImportDialogProbe;

    // Reads a picture file; warning 12 and nothing changed when it does not load.
    bool openImageFile(const QString& path);
    bool validate();
    QString _setSize(double inches) const;
    double _getSize(const QString& text) const;
    void showPattern(const Pattern& pattern);
    void showFinal();

    Pattern _openedPattern;
    PatternWin* _patternView = nullptr;
    QImage _image;
    bool _invert = false;
    double _width = 0;
    double _height = 0;
    double _depth = 0.25;
    double _unitsPerInch = 128;
    bool _locked = true;
    QString _name;
    RegenerateRequest _ai{this, RegenerateRequest::Heightmap};
};
