// A safe save that writes while the bytes are made: a temporary file beside
// the target takes the bytes from a writer thread as they come, its way to
// the disk started early, and replaces the target only on commit, once every
// byte is on disk. A failure or a cancel removes the temporary file and
// leaves the target as it was.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

class StreamingSaveFile : public QIODevice {
    Q_OBJECT
public:
    explicit StreamingSaveFile(const QString& target, QObject* parent = nullptr);
    // Cancels a save that was not committed.
    ~StreamingSaveFile() override;

    // Where the bytes go once committed: the target, or the file a link at
    // the target names (the link stays).
    QString fileName() const { return m_target; }

    // Write only. Fails, with the system's reason, for a target that is a
    // folder or an existing file that may not be written, and when the
    // temporary file cannot be made (a missing folder, say).
    bool open(OpenMode mode) override;
    // No more writes; the save still waits for commit() or cancelWriting().
    void close() override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    // Within what was written only; bytes written again over a range that
    // already went to the writer are written again in the file.
    bool seek(qint64 pos) override;

    // Appends bytes at the end without copying them (the writer holds the
    // shared array until written). False once the save failed.
    bool append(const QByteArray& bytes);
    // Waits for the writer, puts the last bytes on disk and renames the
    // temporary file over the target; false with the reason, the target
    // untouched and the temporary file gone.
    bool commit();
    // Drops the save: the writer stops, the temporary file goes.
    void cancelWriting();
    // The temporary file while the save is open (for tests and messages).
    QString temporaryPath() const;

    // Bytes collected before they go to the writer, and how many written
    // bytes may wait before their write-back is started.
    static constexpr qint64 PieceSize = qint64(4) << 20;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    class Writer;

    // Hands the bytes collected so far to the writer.
    void _handOver();
    // Takes the writer's failure, if any, as this device's error.
    bool _writerFailed();
    void _fail(const QString& text);
    void _discard();

    QString m_target;
    std::unique_ptr<Writer> m_writer;
    QByteArray m_piece; // collected, not yet handed over; starts at m_sent
    qint64 m_sent = 0;  // bytes handed to the writer
    qint64 m_size = 0;  // bytes written in all
    bool m_failed = false;
};
