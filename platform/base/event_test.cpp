/*
 * Pins down what Event promises when handlers change the subscriptions during an invocation.
 */
#include "platform/base/event.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Event, InvokesInSubscriptionOrderAndSurvivesUnsubscribeWhileRunning) {
  Event<int> event;
  std::vector<int> calls;
  Subscription second = 0;
  // Captured by reference, since second gets its id only after this handler is subscribed. The
  // second handler is gone before its first turn, so 10 is missing below.
  event.Subscribe([&](int v) { calls.push_back(v); event.Unsubscribe(second); });
  second = event.Subscribe([&](int v) { calls.push_back(v * 10); });
  event.Subscribe([&](int v) { calls.push_back(v * 100); });
  event.Invoke(1);
  event.Invoke(2);
  EXPECT_EQ(calls, (std::vector<int>{1, 100, 2, 200}));
  EXPECT_EQ(event.Count(), 2u);
}

TEST(Event, HandlerAddedDuringInvokeRunsNextTime) {
  Event<> event;
  int late = 0;
  event.Subscribe([&] { event.Subscribe([&] { ++late; }); });
  event.Invoke();
  EXPECT_EQ(late, 0);
  event.Invoke();
  EXPECT_EQ(late, 1);
}

}  // namespace
}  // namespace platform
