// The event a relief filter's worker posts to its owner when a job ends.
#pragma once

#include <QEvent>

class FilterDoneEvent : public QEvent {
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(33173);

    explicit FilterDoneEvent(qint64 jobSerial) : QEvent(EventType), serial(jobSerial) {}

    qint64 serial;
};
