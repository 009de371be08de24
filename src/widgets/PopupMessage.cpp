// Balloon messages: layout of the message, placement beside the target, the
// rounded body with its arrow, and the ways a balloon ends.
#include "widgets/PopupMessage.h"

#include "core/SystemVersion.h"

#include "widgets/PopupMessageHelper.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimerEvent>
#include <QTreeWidget>

namespace {

// With no target the balloon points at a fixed screen point.
const QPoint NoTargetAnchor(200, 200);

// Lays out a balloon, shows it beside its target and sees to its end. The constructor measures the
// message, lets place() choose the side and the offsets, builds the arrow and the window mask from
// them and shows the window. The time-out, a press on the balloon, a followed link and the
// target's own signal all lead to accept(), which tells the helper once and closes; closing also
// deletes the object. Side tests rely on the enum's values, where Left and Right lie below Above.
bool isAboveOrBelow(PopupMessage::PositionEnum p)
{
    return p >= PopupMessage::Above;
}

} // namespace

QString PopupMessage::richText(const QString& message)
{
    QString text = message;
    // Each pass removes at least two percent signs, so this ends.
    for (;;) {
        const qsizetype first = text.indexOf(QLatin1Char('%'));
        if (first < 0)
            break;
        const qsizetype second = text.indexOf(QLatin1Char('%'), first + 1);
        // A single percent sign, as in "50%", stays as it is.
        if (second < 0)
            break;
        const QString word = text.mid(first + 1, second - first - 1);
        if (word.isEmpty())
            break;
        // Replaces all occurrences of the word at once. In "Press %Next%" the word Next becomes
        // both the link's target and its caption.
        text.replace(QLatin1Char('%') + word + QLatin1Char('%'),
                     QStringLiteral("<a href=\"%1\">%1</a>").arg(word));
    }
    // Rich text treats a plain new line as a space.
    text.replace(QStringLiteral("\n"), QStringLiteral("<br/>"));
    return text;
}

PopupMessage::Placement PopupMessage::place(PositionEnum position, const QPoint& anchor, const QSize& target,
                                            const QSize& balloon)
{
    const int px = anchor.x(), py = anchor.y();
    const int tw = target.width(), th = target.height();
    const int w0 = balloon.width(), h0 = balloon.height();
    if (position == Automatic) {
        // Above is preferred; below is taken when the balloon and its ten pixels of arrow do not
        // fit over the target. With the anchor at (300, 50), a target 80 x 20 and a balloon 200 x
        // 60, 50 < 70 gives below, and the narrow target then makes it BelowLeft, at (125, 70)
        // with size 200 x 70.
        const bool below = py < h0 + 10;
        position = below ? Below : Above;
        if (tw < w0) {
            // The balloon extends to the left unless that would take it more than 20 pixels past x
            // = 0.
            const bool right = px - w0 < -20;
            position = below ? (right ? BelowRight : BelowLeft) : (right ? AboveRight : AboveLeft);
        }
    }
    Placement p;
    p.position = position;
    int w = w0, h = h0;
    // The arrow's room is added before the position is worked out, since x and y below use the
    // enlarged size to bring the window's edge up to the target.
    if (position == Left || position == Right)
        w += 10;
    else if (isAboveOrBelow(position))
        h += 10;
    int x = 0, y = 0;
    switch (position) {
    case Left:
        x = px - w;
        y = py + th / 2 - h / 2;
        break;
    case Right:
        x = px + tw;
        y = py + th / 2 - h / 2;
        break;
    case Above:
        x = px + (tw - w) / 2;
        y = py - h;
        break;
    case AboveLeft:
        // The right edge ends 25 pixels into the target, and the arrow sits near that edge.
        x = px - w + 25;
        y = py - h;
        break;
    case AboveRight:
        x = px + tw - 20;
        y = py - h;
        break;
    case Below:
        x = px + (tw - w) / 2;
        y = py + th;
        break;
    case BelowLeft:
        x = px - w + 25;
        y = py + th;
        break;
    case BelowRight:
        x = px + tw - 20;
        y = py + th;
        break;
    default: break;
    }
    p.geometry = QRect(x, y, w, h);
    switch (position) {
    case Above: p.arrowOffset = QPoint((w - 10) / 2 - 1, h - 9); break;
    case AboveLeft: p.arrowOffset = QPoint(w - 26, h - 9); break;
    case AboveRight: p.arrowOffset = QPoint(25, h - 9); break;
    case Below: p.arrowOffset = QPoint((w - 10) / 2 - 1, 9); break;
    case BelowLeft: p.arrowOffset = QPoint(w - 26, 9); break;
    case BelowRight: p.arrowOffset = QPoint(25, 9); break;
    case Left: p.arrowOffset = QPoint(w - 9, (h - 10) / 2 - 1); break;
    case Right: p.arrowOffset = QPoint(9, (h - 10) / 2 - 1); break;
    default: break;
    }
    const bool below = position == Below || position == BelowLeft || position == BelowRight;
    // With the arrow on the top or left edge, the body and the label move ten pixels away from it.
    p.bodyOffset = below ? QPoint(1, 10) : position == Right ? QPoint(10, 1) : QPoint(1, 1);
    p.labelAt = below ? QPoint(9, 19) : position == Right ? QPoint(19, 9) : QPoint(9, 9);
    return p;
}

PopupMessage::PopupMessage(const QString& text, int timeout, QWidget* target, PositionEnum position,
                           PopupMessageHelper* helper)
    : QDialog(target), m_target(target), m_timeout(timeout), m_position(position), m_helper(helper)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint);

    // Older systems (up to 10.15) leave the balloon's background unpainted
    // unless it says it paints everything itself.
    const QStringList version = getOSXVersion().split(QLatin1Char('.'));
    // A missing part reads as 0. "10.9" passes the test below, while "11.2" fails it on the major
    // number.
    const int major = version.value(0).toInt();
    const int minor = version.value(1).toInt();
    if (major <= 10 && minor <= 15)
        setAttribute(Qt::WA_OpaquePaintEvent);

    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::RichText);
    m_label->setOpenExternalLinks(false);
    // The body is white in both themes: the text must not take the dark
    // theme's light text colour.
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::Link, QColor(0x2E, 0x75, 0xB6));
    m_label->setPalette(pal);
    m_label->setText(richText(text));
    // The label must have its final size before it is measured; the 16 pixels added leave eight on
    // each side.
    m_label->adjustSize();
    m_width = m_label->width() + 16;
    m_height = m_label->height() + 16;

    // Without a time-out the hover signal stays unconnected too, as its slot would start a timer
    // of 0 that fires at once.
    if (m_timeout != 0) {
        connect(m_label, &QLabel::linkHovered, this, &PopupMessage::messageLinkHovered);
        m_timer = startTimer(m_timeout, Qt::CoarseTimer);
    }
    if (m_helper)
        connect(m_label, &QLabel::linkActivated, this, &PopupMessage::messageLinkActivated);
    connectAutoAdvance();

    m_anchor = m_target ? m_target->mapToGlobal(QPoint(0, 0)) : NoTargetAnchor;
    const QSize targetSize = m_target ? m_target->size() : QSize(0, 0);
    const Placement p = place(m_position, m_anchor, targetSize, QSize(m_width, m_height));
    // From here on m_position is a definite side, never Automatic, and the size includes the
    // arrow. The arrow switch, bodySize() and the mask depend on both.
    m_position = p.position;
    m_width = p.geometry.width();
    m_height = p.geometry.height();
    m_arrowOffset = p.arrowOffset;
    m_bodyOffset = p.bodyOffset;
    m_label->move(p.labelAt);
    switch (m_position) {
    case Above:
    case AboveLeft:
    // The tip points to the target; the coordinates are relative to m_arrowOffset.
    case AboveRight: m_arrow.addPolygon(QPolygonF({QPointF(0, 0), QPointF(5, 10), QPointF(10, 0)})); break;
    case Below:
    case BelowLeft:
    case BelowRight: m_arrow.addPolygon(QPolygonF({QPointF(0, 0), QPointF(5, -10), QPointF(10, 0)})); break;
    case Left: m_arrow.addPolygon(QPolygonF({QPointF(0, 0), QPointF(10, 5), QPointF(0, 10)})); break;
    case Right: m_arrow.addPolygon(QPolygonF({QPointF(0, 0), QPointF(-10, 5), QPointF(0, 10)})); break;
    default: break;
    }
    setFixedSize(m_width, m_height);
    // Only the body and the arrow belong to the balloon: where the window
    // system cannot show a see-through window, the corners would otherwise
    // show whatever lay there before.
    QPainterPath outline;
    // Two pixels wider all round, because the 3-pixel pen draws half its width outside the body's
    // rectangle.
    outline.addRoundedRect(QRectF(QPointF(m_bodyOffset), QSizeF(bodySize())).adjusted(-2, -2, 2, 2), 12, 12);
    const QPainterPath arrow = m_arrow.translated(m_arrowOffset);
    QPainterPathStroker stroker;
    stroker.setWidth(4);
    // The stroke adds the outer half of the arrow's outline, which the bare triangle would cut
    // off.
    outline = outline.united(arrow).united(stroker.createStroke(arrow));
    QRegion shape;
    for (const QPolygonF& polygon : outline.toFillPolygons())
        shape += QRegion(polygon.toPolygon(), Qt::WindingFill);
    setMask(shape);
    move(p.geometry.topLeft());
    show();
    // The keyboard stays with the window that holds the target.
    if (m_target)
        m_target->window()->activateWindow();
    // Lets the balloon appear before the constructor returns, even if the caller stays busy
    // afterwards. Other waiting events are handled here as well.
    QCoreApplication::processEvents();
}

PopupMessage::~PopupMessage()
{
    // Cut first, so that the target can no longer reach accept() during destruction.
    disconnect(m_autoAdvance);
    delete m_label;
}

void PopupMessage::connectAutoAdvance()
{
    if (!m_target)
        return;
    // Chosen by the exact class: a subclass may mean something else by its signals.
    const QByteArray cls = m_target->metaObject()->className();
    if (cls == "QLineEdit") {
        auto* edit = static_cast<QLineEdit*>(m_target);
        // With a validator the balloon waits until the entry is finished; without one the first
        // change typed by the user ends it. Text set by the program does not emit textEdited.
        if (edit->validator())
            m_autoAdvance = connect(edit, &QLineEdit::editingFinished, this, &PopupMessage::accept);
        else
            m_autoAdvance = connect(edit, &QLineEdit::textEdited, this, &PopupMessage::accept);
    } else if (cls == "QPushButton") {
        m_autoAdvance =
            connect(static_cast<QPushButton*>(m_target), &QPushButton::pressed, this, &PopupMessage::accept);
    } else if (cls == "QLabel") {
        m_autoAdvance =
            connect(static_cast<QLabel*>(m_target), &QLabel::linkHovered, this, &PopupMessage::accept);
    } else if (cls == "QListWidget") {
        m_autoAdvance = connect(static_cast<QListWidget*>(m_target), &QListWidget::itemActivated, this,
                                &PopupMessage::accept);
    } else if (cls == "QTreeWidget") {
        m_autoAdvance = connect(static_cast<QTreeWidget*>(m_target), &QTreeWidget::itemActivated, this,
                                &PopupMessage::accept);
    }
}

void PopupMessage::accept()
{
    // The time-out and the target's signal may both arrive; the helper hears once.
    if (m_accepted)
        return;
    // Set before the helper is called, so that a signal arriving during advance() finds the
    // balloon already done.
    m_accepted = true;
    if (m_helper)
        m_helper->advance(QString());
    close();
}

void PopupMessage::messageLinkActivated(const QString&)
{
    accept();
}

void PopupMessage::messageLinkHovered(const QString&)
{
    // The old timer has to go, or it would still fire at its earlier time. Hovering starts the
    // full time-out again, and so does leaving the link, which emits the same signal with an empty
    // string.
    if (m_timer)
        killTimer(m_timer);
    m_timer = startTimer(m_timeout, Qt::CoarseTimer);
}

void PopupMessage::timerEvent(QTimerEvent*)
{
    // The timer repeats until the object is gone; m_accepted makes further ticks harmless.
    accept();
}

void PopupMessage::mousePressEvent(QMouseEvent* event)
{
    // A press on a link is the label's (it follows the link); anywhere else
    // on the balloon the user is done with it.
    event->accept();
    accept();
}

QSize PopupMessage::bodySize() const
{
    const bool sideways = m_position == Left || m_position == Right;
    // Takes off the arrow's room and the pen's margin: a 200 x 70 window with its arrow on top has
    // a body of 197 x 58.
    return sideways ? QSize(m_width - 12, m_height - 3) : QSize(m_width - 3, m_height - 12);
}

void PopupMessage::paintEvent(QPaintEvent* event)
{
    if (event->rect() != rect())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRect(m_bodyOffset, bodySize()), 10, 10);
    p.translate(m_arrowOffset);
    // The triangle's path is not closed, so the side towards the body gets no line.
    p.drawPath(m_arrow);
}
