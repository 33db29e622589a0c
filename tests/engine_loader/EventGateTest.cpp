// Events of engine components: raised on engine threads, run where the dispatcher puts them,
// and never delivered once the component that raised them is gone.
#include "src/base/EventGate.h"
#include "tests/common/QueueDispatcher.h"

#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Stands for a component: its events reach the window through the component itself.
struct TFakeComponent {
    explicit TFakeComponent(std::vector<int>& window) : received(window) {}
    std::vector<int>& received; // what the window saw; outlives the component
    ff::TEventGate gate;
    void Raise(int value) {
        gate.Post([this, value] { received.push_back(value); });
    }
};

void RaiseFromWorker(TFakeComponent& component, int count) {
    std::thread worker([&] {
        for (int i = 0; i < count; ++i)
            component.Raise(i);
    });
    worker.join();
}

TEST(EventGate, DeliversInOrderWhenTheDispatcherRuns) {
    TQueueDispatcher dispatcher;
    std::vector<int> received;
    TFakeComponent component(received);
    RaiseFromWorker(component, 3);
    EXPECT_TRUE(received.empty()) << "events wait for the dispatcher";
    EXPECT_EQ(dispatcher.RunAll(), 3u);
    EXPECT_EQ(received, (std::vector<int>{0, 1, 2}));
}

TEST(EventGate, DropsEventsOfADestroyedComponent) {
    TQueueDispatcher dispatcher;
    std::vector<int> received;
    auto component = std::make_unique<TFakeComponent>(received);
    RaiseFromWorker(*component, 3);
    component.reset(); // a delivered event would now read the freed component
    EXPECT_EQ(dispatcher.RunAll(), 3u);
    EXPECT_TRUE(received.empty());
}

TEST(EventGate, ClosedGateDropsWhatIsQueued) {
    TQueueDispatcher dispatcher;
    std::vector<int> received;
    TFakeComponent component(received);
    RaiseFromWorker(component, 2);
    component.gate.Close();
    component.Raise(5);
    dispatcher.RunAll();
    EXPECT_TRUE(received.empty());
    EXPECT_FALSE(component.gate.IsOpen());
}

TEST(EventGate, WithoutDispatcherRunsOnTheRaisingThread) {
    ff::SetCurrentDispatcher(nullptr);
    ff::TEventGate gate;
    std::thread::id ranOn;
    std::thread::id worker;
    std::thread thread([&] {
        worker = std::this_thread::get_id();
        gate.Post([&] { ranOn = std::this_thread::get_id(); });
    });
    thread.join();
    EXPECT_EQ(ranOn, worker);
}

} // namespace
