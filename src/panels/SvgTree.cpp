// Drags out of the SVG library's tree.
#include "panels/SvgTree.h"

#include "editor/DropImport.h"
#include "panels/SvgLibrary.h"

#include <QMimeData>
#include <QPointer>
#include <QTimer>

SvgTree::SvgTree(QWidget* parent) : QTreeWidget(parent) {}

QStringList SvgTree::mimeTypes() const
{
    return {QLatin1String(svgIdMimeType)};
}

QMimeData* SvgTree::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    auto* data = new QMimeData;
    for (QTreeWidgetItem* item : items) {
        if (!item || item->data(0, SvgLibrary::KindRole).toInt() != SvgLibrary::SvgItem)
            continue;
        const QString id = item->data(0, SvgLibrary::IdRole).toString();
        // An item without an id is passed over instead of ending the search, so a later item in
        // the list can still supply the payload.
        if (id.isEmpty())
            continue;
        data->setData(QLatin1String(svgIdMimeType), id.toUtf8());
        SvgLibrary::rememberRecentSvg(item);
        // The tree is not rebuilt while the drag starts.
        if (QPointer<SvgLibrary> panel = SvgLibrary::_self)
            QTimer::singleShot(0, panel, [panel] {
                // The panel may be destroyed before the event loop runs this, which leaves the
                // captured QPointer null.
                if (panel)
                    panel->refreshRecent();
            });
        // Stops after one item: setting the same format again would replace the id already stored.
        break;
    }
    return data;
}
