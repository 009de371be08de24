// What the memory-card dialog asks of the rest of the program: information
// about a machine program, the header of a probe scan, and the firmware
// images kept on this computer. Each is a small interface that a higher
// layer installs; the defaults here work from files alone.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The information text of a newer-line machine program. None is installed by
// default; the program installs the emulator's (`EmulatorProgramInfo`).
class ProgramInfoReader {
public:
    virtual ~ProgramInfoReader() = default;
    // Fills `text` (may stay empty); false when the file is not a readable
    // program.
    virtual bool read(const QString& path, QString& text) = 0;

    static ProgramInfoReader* instance();
    static void setInstance(ProgramInfoReader* reader);
};

// The header of a probe scan (".tvs"). The default reads the scan file
// format itself; a card-writer path ("HB:/...") is read through the card.
class ScanReader {
public:
    struct Header {
        float length = 0; // inches
        float width = 0;  // inches
        int zResolution = 0;
        int rows = 0;
        int cols = 0;
    };

    virtual ~ScanReader() = default;
    virtual bool readHeader(const QString& path, Header& header) = 0;

    // The first `count` bytes of a file on the card writer's card (all of it for
    // 0), read by its name after "HB:/" (the card's file system is flat); empty
    // when the card cannot be read.
    static QByteArray readCardFile(const QString& path, int count);

    // Never null: the default reader when none is installed.
    static ScanReader* instance();
    static void setInstance(ScanReader* reader);
};

// The machine firmware kept on this computer by the download manager.
// Kinds: 0 the older line's image, 1 the first newer-line model's, 2 the
// second model's.
class FirmwareStore {
public:
    enum Kind { OlderLine = 0, NewerLine = 1, NewerLine2 = 2 };

    virtual ~FirmwareStore() = default;
    // The stored image's version as texts (major, minor and, for the newer
    // line, build); empty when none is stored.
    virtual QStringList defaultVersion(Kind kind) = 0;
    // The kind's folder, followed by a slash and `name` when it is not empty.
    virtual QString path(Kind kind, const QString& name) = 0;
    // Asks for the newest firmware of the update item and stores it when it
    // is newer; true when the stored firmware is the newest.
    virtual bool ensureLatestFirmware(int item, Kind kind, QWidget* parent) = 0;

    // Never null: a folder-backed store under the download folder when none
    // is installed.
    static FirmwareStore* instance();
    static void setInstance(FirmwareStore* store);
};

// Firmware kept in folders "kt", "tarvish" and "tarvish2" under a root. It
// downloads nothing: the newest firmware is what the folders hold.
class FolderFirmwareStore : public FirmwareStore {
public:
    explicit FolderFirmwareStore(const QString& root);
    QStringList defaultVersion(Kind kind) override;
    QString path(Kind kind, const QString& name) override;
    bool ensureLatestFirmware(int item, Kind kind, QWidget* parent) override;

private:
    QString root;
};
