// A picture dialog: a settings column on the left, the preview on the right
// with the picture input over it, "Cancel" and "Create" under both. The
// picture comes from a file, the clipboard, a drop or a source the dialog
// adds; the dialog says how it loads each.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QDialogButtonBox;
class QHBoxLayout;
class QImage;
class QLabel;
class QPushButton;
class QVBoxLayout;

class PictureDropDialog : public QDialog {
    Q_OBJECT
public:
    explicit PictureDropDialog(QWidget* parent);

    virtual bool loadImage(const QImage& image, const QString& name) = 0;
    virtual bool loadImageFile(const QString& path) = 0;

    QPushButton* createButton() const { return m_create; }

public slots:
    // Asks for a picture file ("Choose a Picture") and loads it.
    void pickImageFile();
    // The clipboard's image data, else the first local file on it that loads;
    // the hint line says when there is neither.
    void pasteClipboard();
    // The picture sources in a pop-up under "Replace Picture".
    void replacePicture();

protected:
    // A source of pictures besides a file and the clipboard.
    struct Source {
        QString label;
        std::function<void()> take;
    };

    // The window, 900 x 640, with its top row and in it the settings column,
    // 300 px wide or as wide as its controls need; the column's layout (no
    // margins).
    QVBoxLayout* addSettingsColumn();
    // The preview right of the column, taking the rest of the row, and over
    // it the start panel (`invite`, the buttons "Image File…", those of
    // `more` and "From Clipboard", the hint line) and "Replace Picture" at the
    // bottom right, which offers the same sources. `filter`: the file
    // dialog's filter.
    void addPreview(QWidget* preview, const QString& invite, const QString& filter, const QList<Source>& more = {});
    // "Cancel", which rejects, and the default "Create" (`m_create`) under
    // everything else; the caller connects `accepted`.
    QDialogButtonBox* addButtons();
    // The start panel without a picture, "Replace Picture" with one.
    void showPictureInput(bool hasPicture);

    void dragEnterEvent(QDragEnterEvent* event) override;
    // Each unreadable file before the one that loads says so as its dialog does.
    void dropEvent(QDropEvent* event) override;

    // The window's layout: the top row, what a dialog adds under it, the
    // buttons.
    QVBoxLayout* m_outer = nullptr;
    QWidget* m_startPanel = nullptr;
    // Under the start panel's buttons: what a source took or could not take.
    QLabel* m_hint = nullptr;
    QPushButton* m_replace = nullptr;
    QPushButton* m_create = nullptr;

private:
    QHBoxLayout* m_top = nullptr;
    QString m_filter;
    QList<Source> m_more;
};
