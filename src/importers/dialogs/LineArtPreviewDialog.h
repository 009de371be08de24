// The "Line Art" dialog shown before an AI line drawing is placed: the user
// picks the smallest spacing two lines may have on the board, sees what that
// removes (for the whole drawing or a dragged-out area), locks in one area at
// a time with undo, may have one area traced again in finer detail, and
// places the thinned drawing, written beside the given file.
#pragma once

#include "importers/LineArtDrawing.h"
#include "web/NetworkResponse.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QVariant>

class LineArtView;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSlider;

class LineArtPreviewDialog : public QDialog, public NetworkResponse {
    Q_OBJECT

public:
    struct Step {
        QList<int> removed;
        // Strokes the step appended (a re-trace); 0 for a thinning step.
        int appended = 0;
    };

    // The view's fixed size.
    static constexpr int ViewWidth = 620;
    static constexpr int ViewHeight = 460;
    // The most a re-trace reply's drawing may hold once decoded.
    static constexpr qint64 MaxTraceBytes = qint64(32) * 1024 * 1024;

    LineArtPreviewDialog(const QString& path, double boardInches, double bitInches, QWidget* parent = nullptr,
                         const QString& sourceImagePath = QString(), const QString& url = QString());
    ~LineArtPreviewDialog() override;

    // True when the file's first 4096 bytes hold "<svg".
    static bool canPreview(const QString& path);

    void refresh();
    double sepPixels() const;
    QRectF viewTarget() const;
    QRectF regionInDrawing() const;
    QList<int> previewKeep() const;
    void retraceDone(const QString& message);
    // The body of the re-trace request for the region.
    QMap<QString, QVariant> retraceBody(const QRectF& region, const QByteArray& picture) const;

    void netFinished(QUrl url, QMap<QString, QVariant> reply) override;
    void netProgress(QUrl url, qint64 received, qint64 total) override;
    void netError(QUrl url, QString text) override;

    LineArtDrawing drawing;
    QString path;
    QString resultPath;
    double boardInches = 12;
    double bitInches = 0.058;
    QSet<int> removed;
    QList<Step> steps;
    QString sourceImagePath;
    QString url;
    bool retracing = false;
    QRectF retraceRegion;
    QString status;
    // Seconds the service has to answer a re-trace.
    int retraceTimeout = 300;
    // Previews drawn so far (each costs a thinning and two renders).
    int refreshes = 0;

    LineArtView* view = nullptr;
    QLabel* summary = nullptr;
    QLabel* explanation = nullptr;
    QDoubleSpinBox* spacing = nullptr;
    QSlider* slider = nullptr;
    QCheckBox* showRemoved = nullptr;
    QPushButton* moreDetailButton = nullptr;
    QPushButton* undoButton = nullptr;
    QPushButton* applyButton = nullptr;
    QPushButton* wholeButton = nullptr;
    QPushButton* placeButton = nullptr;

public slots:
    void settingChanged();
    void regionChanged();
    void clearRegion();
    void applyStep();
    void undoStep();
    void moreDetail();
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Set once the picture was found gone: no re-trace can be asked again.
    bool _pictureGone = false;
};
