// The payload of rows dragged from a list: a count and each row's address.
// Addresses mean something only inside the process that wrote them, so a
// receiver decodes only drags that started in its own process.
#pragma once

#include "library/dialogs/DragValidator.h"

#include <QMimeData>

inline constexpr char listItemMimeType[] = "application/vnd.tykworks.listitem";

class DragItem : public QMimeData {
    Q_OBJECT
public:
    DragItem(const ListItemVector& items, const char* mimeType);

    static bool canDecode(const QMimeData* mimeData);
    // Replaces `items` with the rows of the payload. False, with `items` left
    // as it was, without the list-item type; false, with `items` empty, when
    // the payload is cut short. The rows are never read through here.
    static bool decode(const QMimeData* mimeData, ListItemVector& items);

    static QByteArray encode(const ListItemVector& items);
};
