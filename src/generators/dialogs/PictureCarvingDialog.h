// Where the user sets up a picture-carving plaque: a standard or custom size,
// the border with its edge profiles around an oval or rectangular opening, an
// optional profiled outer edge and cut-out, the machine, and the picture the
// AI relief service turns into the relief inside the opening. It shows the
// plaque live, refuses plaques that cannot be carved and shows the account's
// AI credit balance. The dialog builds nothing; its caller reads spec(),
// aiImage() and pictureName() after acceptance.
#pragma once

#include "generators/PictureCarving.h"
#include "generators/dialogs/PictureDropDialog.h"
#include "generators/dialogs/Segments.h"
#include "web/NetworkResponse.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class PicturePreview;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QToolButton;

class PictureCarvingDialog : public PictureDropDialog, public NetworkResponse {
    Q_OBJECT
public:
    // How long a balance request may take.
    static constexpr int BalanceTimeoutSeconds = 30;
    // The setting of the AI relief service's address and its default.
    static const char* const EndpointKey; // "genpattern/stl_endpoint"
    static const QString DefaultEndpoint;
    // Where credits are bought when the service names no usable address.
    static QString storeCreditPage();

    explicit PictureCarvingDialog(QWidget* parent = nullptr);
    ~PictureCarvingDialog() override;

    PictureCarving::Spec spec() const;
    double plaqueWidthIn() const;
    double plaqueHeightIn() const;
    // The picture prepared for the relief service: the picture area and the
    // margin under the inner profile, the longer side 1024 pixels; null
    // without a picture or a picture area.
    QImage aiImage() const;
    QString pictureName() const { return m_pictureName; }
    // The file the picture was read from; empty when it was pasted or dropped.
    QString pictureSource() const { return m_pictureSource; }
    int cost() const { return m_cost; }
    QImage picture() const { return m_picture; }

    // Takes the picture (false, with the hint shown and the picture kept,
    // for a null image).
    bool loadImage(const QImage& image, const QString& name) override;
    // A picture file read with its own orientation applied.
    bool loadImageFile(const QString& path) override;

    static QString formatInches(double inches);

    // The controls, for the embedding host and the tests.
    PicturePreview* preview() const { return m_preview; }
    QLabel* balanceLabel() const { return m_balance; }
    QLabel* costLabel() const { return m_costLine; }
    QLabel* boardNote() const { return m_noteText; }
    QFrame* boardNoteBox() const { return m_note; }
    QLabel* warningLabel() const { return m_warning; }
    QLabel* resolutionLabel() const { return m_resolution; }
    QLabel* hintLabel() const { return m_hint; }
    QComboBox* machineBox() const { return m_machine; }
    QDoubleSpinBox* customWidthBox() const { return m_width; }
    QDoubleSpinBox* customHeightBox() const { return m_height; }
    QDoubleSpinBox* thicknessBox() const { return m_thickness; }
    QDoubleSpinBox* borderBox() const { return m_border; }
    QDoubleSpinBox* depthBox() const { return m_depth; }
    const QList<QToolButton*>& sizeButtons() const { return m_sizes.buttons; }
    const QList<QToolButton*>& orientationButtons() const { return m_orientations.buttons; }
    const QList<QToolButton*>& shapeButtons() const { return m_shapes.buttons; }
    QCheckBox* outerEdgeBox() const { return m_outerEdge; }
    QCheckBox* followsBox() const { return m_follows; }
    QCheckBox* cutOutBox() const { return m_cutOut; }
    QCheckBox* personBox() const { return m_person; }
    QString buyUrl() const { return m_buyUrl; }

    // NetworkResponse
    void netFinished(QUrl url, QMap<QString, QVariant> reply) override;
    void netProgress(QUrl, qint64, qint64) override {}
    void netError(QUrl url, QString text) override;

signals:
    void costChanged(int credits);

public slots:
    void refresh();
    void createPressed();
    void getCredits();
    void queryBalance();

private:
    QDoubleSpinBox* makeInchBox(QWidget* parent, double minimum, double maximum, double value);
    QComboBox* makeProfileCombo(QWidget* parent, PictureCarving::Profile profile);
    QFrame* makeCreditBox(QWidget* parent);
    void syncSegments();
    void customEdited();

    QImage m_picture;
    QString m_pictureName;
    QString m_pictureSource;
    int m_cost = 8;
    QString m_buyUrl;
    bool m_signInRetried = false;
    QUrl m_balanceUrl;
    PictureCarving::Shape m_innerShape = PictureCarving::Rectangle;
    int m_sizeIndex = 2;
    bool m_portrait = true;
    PictureCarving::Profile m_innerProfile = PictureCarving::Cove;
    PictureCarving::Profile m_outerProfile = PictureCarving::Bead;
    bool m_syncing = false;

    PicturePreview* m_preview = nullptr;
    QLabel* m_balance = nullptr;
    QLabel* m_costLine = nullptr;
    QFrame* m_note = nullptr;
    QLabel* m_noteText = nullptr;
    QLabel* m_warning = nullptr;
    QLabel* m_resolution = nullptr;
    QComboBox* m_machine = nullptr;
    QComboBox* m_innerCombo = nullptr;
    QComboBox* m_outerCombo = nullptr;
    QDoubleSpinBox* m_width = nullptr;
    QDoubleSpinBox* m_height = nullptr;
    QDoubleSpinBox* m_thickness = nullptr;
    QDoubleSpinBox* m_border = nullptr;
    QDoubleSpinBox* m_depth = nullptr;
    QCheckBox* m_follows = nullptr;
    QCheckBox* m_outerEdge = nullptr;
    QCheckBox* m_cutOut = nullptr;
    QCheckBox* m_person = nullptr;
    Segments::Row m_sizes;
    Segments::Row m_orientations;
    Segments::Row m_shapes;
};
