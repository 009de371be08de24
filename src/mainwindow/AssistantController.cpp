// The window's side of the chat assistant: the context that goes with each
// question, finding and flashing the button an answer names, bringing the
// assistant forward, and the catalogue of every action for the assistant's
// authors.
#include "mainwindow/AssistantController.h"

#include "mainwindow/MainFormShell.h"

#include "board/Board.h"
#include "core/AccountService.h"
#include "platform/ribbon/RibbonBar.h"
#include "platform/ribbon/RibbonMainWindow.h"
#include "platform/ribbon/RibbonPage.h"
#include "views/BoardWin.h"

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QGraphicsColorizeEffect>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRegularExpression>
#include <QSet>
#include <QStatusBar>
#include <QTabWidget>
#include <QtDebug>

namespace {

// Both times are in milliseconds: how long a status bar message stays, and the whole run of the
// three flashes.
constexpr int NotFoundTimeout = 4000;
constexpr int FlashDuration = 1700;

// Removes the mnemonic marks of menu and button texts, so "&Open" becomes "Open". Each ampersand
// goes, doubled ones included.
QString withoutAmpersands(QString text)
{
    return text.remove(QLatin1Char('&')).trimmed();
}

// A number without a case gives null, which assistantToolName turns into an empty string and the
// context then leaves out. Several numbers may share one label, so a label cannot be turned back
// into a number.
const char* toolName(int tool)
{
    switch (tool) {
    case 0: return "Select";
    case 1: return "Rotate view";
    case 2: return "Pan view";
    case 3: return "Zoom";
    case 5: return "Place Pattern";
    case 6: case 8: case 9: case 10: return "Draw curve/line";
    case 11: case 12: return "Draw rectangle";
    case 15: case 16: return "Draw circle/oval";
    case 22: return "Carve Region / route";
    case 23: return "Text";
    case 24: return "Trim";
    case 26: return "Drill";
    case 27: return "Mortise";
    case 28: return "Keyhole";
    case 41: return "Vector Group";
    case 42: return "Pocket Region";
    case 43: return "Envelope";
    case 45: return "Pattern Along Path";
    case 46: return "Edit Tabs";
    case 49: case 50: case 51: case 52: return "Draw molding profile";
    default: return nullptr;
    }
}

// Every action below the window, one element per text (the first wins).
QJsonArray actionCatalogue(const QObject* window)
{
    QJsonArray catalogue;
    QSet<QString> seen;
    // The search goes through all descendants, hidden ones too. Texts are compared after cleaning,
    // so "&Open" and "Open" count as one, and the entry kept is the first in child order.
    for (const QAction* candidate : window->findChildren<QAction*>()) {
        if (candidate->isSeparator())
            continue;
        const QString text = withoutAmpersands(candidate->text());
        if (text.isEmpty() || seen.contains(text))
            continue;
        seen.insert(text);
        QJsonObject entry;
        entry.insert(QStringLiteral("tool"), text);
        const QString tip = candidate->toolTip().trimmed();
        // Qt falls back to the action's text when no tooltip was set, so an equal tip adds nothing
        // and is left out.
        if (!tip.isEmpty() && tip != text)
            entry.insert(QStringLiteral("tooltip"), tip);
        if (!candidate->objectName().isEmpty())
            entry.insert(QStringLiteral("id"), candidate->objectName());
        catalogue.append(entry);
    }
    return catalogue;
}

} // namespace

AssistantController::AssistantController(MainFormShell& window, Peers peers)
    : m_window(window)
    , m_peers(std::move(peers))
{
}

QString AssistantController::assistantToolName(int tool)
{
    const char* name = toolName(tool);
    return name ? QString::fromLatin1(name) : QString();
}

QString AssistantController::cleanActionName(const QString& name)
{
    // Whole words only, so "Toolbox" keeps its name. The pattern is lower case, which is why the
    // text is lowered first, and the ampersand goes earlier still so that "T&ool" is recognised.
    // "&Zoom Tool" becomes "zoom", while "Button" becomes empty, which callers treat as no name.
    static const QRegularExpression fillers(QStringLiteral("\\b(tool|selector|button|action)\\b"));
    QString key = name;
    key.remove(QLatin1Char('&'));
    key = key.toLower();
    key.remove(fillers);
    return key.simplified();
}

QMap<QString, QVariant> AssistantController::buildAssistantContext() const
{
    QMap<QString, QVariant> context;
    BoardWin* view = m_window.activeView();
    const Board* board = view ? view->board() : nullptr;
    QString kind = QStringLiteral("none");
    if (view) {
        // The first flag that is set decides, so a board marked both laser and rotary is reported
        // as laser. A view without a board counts as "standard" but gets no "selected" entry.
        if (board && board->laser)
            kind = QStringLiteral("laser");
        else if (board && board->rotary)
            kind = QStringLiteral("rotary");
        else if (board && board->fourthAxis)
            kind = QStringLiteral("4th-axis");
        else
            kind = QStringLiteral("standard");
    }
    context.insert(QStringLiteral("board"), kind);
    if (board)
        context.insert(QStringLiteral("selected"), board->numSelected());
    context.insert(QStringLiteral("project_open"), view != nullptr);

    // The tab is optional: without a bar, a current page or a title the key is absent, not empty.
    // The tool below follows the same rule.
    if (RibbonBar* bar = m_window.ribbon()->ribbonBar()) {
        if (const RibbonPage* page = bar->page(bar->currentPageIndex())) {
            const QString title = withoutAmpersands(page->title());
            if (!title.isEmpty())
                context.insert(QStringLiteral("ribbon_tab"), title);
        }
    }
    const QString tool = assistantToolName(m_peers.currentTool());
    if (!tool.isEmpty())
        context.insert(QStringLiteral("tool"), tool);

    AccountService* account = AccountService::instance();
    // The token first: asking for it may settle which cid the account uses.
    const QString token = account ? account->assistantToken() : QString();
    // Unlike the optional keys above, token and cid are present in each context, as empty strings
    // when there is no account service.
    context.insert(QStringLiteral("token"), token);
    context.insert(QStringLiteral("cid"), account ? account->customerId() : QString());
    return context;
}

QAction* AssistantController::findNamedAction(const QString& name) const
{
    const QString key = cleanActionName(name);
    if (key.isEmpty())
        return nullptr;
    const QList<QAction*> actions = m_window.ribbon()->findChildren<QAction*>();
    // Exact names get a full pass of their own first. In a single pass, a near match early in the
    // list would win over the exact one further on.
    for (QAction* candidate : actions) {
        if (!candidate->isSeparator() && !candidate->text().trimmed().isEmpty() &&
            cleanActionName(candidate->text()) == key)
            return candidate;
    }
    // Near names only from three letters on: a formatting bar's "B" or "I"
    // is inside nearly every word.
    constexpr int NearFrom = 3;
    for (QAction* candidate : actions) {
        if (candidate->isSeparator() || candidate->text().trimmed().isEmpty())
            continue;
        const QString cleaned = cleanActionName(candidate->text());
        // Containment works both ways: "pocket" finds "Pocket Region", and so does "the pocket
        // region". The first hit in child order wins, not the closest. The length test also shuts
        // out texts that clean to nothing, which every key would contain.
        if (cleaned.size() >= NearFrom && key.size() >= NearFrom && (cleaned.contains(key) || key.contains(cleaned)))
            return candidate;
    }
    return nullptr;
}

void AssistantController::highlightAction(const QString& name)
{
    // A name made only of filler words, such as "button", ends silently; the message below is for
    // real names that match no action.
    if (cleanActionName(name).isEmpty())
        return;
    QAction* found = findNamedAction(name);
    if (!found) {
        m_window.ribbon()->statusBar()->showMessage(tr("Couldn't locate the \"%1\" button.").arg(name), NotFoundTimeout);
        return;
    }
    QWidget* widget = nullptr;
    QWidget* lastWidget = nullptr;
    // One action can sit on several widgets. The first visible one is taken; failing that, the
    // last one found, which may be on a ribbon page not shown at the moment.
    for (QObject* associated : found->associatedObjects()) {
        auto* candidate = qobject_cast<QWidget*>(associated);
        if (!candidate)
            continue;
        lastWidget = candidate;
        if (candidate->isVisible()) {
            widget = candidate;
            break;
        }
    }
    if (!widget)
        widget = lastWidget;
    if (!widget) {
        m_window.ribbon()->statusBar()->showMessage(tr("The \"%1\" button isn't available right now.").arg(name), NotFoundTimeout);
        return;
    }
    // A button on a page that is not shown: that page first.
    for (QWidget* up = widget; up; up = up->parentWidget()) {
        // Climbing the parents stops at the nearest ribbon page. It is brought forward before the
        // effect starts, since a flash on a hidden page would go unseen. The bar selects by index,
        // hence the search for the page's position.
        if (auto* page = qobject_cast<RibbonPage*>(up)) {
            RibbonBar* bar = m_window.ribbon()->ribbonBar();
            for (int index = 0; bar && index < bar->pageCount(); ++index) {
                if (bar->page(index) == page) {
                    bar->setCurrentPageIndex(index);
                    break;
                }
            }
            break;
        }
    }

    auto* effect = new QGraphicsColorizeEffect(widget);
    effect->setColor(QColor(255, 140, 0));
    effect->setStrength(0);
    // The widget takes ownership of the effect and deletes any it had before, so the effect must
    // not be deleted by hand.
    widget->setGraphicsEffect(effect);
    auto* flash = new QPropertyAnimation(effect, "strength", this);
    flash->setDuration(FlashDuration);
    // Times are fractions of the 1700 ms run, so the peaks fall at 255, 935 and 1530 ms. The last
    // key is back at 0, and removing the effect then causes no visible jump.
    const std::pair<qreal, qreal> keys[] = {{0.0, 0.0}, {0.15, 1.0}, {0.35, 0.0}, {0.55, 1.0},
                                            {0.75, 0.0}, {0.9, 1.0},  {1.0, 0.0}};
    for (const auto& [at, strength] : keys)
        flash->setKeyValueAt(at, strength);
    // The button may be destroyed while it flashes, so the handler checks a guarded pointer.
    // Passing null to setGraphicsEffect removes and deletes the effect.
    QPointer<QWidget> flashed(widget);
    connect(flash, &QPropertyAnimation::finished, this, [flashed]() {
        if (flashed)
            flashed->setGraphicsEffect(nullptr);
    });
    // The animation frees itself once it stops; otherwise each flash would leave one behind until
    // the controller goes.
    flash->start(QAbstractAnimation::DeleteWhenStopped);
}

void AssistantController::showAssistant()
{
    // The page is brought up before it is given the focus. When the window has none to show,
    // nothing more happens and no signal is sent.
    QWidget* page = m_peers.showAssistantPage();
    if (!page)
        return;
    // A page that takes no focus request (a placeholder) gets the focus itself.
    if (isSignalConnected(QMetaMethod::fromSignal(&AssistantController::assistantFocusAsked)))
        emit assistantFocusAsked();
    else
        page->setFocus();
}

QByteArray AssistantController::toolCatalogJson() const
{
    // Gathered anew on each call, so it lists the actions that exist at that moment;
    // dumpToolCatalog writes the same list to a file.
    return QJsonDocument(actionCatalogue(m_window.ribbon())).toJson(QJsonDocument::Indented);
}

void AssistantController::dumpToolCatalog(const QString& path)
{
    const QJsonArray catalogue = actionCatalogue(m_window.ribbon());
    QFile file(path);
    // An existing file is replaced. A path that cannot be opened is only logged, and the caller
    // gets no sign of it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qDebug() << "dumpToolCatalog: cannot write" << path;
        return;
    }
    file.write(QJsonDocument(catalogue).toJson(QJsonDocument::Indented));
    file.close();
    qDebug() << "dumpToolCatalog:" << catalogue.size() << "actions ->" << path;
}
