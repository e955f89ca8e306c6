// Event<Args...>: order, handler identity, and changes made while a raise runs.

#include <gtest/gtest.h>

#include "engine/core/Event.h"

namespace salto {
namespace {

// Handlers that write to a shared journal show which ones an event called, in what order and with
// what value. Each test registers Listener methods or lambdas, raises the event and compares the
// journal with the expected lines. Listeners are registered by address, so they must stay in place
// while the event can still call them. RemoveOther uses the event pointer to change the handler
// list from inside a raise.
struct Listener {
  std::vector<std::string>* journal;
  std::string name;
  Event<int>* event = nullptr;
  void OnValue(int v) { journal->push_back(name + ":" + std::to_string(v)); }
  void OnOther(int v) { journal->push_back(name + " other:" + std::to_string(v)); }
  void RemoveOther(int) { event->Remove(this, &Listener::OnOther); }
};

TEST(EventTest, HandlersRunInSubscriptionOrder) {
  std::vector<std::string> journal;
  Listener a{&journal, "a"};
  Listener b{&journal, "b"};
  Event<int> event;
  // b goes first so that the expected order differs from the order in which the listeners were
  // declared.
  event.Add(&b, &Listener::OnValue);
  event.Add(&a, &Listener::OnValue);
  event.Add(&a, &Listener::OnOther);
  event.Raise(7);
  EXPECT_EQ(journal, (std::vector<std::string>{"b:7", "a:7", "a other:7"}));
}

TEST(EventTest, RemovingIdentifiesTheHandlerByOwnerAndMethod) {
  std::vector<std::string> journal;
  Listener a{&journal, "a"};
  Listener b{&journal, "b"};
  Event<int> event;
  event.Add(&a, &Listener::OnValue);
  event.Add(&a, &Listener::OnOther);
  event.Add(&b, &Listener::OnValue);
  event.Remove(&a, &Listener::OnValue);  // a "fresh" handler of the same owner and method
  event.Remove(&b, &Listener::OnOther);  // never added: nothing happens
  event.Raise(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"a other:1", "b:1"}));
  EXPECT_EQ(event.CountOf(&a, &Listener::OnValue), 0u);
}

TEST(EventTest, RemoveTakesTheMostRecentOfDuplicateRegistrations) {
  std::vector<std::string> journal;
  Listener a{&journal, "a"};
  Listener b{&journal, "b"};
  Event<int> event;
  event.Add(&a, &Listener::OnValue);
  event.Add(&b, &Listener::OnValue);
  event.Add(&a, &Listener::OnValue);
  // The list is a, b, a. Taking the last leaves a, b; taking the first would leave b, a and
  // reverse the journal.
  event.Remove(&a, &Listener::OnValue);
  event.Raise(2);
  EXPECT_EQ(journal, (std::vector<std::string>{"a:2", "b:2"}));
}

TEST(EventTest, RaisingAnEmptyEventDoesNothing) {
  Event<> event;
  EXPECT_FALSE(event.HasHandlers());
  event.Raise();
}

TEST(EventTest, RemovingDuringARaiseIsSafeAndTakesEffectAtOnce) {
  std::vector<std::string> journal;
  Event<int> event;
  Listener remover{&journal, "remover", &event};
  Listener victim{&journal, "victim"};
  event.Add(&remover, &Listener::RemoveOther);  // removes remover.OnOther: not registered, no-op
  // This handler runs before the victim's OnOther, which must then be passed over in the same
  // raise without losing OnValue behind it.
  event.Subscribe([&](int) { event.Remove(&victim, &Listener::OnOther); });
  event.Add(&victim, &Listener::OnOther);  // removed before its turn comes
  event.Add(&victim, &Listener::OnValue);
  event.Raise(3);
  EXPECT_EQ(journal, (std::vector<std::string>{"victim:3"}));
  // Four were added and one removed: RemoveOther, the lambda and the victim's OnValue remain.
  EXPECT_EQ(event.HandlerCount(), 3u);
}

TEST(EventTest, HandlersAddedDuringARaiseWaitForTheNextRaise) {
  std::vector<std::string> journal;
  Event<int> event;
  Listener late{&journal, "late"};
  event.Subscribe([&](int) { event.Add(&late, &Listener::OnValue); });
  event.Raise(1);
  EXPECT_TRUE(journal.empty());
  // The lambda adds late once more during this raise. Just the registration from the first raise
  // runs, so the journal gets one line, not two.
  event.Raise(2);
  EXPECT_EQ(journal, (std::vector<std::string>{"late:2"}));
}

}  // namespace
}  // namespace salto
