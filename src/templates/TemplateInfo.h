// One template as the catalogue describes it: where its files are, the
// manifest's texts, the board size it was authored at and its carve times.
#pragma once

#include <QString>
#include <QStringList>

#include <array>

struct TemplateInfo {
    // The project file; for a packed template the packed file itself; empty
    // for a design described by a manifest alone.
    QString projectPath;
    // The packed template file; a template is packed exactly when this is set.
    QString packedPath;
    // The picture beside the project (".png", else ".jpg"); empty when none.
    QString thumbPath;
    // The manifest beside the project, set only once it was read and parsed.
    QString manifestPath;
    QString name;
    QString category;
    QString description;
    QStringList tags;
    QStringList bits;
    QString machineTarget;
    // The maker that builds this design to order; empty for ordinary templates.
    QString generator;
    // The board as authored, inches (length along x, width along y); 0 unknown.
    double length = 0;
    double width = 0;
    double thickness = 0;
    // Seconds per quality (Draft, Good, Best, Optimal); -1 not estimated.
    std::array<int, 4> carveSeconds{-1, -1, -1, -1};
    // Found in the user template folder.
    bool isUser = false;
};
