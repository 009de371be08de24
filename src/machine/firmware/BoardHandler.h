// Listeners told when a board is loaded or unloaded: a process-wide list;
// a listener that joins is told the last announced state at once.
#pragma once

#include "machine/firmware/LinkedListItem.h"

enum BoardStateEnum : int {
    BOARD_STATE_NONE = 0,
    BOARD_STATE_UNLOADED = 1,
    BOARD_STATE_LOADING = 2,
    BOARD_STATE_LOADED = 3,
};

class BoardHandler : public LinkedListItem {
public:
    BoardHandler() = default;
    // Leaves the list.
    ~BoardHandler() override;

    virtual void boardAlert(BoardStateEnum state) = 0;

    void _registerBoardHandler();
    void _deregisterBoardHandler();
    bool isRegistered() const;
    // Stores the state and tells every listener in list order.
    static void updateBoardHandlers(BoardStateEnum state);

    static unsigned handlerCount() { return _count; }
    static BoardStateEnum lastState() { return _lastBState; }

private:
    static inline BoardHandler* _first = nullptr;
    static inline unsigned _count = 0;
    static inline BoardStateEnum _lastBState = BOARD_STATE_NONE;
};
