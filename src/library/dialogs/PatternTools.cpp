/*
 * Couples a pattern browser with a relief preview that is drawn in a hidden host window and copied
 * into a label as snapshots. A selection in the browser passes through choose(), which keeps a
 * private copy and loads it into the view by way of showInPreview(). Mouse and wheel events on the
 * label are forwarded to the hidden view and followed by a new snapshot. The view is created late,
 * after the main window has become visible and if a factory is installed, so previewWin can be
 * null and is tested before use.
 */
#include "library/dialogs/PatternTools.h"

#include "library/LibraryCollection.h"
#include "library/dialogs/ColWidget.h"
#include "library/dialogs/LibraryHost.h"
#include "library/dialogs/PatternPreview.h"
#include "patterns/CollectionItem.h"
#include "widgets/Cursors.h"
#include "widgets/RecentItems.h"
#include "widgets/ViewArea.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// A static inside a function exists from its first use, so a factory can be installed at any point
// of program start.
PatternPreview::Factory& previewFactory()
{
    static PatternPreview::Factory factory;
    return factory;
}

QWidget* mainWindowShown()
{
    LibraryHost* host = LibraryHost::instance();
    QWidget* main = host ? host->mainWindow() : nullptr;
    return main && main->isVisible() ? main : nullptr;
}

} // namespace

void PatternPreview::setFactory(Factory factory)
{
    previewFactory() = std::move(factory);
}

const PatternPreview::Factory& PatternPreview::factory()
{
    return previewFactory();
}

PatternTools::PatternTools(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    browser = new ColWidget(this);
    browser->setType(QStringLiteral("Pattern"));
    // Static, so that the pointer passed on stays valid after the constructor returns.
    static const QCursor arrow(Qt::ArrowCursor);
    setWidgetCursors(this, &arrow);

    previewLabel = new QLabel(this);
    previewLabel->setMinimumSize(140, 70);
    previewLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    previewLabel->setStyleSheet(QStringLiteral("background: black;"));
    // Without tracking, moves with no button pressed would not reach eventFilter() and the view
    // would not get them.
    previewLabel->setMouseTracking(true);
    previewLabel->setAlignment(Qt::AlignCenter);
    previewLabel->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser);
    layout->addWidget(previewLabel);

    connect(browser, &ColWidget::itemSelected, this, &PatternTools::itemSelected);
    connect(browser, &ColWidget::itemDblClicked, this, &PatternTools::itemDblClicked);
}

PatternTools::~PatternTools()
{
    // The order matters: the pattern is emptied while the view still exists, and the filter comes
    // off before the host is destroyed, so that no label event is forwarded to a view that is
    // going away.
    if (previewWin)
        previewWin->setPattern(Pattern(QString()));
    previewLabel->removeEventFilter(this);
    renderHost.reset();
    previewWin = nullptr;
}

void PatternTools::assign(const Pattern& pattern)
{
    // A pattern's assignment takes its relief only; the library fields
    // (name, ID, category) come along here.
    selectedPattern = pattern;
    static_cast<CollectionItem&>(selectedPattern) = pattern;
}

Pattern PatternTools::selected() const
{
    return selectedPattern;
}

void PatternTools::showInPreview(const Pattern& pattern)
{
    if (!previewWin)
        return;
    previewWin->setPattern(pattern);
    if (renderArea)
        renderArea->resetView();
    _scheduleGrab();
}

void PatternTools::clearSelected()
{
    assign(Pattern(QString()));
    browser->clearSelection();
    if (previewWin)
        previewWin->setPattern(selectedPattern);
}

void PatternTools::setSelected(const Pattern& pattern)
{
    sourceName = QStringLiteral("Local File");
    assign(pattern);
    browser->clearSelection();
    showInPreview(selectedPattern);
}

void PatternTools::commitRecent()
{
    // An empty path means there is no entry to record. The refresh comes after add(), so that it
    // can take in the new entry.
    if (!browser || browser->currentPtnPath.isEmpty())
        return;
    RecentItems::add(QStringLiteral("patterns"), browser->currentPtnPath, browser->currentItemName,
                     QPixmap::fromImage(browser->currentThumb));
    browser->refreshRecent();
}

QCheckBox* PatternTools::scaleToFitCheckBox() const
{
    // Found by object name, so renaming the check box in the browser makes this return null.
    return browser->findChild<QCheckBox*>(QStringLiteral("scaleToFitCheckBox"));
}

void PatternTools::launchEditor()
{
    LibraryHost* host = LibraryHost::instance();
    if (host && host->sculptingProgramFound())
        host->launchPatternFennimold(selectedPattern);
}

void PatternTools::rescan()
{
    browser->rescan();
}

// QWidget::show() is not virtual, so a call through a QWidget pointer bypasses this one;
// showEvent() starts the same preparation for that case.
void PatternTools::show()
{
    QWidget::show();
    _lazyInit();
}

bool PatternTools::choose(const LibraryCollection* collection, const CollectionItem* item)
{
    // The type test must come before the cast below, which checks nothing itself. A refused item
    // leaves the present selection alone.
    if (!item || !item->itemIsA("Pattern"))
        return false;
    sourceName = collection ? collection->name() : QStringLiteral("Local File");
    // A private copy: the browser releases its item after the signal.
    assign(Pattern(*static_cast<const Pattern*>(item), true));
    showInPreview(selectedPattern);
    return true;
}

void PatternTools::itemSelected(const LibraryCollection* collection, const CollectionItem* item)
{
    // Nothing chosen (a tab without a selection): the pane shows nothing
    // rather than the pattern chosen before.
    if (!item) {
        sourceName.clear();
        assign(Pattern(QString()));
        showInPreview(selectedPattern);
        return;
    }
    choose(collection, item);
}

void PatternTools::itemDblClicked(const LibraryCollection* collection, const CollectionItem* item)
{
    if (!item || !item->itemIsA("Pattern"))
        return;
    const auto* pattern = static_cast<const Pattern*>(item);
    // Tested before choose(), so double-clicking a pattern without cells neither changes the
    // selection nor starts the editor.
    if (pattern->width() == 0 || pattern->height() == 0)
        return;
    choose(collection, item);
    launchEditor();
}

void PatternTools::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    _lazyInit();
    // Undoes the hiding done by hideEvent(); on the first show there is no host yet.
    if (renderHost && !renderHost->isVisible())
        renderHost->show();
}

void PatternTools::hideEvent(QHideEvent* event)
{
    if (renderHost)
        renderHost->hide();
    if (LibraryHost* host = LibraryHost::instance())
        host->setTool(0);
    QWidget::hideEvent(event);
}

void PatternTools::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Half the label's width, held between 70 and 160: a width of 200 gives 100, and 400 gives
    // 160.
    const int height = qBound(70, previewLabel->width() / 2, 160);
    // A new fixed height sets off another layout pass, so it is set only when it differs.
    if (previewLabel->height() != height)
        previewLabel->setFixedHeight(height);
    if (renderHost) {
        renderHost->resize(previewLabel->size());
        if (renderArea)
            renderArea->resize(previewLabel->size());
        _scheduleGrab();
    }
}

bool PatternTools::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != previewLabel || !previewWin)
        return QWidget::eventFilter(watched, event);
    QWidget* view = previewWin->widget();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The label's coordinates are used unchanged for the view. That fits because the host and
        // its area are kept at the label's size.
        QMouseEvent copy(mouse->type(), mouse->position(), mouse->scenePosition(), mouse->globalPosition(),
                         mouse->button(), mouse->buttons(), mouse->modifiers(), QPointingDevice::primaryPointingDevice());
        QApplication::sendEvent(view, &copy);
        _scheduleGrab();
        // True ends the event here, so the label does not handle it as well.
        return true;
    }
    case QEvent::Wheel:
        QApplication::sendEvent(view, event);
        _scheduleGrab();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void PatternTools::_lazyInit()
{
    if (previewWin || !mainWindowShown())
        return;
    // Waits until control returns to the event loop, so the window is not built in the middle of
    // showing this one. As `this` is the timer's context, the call is dropped if the panel is
    // destroyed first.
    QTimer::singleShot(0, this, &PatternTools::_createPatternWin);
}

void PatternTools::_createPatternWin()
{
    // Tested again because show() and showEvent() can both queue a call, and the main window may
    // have been hidden in between.
    if (previewWin || !mainWindowShown() || !PatternPreview::factory())
        return;
    renderHost = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::BypassWindowManagerHint |
                                                         Qt::NoDropShadowWindowHint);
    renderHost->setAttribute(Qt::WA_ShowWithoutActivating);
    renderHost->setAttribute(Qt::WA_X11DoNotAcceptFocus);
    // Lets the host count as shown, as its children need, without appearing on the screen.
    renderHost->setAttribute(Qt::WA_DontShowOnScreen);
    renderHost->resize(previewLabel ? previewLabel->size() : QSize(200, 200));

    renderArea = new ViewArea(renderHost.get(), "renderArea");
    renderArea->allowHBar(false);
    renderArea->allowVBar(false);
    renderArea->setGeometry(renderHost->rect());
    previewWin = PatternPreview::factory()(renderArea, "PatternTool");
    if (!previewWin) {
        // The area was created inside the host, so its pointer is cleared along with it. As
        // previewWin stays null, a later show tries again.
        renderHost.reset();
        renderArea = nullptr;
        return;
    }
    renderArea->setChild(previewWin->widget(), previewWin->viewObject());
    renderArea->updateArea(false);
    renderHost->show();
    // Stops the hidden view's ordinary repaints; the pictures come from renderPixmap().
    previewWin->widget()->setUpdatesEnabled(false);
    QTimer::singleShot(200, this, &PatternTools::_updatePreview);
}

// Gathers requests: three mouse moves within 16 ms lead to one snapshot, because the flag stays
// set until _updatePreview() runs.
void PatternTools::_scheduleGrab()
{
    if (grabScheduled)
        return;
    grabScheduled = true;
    QTimer::singleShot(16, this, &PatternTools::_updatePreview);
}

void PatternTools::_updatePreview()
{
    if (!previewWin || !previewLabel) {
        // The flag has to be cleared on this way out too, or _scheduleGrab() would not start
        // another timer.
        grabScheduled = false;
        return;
    }
    // Sizes are matched before drawing, because renderPixmap(0, 0) draws at the view's own size.
    if (renderHost->size() != previewLabel->size()) {
        renderHost->resize(previewLabel->size());
        renderArea->setGeometry(renderHost->rect());
    }
    QPixmap pixmap = previewWin->renderPixmap(0, 0);
    grabScheduled = false;
    // Counts attempts, including those that yield no picture.
    ++snapshotCount;
    // Without a drawing context yet, the label keeps its previous picture.
    if (pixmap.isNull())
        return;
    if (pixmap.size() != previewLabel->size())
        pixmap = pixmap.scaled(previewLabel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    previewLabel->setPixmap(pixmap);
}
