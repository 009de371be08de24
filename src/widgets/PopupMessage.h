// A short-lived balloon message pointing at a widget: it closes after its
// time-out, when the user does what it asks of the target, or when one of its
// links is followed, and can hand over to the next balloon of a tour.
#pragma once

#include <QDialog>
#include <QPainterPath>
#include <QPoint>
#include <QRect>

class QLabel;
class PopupMessageHelper;

class PopupMessage : public QDialog {
    Q_OBJECT
public:
    enum PositionEnum {
        Automatic = 0,
        Left = 1,
        Right = 2,
        Above = 16,
        AboveLeft = 17,
        AboveRight = 18,
        Below = 32,
        BelowLeft = 33,
        BelowRight = 34,
    };

    // Where a balloon of a given size goes next to a target.
    struct Placement {
        PositionEnum position = Automatic;
        QRect geometry;     // the balloon window, global
        QPoint arrowOffset; // where the arrow triangle is drawn
        QPoint bodyOffset;  // top-left of the rounded body
        QPoint labelAt;
    };

    // Built, placed and shown at once; created with new and never deleted by
    // the caller: the balloon deletes itself when closed. A time-out of 0 never
    // expires. The target (may be null) is also the Qt parent.
    PopupMessage(const QString& text, int timeout, QWidget* target, PositionEnum position = Automatic,
                 PopupMessageHelper* helper = nullptr);
    ~PopupMessage() override;

    // Tells the helper (when there is one) and closes the balloon.
    void accept() override;

    // Percent-delimited words become links; new lines become line breaks.
    static QString richText(const QString& message);
    // anchor: the target's global top-left; balloon: the size from the message layout.
    static Placement place(PositionEnum position, const QPoint& anchor, const QSize& target,
                           const QSize& balloon);

    PositionEnum position() const { return m_position; }
    QLabel* label() const { return m_label; }
    QPoint arrowOffset() const { return m_arrowOffset; }
    QPoint bodyOffset() const { return m_bodyOffset; }

public slots:
    void messageLinkActivated(const QString& link);
    void messageLinkHovered(const QString& link);

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // A click on the balloon puts it away, as its time-out would.
    void mousePressEvent(QMouseEvent* event) override;

private:
    void connectAutoAdvance();
    QSize bodySize() const;

    QWidget* m_target = nullptr;
    QLabel* m_label = nullptr;
    int m_timeout = 0;
    QPainterPath m_arrow;
    int m_width = -1;
    int m_height = -1;
    QPoint m_anchor;
    QPoint m_arrowOffset;
    QPoint m_bodyOffset;
    PositionEnum m_position = Automatic;
    PopupMessageHelper* m_helper = nullptr;
    int m_timer = 0;
    bool m_accepted = false;
    QMetaObject::Connection m_autoAdvance;
};
