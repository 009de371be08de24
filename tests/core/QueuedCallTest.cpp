#include "core/QueuedCall.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <memory>
#include <thread>
#include <vector>

// Calls posted from another thread arrive on the receiver's thread in the
// order they were posted, with what they carry intact. Under the thread
// checker the hand-over lock is what orders the sender's copy of a call's
// captures before the receiver's read (without it the check reports a race).
TEST(QueuedCall, CallsFromAnotherThreadArriveInOrderWithTheirCaptures)
{
    QObject receiver;
    constexpr int kCalls = 200;
    std::vector<QString> got;
    std::vector<bool> onReceiverThread;
    std::thread sender([&] {
        for (int i = 0; i < kCalls; ++i) {
            auto text = std::make_shared<QString>(QString::number(i).repeated(3));
            QueuedCall::post(&receiver, [&, text, i] {
                got.push_back(*text + QLatin1Char('/') + QString::number(i));
                onReceiverThread.push_back(QThread::currentThread() == receiver.thread());
            });
        }
    });
    // The calls run while the sender still posts: joining it first would
    // order everything it wrote before the reads.
    QElapsedTimer clock;
    clock.start();
    while (int(got.size()) < kCalls && clock.elapsed() < 10000)
        QCoreApplication::processEvents();
    sender.join();
    ASSERT_EQ(int(got.size()), kCalls);
    for (int i = 0; i < kCalls; ++i) {
        EXPECT_EQ(got[size_t(i)], QString::number(i).repeated(3) + QLatin1Char('/') + QString::number(i));
        EXPECT_TRUE(onReceiverThread[size_t(i)]);
    }
}

// A call whose receiver is deleted before the queue reaches it is dropped.
TEST(QueuedCall, ACallToADeletedReceiverIsDropped)
{
    bool ran = false;
    auto* receiver = new QObject;
    std::thread sender([&] { QueuedCall::post(receiver, [&ran] { ran = true; }); });
    sender.join();
    delete receiver;
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}
