// A carving's list icon: its own image (a copy shows its master's) followed
// by the icons of the actions that describe how it is worked.
#include "carving/Carving.h"

#include "carving/CarvingBoard.h"
#include "carving/CarvingHost.h"
#include "carving/Cut.h"
#include "carving/LaserMaterial.h"

#include "patterns/Surface.h"

#include <QPainter>

QImage Carving::icon()
{
    return icon(this);
}

// Draws with this carving's settings on behalf of `copy`. A linked copy passes itself to the root
// of its family; there `copy` differs from `this`, so the first test fails and the call goes no
// further.
QImage Carving::icon(Carving* copy)
{
    const bool linkedCopy = _mirrorType != NotCopy && _mirrorType != PlainCopy && _mirrorType != DetachedCopy;
    if (copy == this && linkedCopy && _master) {
        Carving* root = of(master());
        if (root != this)
            return root->icon(this);
    }
    QImage image = iconImage;
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return image;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Fixed at the size of the original image. The lambda below keeps using w for each cell while
    // image.width() grows: a 32 pixel icon becomes 64, then 96 wide.
    const int w = image.width();
    const int h = image.height();

    // The settings are this carving's; a copy adds its own cut-out flag.
    Carving* c = this;
    const bool textRelief = c->isTextRelief();
    const bool outlineKind = c->_carvingType == VectorOutline || c->_carvingType == OvalOutline ||
                             c->_carvingType == PathCarving || c->_carvingType == Union || textRelief;
    const bool tabCarving = c->_tabProfile >= TabWedge;
    const bool hasBit = c->currentCut && c->currentCut->bit;
    const int op = c->laserOp();

    // Actions are drawn w x h each, appended to the right.
    auto append = [&](const QString& action) {
        QImage wider(image.width() + w, h, QImage::Format_ARGB32_Premultiplied);
        wider.fill(Qt::transparent);
        QPainter p(&wider);
        p.drawImage(0, 0, image);
        // When there is no such icon the cell stays transparent but still takes its width.
        const QImage a = CarvingHost::icon(action, w, h);
        if (!a.isNull())
            p.drawImage(image.width(), 0, a);
        // Painting ends before the assignment, since copying a QImage that is still being painted
        // on makes a deep copy.
        p.end();
        image = wider;
    };

    if (outlineKind && !c->region && !tabCarving && hasBit) {
        static const char* const laserActions[] = {nullptr, "Laser Fill", "Etch", "Laser Cut"};
        // The range test keeps the null entry at index 0 from being used and sends an operation
        // outside 1 to 3 to the bit icons.
        if (op > 0 && op <= 3)
            append(QString::fromLatin1(laserActions[op]));
        else
            append(c->currentCut->profile != 0 ? QStringLiteral("Rout Profiles") : QStringLiteral("Select Bit"));
    }
    // Added after the bit or laser icon and before the later ones, which still line up because
    // append() starts at the current width. The 7 new columns hold a 5 pixel stripe and a 2 pixel
    // gap.
    if (op != LaserSettings::None) {
        // A colour stripe on the left tells the laser operation.
        QImage wider(image.width() + 7, image.height(), QImage::Format_ARGB32_Premultiplied);
        wider.fill(Qt::transparent);
        QPainter p(&wider);
        p.drawImage(7, 0, image);
        const LaserMaterial fallback;
        const LaserMaterial& material = _board ? _board->laserMaterial() : fallback;
        LaserSettings settings = c->effectiveLaserSettings();
        // The effective settings may name no operation although laserOp() does; the material then
        // supplies settings for that operation.
        if (settings.op == LaserSettings::None)
            settings = LaserSettings::fromMaterial(material, LaserSettings::Op(op));
        const int m = std::min(h, image.height());
        // Leaves one clear row above and below: 32 rows give a stripe of 30 starting at row 1.
        // Below 4 rows the stripe is a single row.
        const int rows = m < 4 ? 1 : m - 2;
        p.fillRect(0, 1, 5, rows, settings.color(material));
        p.end();
        image = wider;
    }
    if (c->region && !c->decorated && !c->pocketData && !hasBit) {
        // A region without a surface counts as type 0 and keeps "Carve Region", as does a type not
        // listed below.
        const int kind = c->surface ? c->surface->type : 0;
        QString action = QStringLiteral("Carve Region");
        switch (kind) {
        case 1:
        case 2:
        case 9:
            action = QStringLiteral("Select Surface");
            break;
        case 3:
            action = QStringLiteral("Extrude");
            break;
        case 4:
            action = QStringLiteral("Revolve");
            break;
        case 5:
            action = QStringLiteral("Sweep Corner");
            break;
        case 6:
            action = QStringLiteral("Sweep Rounded");
            break;
        case 7:
            action = QStringLiteral("Puff");
            break;
        case 8:
            action = QStringLiteral("Sweep with Rails");
            break;
        case 10:
            action = QStringLiteral("Edge Profile");
            break;
        default:
            break;
        }
        append(action);
    }
    if (c->sweepMate && c->sweepMate->surface && c->sweepMate->surface->type == 8)
        append(QStringLiteral("Sweep with Rails"));
    // For a copy both flags must be set, the root's and its own, so one copy can be left uncut
    // while the root is cut.
    if (c->canCut() && c->cutOut && (c == this || copy->cutOut)) {
        append(QStringLiteral("Cut Path"));
        if (c->pocketData)
            append(QStringLiteral("Pocket Region"));
    }
    return image;
}
