// The installed main-window host of the carving tree.
#include "carving/CarvingHost.h"

#include "carving/Carving.h"

#include "core/MessageCatalogue.h"

#include <QDebug>

#include <atomic>

namespace {
// Atomic, so the host may be installed or read from different threads without a data race on the
// pointer itself.
std::atomic<CarvingHost*> s_host{nullptr};
}

CarvingHost::~CarvingHost()
{
    CarvingHost* self = this;
    // Clears the pointer if it still names this host; when another host was installed meanwhile,
    // that one stays in place.
    s_host.compare_exchange_strong(self, nullptr);
}

CarvingHost* CarvingHost::instance()
{
    return s_host;
}

void CarvingHost::setInstance(CarvingHost* host)
{
    s_host = host;
}

int CarvingHost::tool()
{
    // The pointer is loaded once, so the test and the call below use the same host even when
    // setInstance() runs between them.
    CarvingHost* host = s_host;
    return host ? host->currentTool() : NoTool;
}

QImage CarvingHost::icon(const QString& action, int width, int height)
{
    CarvingHost* host = s_host;
    return host ? host->actionIcon(action, width, height) : QImage();
}

void CarvingHost::message(int messageId)
{
    // Logged before the host is looked up, so the text reaches the log in either case.
    qWarning().noquote() << "message" << messageId << MessageCatalogue::title(messageId) << "-"
                         << MessageCatalogue::text(messageId);
    if (CarvingHost* host = s_host)
        host->information(messageId);
}

bool CarvingHost::scale(const QList<Carving*>& carvings, double factor, Undo* history)
{
    if (CarvingHost* host = s_host)
        return host->scaleCarvings(carvings, factor, history);
    // Written as a negated comparison so that a NaN factor is refused along with zero and negative
    // ones.
    if (!(factor > 0) || carvings.isEmpty())
        return false;
    // One set serves the whole loop: what scaleUnits() notes in it for one carving is there for
    // the next.
    QSet<ConsValue*> scaled;
    for (Carving* c : carvings)
        c->scaleUnits(factor, history, &scaled);
    return true;
}

void CarvingHost::editSelectedText()
{
    if (CarvingHost* host = s_host)
        host->editText();
}

void CarvingHost::refreshList()
{
    if (CarvingHost* host = s_host)
        host->refreshCarvingList();
}
