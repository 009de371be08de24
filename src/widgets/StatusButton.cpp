// The status bar's status button.
#include "widgets/StatusButton.h"

#include "widgets/PopupMessage.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <QTimerEvent>

StatusButton* StatusButton::_pInstance = nullptr;

namespace {

// The program's mark, painted rather than shipped.
QIcon logoIcon()
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(160, 98, 44));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2, 6, 20, 12), 3, 3);
    p.setPen(QPen(QColor(250, 230, 200), 1.5));
    p.drawLine(QPointF(5, 10), QPointF(19, 10));
    p.drawLine(QPointF(5, 14), QPointF(19, 14));
    return QIcon(pixmap);
}

} // namespace

StatusButton::StatusButton(QMainWindow* window) : QToolButton(window)
{
    auto* action = new QAction(logoIcon(), tr("Status"), this);
    setDefaultAction(action);
    setIconSize(QSize(24, 24));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &StatusButton::customContextMenuRequested);
    connect(this, &QToolButton::triggered, this, &StatusButton::triggered);

    m_menu = new QMenu(this);
    QAction* first = m_menu->addAction(action->icon(), action->text());
    first->setIconVisibleInMenu(true);
    m_menu->addSeparator();

    if (window)
        window->statusBar()->addWidget(this, 1);
    _pInstance = this;
}

void StatusButton::setIcon(const QIcon* icon, int blinkCount)
{
    defaultAction()->setIcon(icon ? *icon : QIcon());
    const int before = m_blinkCount;
    m_blinkCount = blinkCount;
    if (blinkCount != 0 && before == 0 && m_timer == 0)
        m_timer = startTimer(1000, Qt::CoarseTimer);
}

void StatusButton::setStatus(QString text, const QIcon& icon, bool announce)
{
    defaultAction()->setText(text);
    QAction* first = m_menu->actions().value(0);
    if (first) {
        first->setText(text);
        first->setIcon(icon);
    }
    if (announce && m_shown)
        new PopupMessage(text, 3000, this, PopupMessage::Automatic, nullptr);
}

void StatusButton::addMenu(QMenu* submenu)
{
    m_menu->addMenu(submenu);
}

// The instance pointer never outlives the button it names.
StatusButton::~StatusButton()
{
    if (_pInstance == this)
        _pInstance = nullptr;
}

void StatusButton::addMenuAction(QAction* action)
{
    m_menu->addAction(action);
}

void StatusButton::removeMenuAction(QAction* action)
{
    m_menu->removeAction(action);
}

void StatusButton::triggered(QAction*)
{
    m_blinkCount = 0;
    m_menu->popup(mapToGlobal(QPoint(0, 0)));
}

void StatusButton::customContextMenuRequested(QPoint pos)
{
    m_blinkCount = 0;
    m_menu->popup(mapToGlobal(pos));
}

void StatusButton::showEvent(QShowEvent* event)
{
    m_shown = true;
    QToolButton::showEvent(event);
}

void StatusButton::tick()
{
    const int count = m_blinkCount;
    m_blinkCount = count - 1;
    if (count <= 1) {
        m_blinkCount = 0;
        if (m_timer)
            killTimer(m_timer);
        m_timer = 0;
    }
    setDown(m_blinkCount % 2 == 1);
}

void StatusButton::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer)
        return QToolButton::timerEvent(event);
    tick();
}
