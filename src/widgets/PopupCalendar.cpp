// The pop-up month calendar.
#include "widgets/PopupCalendar.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

// Draws one month on a grid of seven columns and eight rows: the title, the weekday names and six
// weeks counted from firstCell(). m_date is both the selected day and the month on show, so moving
// it by mouse or key also turns the page. getDate() runs the dialog and reads m_date afterwards,
// whichever way it ended, because reject() first puts back m_start, the date as it was given.
PopupCalendar::PopupCalendar(const QDate& date, const QPoint& point, QWidget* parent, const char* name)
    : QDialog(parent, Qt::Tool), m_font(font()), m_date(date.isValid() ? date : QDate::currentDate()),
      m_start(date)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    if (m_font.pointSize() > 9) {
        m_font.setPointSize(m_font.pointSize() - 2);
        m_font.setWeight(QFont::Bold);
    }
    setWindowTitle(tr("Date Picker"));
    // The point (0, 0) counts as null and leaves the placement to the window system.
    if (!point.isNull())
        move(point);
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::StrongFocus);
}

QDate PopupCalendar::getDate(QWidget* parent, const QDate& date, const QPoint& point)
{
    auto* calendar = new PopupCalendar(date, point, parent, "popupCalendar");
    calendar->exec();
    const QDate result = calendar->date();
    delete calendar;
    return result;
}

void PopupCalendar::setDay(const QDate& date)
{
    m_date = date;
    update();
}

void PopupCalendar::reject()
{
    // An invalid starting date comes back invalid on cancel, although the calendar opened on
    // today.
    m_date = m_start;
    QDialog::reject();
}

QSize PopupCalendar::sizeHint() const
{
    const QFontMetrics fm(m_font);
    return QSize(int(7 * 1.2 * fm.horizontalAdvance(tr("Wed"))), int(8 * 1.2 * fm.height()));
}

QDate PopupCalendar::firstCell() const
{
    const QDate first(m_date.year(), m_date.month(), 1);
    // dayOfWeek() runs from Monday 1 to Sunday 7, and the remainder turns Sunday into 0. A month
    // that starts on a Wednesday steps back 3 days, one that starts on a Sunday none.
    return first.addDays(-(first.dayOfWeek() % 7));
}

void PopupCalendar::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setClipRegion(event->region());
    p.setFont(m_font);
    const int r = height() / 8;
    const int c = width() / 7;
    p.drawText(QRect(QPoint(1, 1), QPoint(width() - 1, r - 1)), Qt::AlignHCenter,
               m_date.toString(QStringLiteral("<<  yyyy MMMM  >>")));
    QDate day = firstCell();
    for (int i = 0; i < 7; ++i) {
        // The names come from the first seven cells themselves, so they match the columns below.
        p.drawText(QRect(QPoint(1 + i * c, r), QPoint(c + i * c, 2 * r - 2)), Qt::AlignHCenter,
                   day.addDays(i).toString(QStringLiteral("ddd")));
    }
    for (int k = 0; k < 6; ++k) {
        // The day runs on through all 42 cells, enough for the longest case of 6 leading days plus
        // 31. Days of the neighbouring months get a blank cell.
        for (int j = 0; j < 7; ++j, day = day.addDays(1)) {
            const QRect cell(QPoint(1 + j * c, (k + 2) * r + 1), QPoint(c - 1 + j * c, (k + 3) * r - 1));
            p.fillRect(cell, day == m_date ? palette().mid() : palette().light());
            if (day.month() == m_date.month() && day.year() == m_date.year())
                p.drawText(QRect(QPoint(2 + j * c, (k + 2) * r + 2), QPoint(c + 1 + j * c, (k + 3) * r + 1)),
                           Qt::AlignLeft | Qt::AlignTop, day.toString(QStringLiteral("d")));
        }
    }
}

void PopupCalendar::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (!rect().contains(pos)) {
        reject();
        return;
    }
    const int r = height() / 8;
    const int c = width() / 7;
    if (pos.y() < 2 * r) {
        // The title and weekday rows turn the page, back on the left half and forward on the
        // right. addMonths() shortens the day where needed: 31 March becomes 30 April.
        setDay(m_date.addMonths(pos.x() < width() / 2 ? -1 : 1));
        return;
    }
    const int rowHeight = qMax(1, (height() - 2 * r) / 6);
    // Division leaves spare pixels at the right edge, which belong to the last column: at width
    // 200 a column is 28 wide, and x = 198 gives 7, held to 6.
    const int column = qMin(6, pos.x() / qMax(1, c));
    const int week = qMin(5, (pos.y() - 2 * r) / rowHeight);
    const QDate day = firstCell().addDays(week * 7 + column);
    // A press on a blank cell does nothing.
    if (day.month() == m_date.month() && day.year() == m_date.year()) {
        m_date = day;
        accept();
    }
}

void PopupCalendar::keyPressEvent(QKeyEvent* event)
{
    QDate next = m_date;
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: accept(); return;
    case Qt::Key_Escape: reject(); return;
    case Qt::Key_Left: next = m_date.addDays(-1); break;
    case Qt::Key_Right: next = m_date.addDays(1); break;
    case Qt::Key_Up: next = m_date.addDays(-7); break;
    case Qt::Key_Down: next = m_date.addDays(7); break;
    case Qt::Key_PageUp: next = m_date.addMonths(-1); break;
    case Qt::Key_PageDown: next = m_date.addMonths(1); break;
    case Qt::Key_Home: next = m_date.addYears(-1); break;
    case Qt::Key_End: next = m_date.addYears(1); break;
    default: QDialog::keyPressEvent(event); return;
    }
    if (next != m_date)
        setDay(next);
}
