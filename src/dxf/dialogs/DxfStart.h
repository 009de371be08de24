// The first screen of the DXF import: import a drawing, resume a saved workspace, open the
// sample drawing, watch the tutorials, or close. Its one result is the path it hands over.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>

class QButtonGroup;
class QPushButton;

class DxfStart : public QDialog {
    Q_OBJECT
public:
    enum ButtonId { Close = 0, Import = 1, Resume = 2, Sample = 3, Tutorials = 4 };

    explicit DxfStart(QWidget* parent = nullptr);

    // Copies the sample drawings beside the program into the library's "samples" folder
    // (an existing file stays); the last one becomes the sample.
    void prepareSample();
    const QString& samplePath() const { return _samplePath; }
    QButtonGroup* buttons() const { return _group; }

    // The folder the samples ship in: "samples" beside the program, unless set (tests).
    static QString sampleSourceDir();
    static void setSampleSourceDir(const QString& dir);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void fileChosen(QString path);

public slots:
    void action(int id);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Look {
        QIcon normal, hover;
    };
    // The named picture, or a tile drawn here when the resources hold none.
    static QPixmap picture(const char* resource, const QString& caption, bool hover);

    Look _looks[5];
    int _width = 0;
    int _height = 0;
    QButtonGroup* _group = nullptr;
    QString _samplePath;
};
