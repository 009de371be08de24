// The pattern library's way into the publish dialog.
#include "web/dialogs/LibraryStoreAdapter.h"
#include "web/dialogs/PublishPatternDialog.h"

void LibraryStoreAdapter::publishPattern(const QByteArray& patternFile, const QImage& thumbnail, const QString& name,
                                         QWidget* parent)
{
    PublishPatternDialog dialog(patternFile, thumbnail, name, parent);
    dialog.exec();
}
