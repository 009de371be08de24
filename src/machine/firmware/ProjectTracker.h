// The resume tracker: keeps, next to the program file, a small file of the
// stream offsets from which an interrupted run may restart (a program
// "x.tvp" is tracked in "x.tvr"). Offsets are stored as decimal digits,
// each followed by a zero byte. The G-code runner reports each new offset
// through the instance, when one exists.
#pragma once

#include <QFile>

#include <string>

class ProjectTracker {
public:
    // Becomes the instance.
    ProjectTracker();
    // Clears the instance when it is this tracker; closes the file.
    virtual ~ProjectTracker();
    ProjectTracker(const ProjectTracker&) = delete;
    ProjectTracker& operator=(const ProjectTracker&) = delete;

    // Opens the tracker file of the program for appending.
    bool init(const char* programFile);
    // Records the offset as the latest place to restart from (and appends
    // it to the file when one is open).
    virtual void setOffset(unsigned offset);
    unsigned lastOffset() const { return _lastOffset; }
    // The largest offset among the tracker file's last 20 bytes; 0 when
    // there is no file or no offset in it.
    static unsigned getOffset(const char* programFile);
    static void clear(const char* programFile);
    // Closes the file, removing it when asked.
    void stop(bool remove);
    // The program's name (at most 64 characters) with its last character
    // replaced by 'r'; empty for an empty name.
    static std::string _getTrackerName(const char* programFile);

    static inline ProjectTracker* _pInstance = nullptr;

private:
    QFile _file;
    unsigned _lastOffset = 0;
};
