// Places a group of carvings exactly: the user picks a vertex of the group,
// a right-hand corner of the board and the vertex's distances from it. The
// dialog only collects the numbers; the board editor moves the group.
#pragma once

#include <QDialog>

class CarvingGroup;
class QLabel;
class QLineEdit;
class QPushButton;

class AnchorGroupDialog : public QDialog {
    Q_OBJECT
public:
    explicit AnchorGroupDialog(QWidget* parent = nullptr);

    void setBoardWidth(double w);
    double boardWidth() const { return m_boardWidth; }
    void setBoardHeight(double h);
    double boardHeight() const { return m_boardHeight; }
    void setMetric(bool metric);
    bool isMetric() const { return m_metric; }
    void setGroup(CarvingGroup* group) { m_group = group; }
    CarvingGroup* group() const { return m_group; }
    void setVertexPosition(double x, double y);

    double vertexX() const { return m_vertexX; }
    double vertexY() const { return m_vertexY; }
    double xReference() const { return m_xReference; }
    double yReference() const { return m_yReference; }
    double xOffset() const { return m_xOffset; }
    double yOffset() const { return m_yOffset; }
    bool validate() const { return true; }

    // Escape and the window's close are the Cancel button's: the owner hears
    // cancelled() and takes the dialog down.
    void reject() override;

signals:
    void accepted();
    void cancelled();

public slots:
    void on_topRightToolButton_clicked();
    void on_bottomRightToolButton_clicked();
    void on_xOffsetLineEdit_editingFinished();
    void on_yOffsetLineEdit_editingFinished();
    void on_acceptPushButton_clicked();
    void on_cancelPushButton_clicked();

private:
    void showYOffset();

    CarvingGroup* m_group = nullptr;
    bool m_metric = false;
    double m_boardWidth = 0;
    double m_boardHeight = 0;
    double m_vertexX = 0;
    double m_vertexY = 0;
    double m_xReference = 0;
    double m_yReference = 0;
    double m_xOffset = 0;
    double m_yOffset = 0;

    QLineEdit* m_vertexEdit;
    QLineEdit* m_xOffsetEdit;
    QLineEdit* m_yOffsetEdit;
    QLabel* m_xUnits;
    QLabel* m_yUnits;
    QLabel* m_offsetPicture;
    QPushButton* m_accept;
};
