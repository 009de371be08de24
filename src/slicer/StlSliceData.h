// One piece of the slicing wizard's tree: its mesh, the slicing plane's spin
// and tilt for it, its kind, whether it is written out and how, its name and
// its list icon.
#pragma once

#include <QImage>
#include <QString>

class Fio;
class MeshProgress;
class StlShape;

class StlSliceData {
public:
    enum Type : qint32 {
        // A free piece: the model's root, a reverted model, a bisected half.
        Section = 0,
        // What is left of a piece after slices were taken off its top.
        Working = 1,
        // A slice taken off the top of a piece.
        Slice = 2,
        // A piece that was cut into its children; its mesh is empty.
        Divided = 3
    };

    // A copy of the mesh (none for null), named after it.
    StlSliceData(const StlShape* mesh, Type type);
    StlSliceData(const StlSliceData& other);
    StlSliceData& operator=(const StlSliceData& other) = delete;
    ~StlSliceData();

    // The slice data record of a workspace: output flags, name, thumbnail
    // (a white 32 x 32 one when there is none), mesh, type, spin and tilt.
    bool saveItem(Fio* fio, MeshProgress* progress) const;
    // New data owned by the caller, or null at the first bad field.
    static StlSliceData* loadItem(Fio* fio, MeshProgress* progress);

    StlShape* shape = nullptr; // owned
    double spin = 0;           // degrees
    double tilt = 0;           // degrees
    Type type = Section;
    bool exportFlag = true;
    bool twoSided = false;
    QString name;
    QImage thumbnail;
};
