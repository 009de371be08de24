// A firmware file over a file on disk: stream files read by the emulator, scan
// files and the firmware's own small files.
#pragma once

#include "machine/stream/Fio.h"

#include <QByteArray>

#include <memory>

class QFile;

namespace HB2 {

class FioFile : public Fio {
public:
    FioFile();
    // The name is UTF-8.
    explicit FioFile(const char* path);
    ~FioFile() override;
    FioFile(const FioFile&) = delete;
    FioFile& operator=(const FioFile&) = delete;

    // Read opens read-only, append write-only at the end, create write-only
    // truncating. Without a file it answers 0 and does nothing.
    int open(ModeEnum mode) override;
    // The target is the file name (UTF-8); the length is unused.
    int open(void* target, ModeEnum mode, int length) override;
    void close() override;
    int read(char* buffer, int count) override;
    // Writes everything and flushes; a short write or failed flush is state 4.
    int write(const char* buffer, int count, bool flag = false) override;
    int tell() const override;
    // No clamping: from the start the offset is absolute.
    int seek(int offset, SeekEnum origin) override;
    bool isEOF() const override;
    int length() const override;
    // The file's name, or "<UNSET>" without a file. Kept per object: two
    // streams open at once must not answer each other's names.
    const char* getFilename() const override;
    // Deletes the file (and closes it); state 7 when that fails.
    bool remove();

private:
    std::unique_ptr<QFile> _file;
    QByteArray _filename;
};

} // namespace HB2
