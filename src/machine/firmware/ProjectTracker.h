// The resume tracker: keeps the stream offsets from which an interrupted
// run may restart (the project manager writes them next to the program).
// The G-code runner reports each new offset through the instance, when one
// exists.
#pragma once

class ProjectTracker {
public:
    // Becomes the instance.
    ProjectTracker();
    // Clears the instance when it is this tracker.
    virtual ~ProjectTracker();
    ProjectTracker(const ProjectTracker&) = delete;
    ProjectTracker& operator=(const ProjectTracker&) = delete;

    // Records the offset as the latest place to restart from.
    virtual void setOffset(unsigned offset) { _lastOffset = offset; }
    unsigned lastOffset() const { return _lastOffset; }

    static inline ProjectTracker* _pInstance = nullptr;

private:
    unsigned _lastOffset = 0;
};
