// The SVG library's tree: a plain tree widget whose drags carry the id of the
// SVG item dragged, for the board view to download and place.
#pragma once

#include <QTreeWidget>

class SvgTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit SvgTree(QWidget* parent = nullptr);

    // The one drag format, "application/vnd.tykworks.svgid".
    QStringList mimeTypes() const override;
    // The first SVG item with an id: its id as UTF-8 and nothing else; the
    // item is recorded as used recently. No qualifying item: no payload.
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
};
