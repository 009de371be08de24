// The tracing picture import: a picture from a file or the clipboard, the part
// of it wanted, its size on the board (by scale, length or width, in inches or
// centimetres) and the board's depth. After OK the caller takes the texture
// image and the board's length, width and depth in inches.
#pragma once

#include "mesh/TracingTexture.h"
#include "widgets/TYKValidatorHelper.h"

#include <QDialog>
#include <QImage>

#include "ui_ImportTextureDialog.h"

class QAbstractButton;

class ImportTextureDialog : public QDialog, public Ui_ImportTextureDialog, public TYKValidatorHelper {
    Q_OBJECT
public:
    static constexpr double CmPerInch = 2.54;
    static constexpr int PixelsPerInch = 128;

    ImportTextureDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = true);

    // A null image changes nothing but the message.
    void setImage(QImage& image);
    // What the graphics driver can hold, asked of an offscreen context; the
    // assumed limits (logged) when none can be made current.
    static TextureLimits textureLimits();

    QImage picture;
    QImage texture;
    double naturalLength = 0;
    double naturalWidth = 0;
    double scale = 1;
    double depth = 0.75;
    int pixelsPerInch = PixelsPerInch;
    QString instructionText;
    // Inches, after OK.
    double length = 0;
    double width = 0;

public slots:
    void on_helpPushButton_clicked();
    void on_okPushButton_clicked();
    void on_cancelPushButton_clicked();
    void on_unitsButtonGroup_buttonClicked(QAbstractButton* button);
    void on_widthLineEdit_editingFinished();
    void on_heightLineEdit_editingFinished();
    void on_scaleEdit_editingFinished();
    void on_depthLineEdit_editingFinished();
    void areaChanged(const QRect& area);
    void on_clipboardPushButton_clicked();
    void on_filePushButton_clicked();
    void updateControls();
    void updateMsgLabel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend struct ImportTextureDialogProbe;

    // Reads a picture file; warning 12 and the picture kept when it does not load.
    bool openImageFile(const QString& path);
    QString _shown(double inches) const;
    double _inches(const QLineEdit* edit) const;
    // A value not above 0 is refused: false, and the edit keeps the focus.
    bool _accepted(QLineEdit* edit, double value);
};
