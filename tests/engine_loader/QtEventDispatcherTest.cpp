// The Qt dispatcher: events posted from engine threads run on the GUI thread, in order, and the
// event gate still drops those of a component destroyed meanwhile.
#include "app/QtEventDispatcher.h"
#include "src/base/EventGate.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

TEST(QtEventDispatcher, RunsAWorkerThreadsEventOnTheGuiThread) {
    TQtEventDispatcher dispatcher;
    // Set after ranOn in the event, so whoever sees it true also sees the thread that was noted.
    std::atomic<bool> ran{false};
    QThread* ranOn = nullptr;
    std::thread worker([&] {
        dispatcher.Post([&] {
            ranOn = QThread::currentThread();
            ran = true;
        });
    });
    // Once the worker has ended the event is surely posted, so a false flag means that it waits
    // and not that the worker was slow.
    worker.join();
    EXPECT_FALSE(ran) << "the event waits for the GUI thread's event loop";
    // Runs the event loop while it waits, for at most 5 s; without that the event would stay
    // queued.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.load(); }, 5000));
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
}

TEST(QtEventDispatcher, NeverRunsInsidePost) {
    TQtEventDispatcher dispatcher;
    bool ran = false;
    // Posted from the GUI thread itself, where a direct call would be possible but must not
    // happen.
    dispatcher.Post([&] { ran = true; });
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}

TEST(QtEventDispatcher, KeepsTheOrderOfOneThread) {
    TQtEventDispatcher dispatcher;
    std::vector<int> order;
    // The vector needs no lock: the worker only posts, and the numbers are added on the GUI thread
    // while it waits below.
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i)
            dispatcher.Post([&order, i] { order.push_back(i); });
    });
    worker.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 200; }, 5000));
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(order[i], i);
}

TEST(QtEventDispatcher, GateDropsEventsOfADestroyedComponent) {
    TQtEventDispatcher dispatcher;
    // The gate has no dispatcher passed to it and uses the current one, so this comes before the
    // first Post.
    ff::SetCurrentDispatcher(&dispatcher);
    int delivered = 0;
    auto gate = std::make_unique<ff::TEventGate>();
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            gate->Post([&delivered] { ++delivered; });
    });
    worker.join();
    // The three events are already queued and the dispatcher still runs them; the gate's end is
    // what keeps their bodies from running.
    gate.reset(); // the window destroyed its component before the events were handled
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);

    // A gate that is still open gets its event through the same dispatcher, which shows that the
    // zero above came from the closed gate and not from an idle event loop.
    ff::TEventGate open;
    open.Post([&delivered] { ++delivered; });
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 1);
    // The dispatcher is a local, so it must not stay installed once this test returns.
    ff::SetCurrentDispatcher(nullptr);
}

} // namespace
