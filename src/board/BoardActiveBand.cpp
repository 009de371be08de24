// The active band: the rows of face 0 in view, rendered at full resolution
// while the board works at a coarser one, so that a zoomed-in view shows the
// relief's real detail without the whole board paying for it.
#include "board/Board.h"

#include "board/BoardRenderService.h"
#include "board/BoardViewLink.h"
#include "core/OfflineTask.h"
#include "core/QueuedCall.h"


#include <algorithm>

void Board::renderActiveBand(int face, int top, int bottom)
{
    if (!activeBandMode.load() || face < 0 || face >= FaceCount || boardScript() || rotary || fourthAxis || sled)
        return;
    const int W = _faceWidth[face];
    const int H = _faceHeight[face];
    top = std::clamp(top, 0, H);
    bottom = std::clamp(bottom, 0, H);
    if (W <= 0 || top >= bottom || grids[face].isEmpty())
        return;
    BoardRenderService* service = BoardRenderService::instance();
    if (!service)
        return;
    int first = top, end = bottom;
    const qint64 maxRows = std::max<qint64>(1, MaxActiveBandCells / W);
    if (end - first > maxRows) {
        // Too tall to hold at full resolution: the middle of the view.
        first = top + static_cast<int>((bottom - top - maxRows) / 2);
        end = first + static_cast<int>(maxRows);
    }
    int serial = 0;
    {
        std::lock_guard<std::mutex> lock(bandMutex);
        // The view asks on every frame; the same rows held or on their way
        // (or refused once) are not asked for again.
        if (face == bandRequestFace && top == bandRequestTop && bottom == bandRequestBottom)
            return;
        serial = activeBandSerial.fetch_add(1) + 1;
        if (bandTask) {
            bandTask->cancel();
            retiredBandTasks.append(bandTask);
            bandTask = nullptr;
        }
        bandRequestFace = face;
        bandRequestTop = top;
        bandRequestBottom = bottom;
        bandRenderRunning.store(true);
    }
    reapBandTasks(false);
    OfflineTask* task = service->renderActiveBand(this, face, first, end, serial);
    std::lock_guard<std::mutex> lock(bandMutex);
    if (!task) {
        if (activeBandSerial.load() == serial)
            bandRenderRunning.store(false);
        return;
    }
    if (activeBandSerial.load() == serial) {
        bandTask = task;
    } else {
        task->cancel();
        retiredBandTasks.append(task);
    }
}

std::shared_ptr<const Board::ActiveBand> Board::activeBand() const
{
    std::lock_guard<std::mutex> lock(bandMutex);
    return _activeBand;
}

bool Board::publishActiveBand(int serial, std::shared_ptr<const ActiveBand> band)
{
    {
        std::lock_guard<std::mutex> lock(bandMutex);
        if (serial != activeBandSerial.load() || !band || band->start >= band->end)
            return false;
        _activeBand = std::move(band);
        activeBandStart.store(_activeBand->start);
        activeBandEnd.store(_activeBand->end);
        bandRenderRunning.store(false);
    }
    // The view redraws on the board's own thread; a board closed meanwhile
    // drops the call.
    QueuedCall::post(this, [this] {
        if (view)
            view->update(false);
    });
    return true;
}

void Board::activeBandFailed(int serial)
{
    std::lock_guard<std::mutex> lock(bandMutex);
    if (serial == activeBandSerial.load())
        bandRenderRunning.store(false);
}

void Board::dropActiveBand(bool wait)
{
    {
        std::lock_guard<std::mutex> lock(bandMutex);
        activeBandSerial.fetch_add(1);
        if (bandTask) {
            bandTask->cancel();
            retiredBandTasks.append(bandTask);
            bandTask = nullptr;
        }
        _activeBand.reset();
        activeBandStart.store(0);
        activeBandEnd.store(0);
        bandRenderRunning.store(false);
        bandRequestFace = -1;
        bandRequestTop = bandRequestBottom = 0;
    }
    reapBandTasks(wait);
}

void Board::waitActiveBand()
{
    OfflineTask* task = nullptr;
    {
        std::lock_guard<std::mutex> lock(bandMutex);
        task = bandTask;
    }
    // Only this thread replaces or releases the task.
    if (task)
        task->wait();
}

bool Board::settleActiveBand()
{
    {
        std::lock_guard<std::mutex> lock(bandMutex);
        if (!bandTask)
            return false;
        if (bandTask->isFinished()) {
            retiredBandTasks.append(bandTask);
            bandTask = nullptr;
            return false;
        }
        // A band that ends meanwhile is refused by its serial.
        activeBandSerial.fetch_add(1);
        bandTask->cancel();
        retiredBandTasks.append(bandTask);
        bandTask = nullptr;
        bandRenderRunning.store(false);
    }
    reapBandTasks(true);
    return true;
}

void Board::renderActiveBandAgain()
{
    int face = -1, top = 0, bottom = 0;
    {
        std::lock_guard<std::mutex> lock(bandMutex);
        if (bandTask || bandRequestFace < 0)
            return;
        face = bandRequestFace;
        top = bandRequestTop;
        bottom = bandRequestBottom;
        bandRequestFace = -1;
    }
    renderActiveBand(face, top, bottom);
}

void Board::reapBandTasks(bool wait)
{
    QList<OfflineTask*> tasks;
    {
        std::lock_guard<std::mutex> lock(bandMutex);
        tasks.swap(retiredBandTasks);
    }
    QList<OfflineTask*> kept;
    for (OfflineTask* task : tasks) {
        // A band render still running reads the board: it is waited for
        // before the board lets go of what it reads.
        if (wait)
            task->wait();
        if (task->isFinished())
            task->remove();
        else
            kept.append(task);
    }
    std::lock_guard<std::mutex> lock(bandMutex);
    retiredBandTasks.append(kept);
}
