/*
 * Holds the installed dispatcher in one atomic, since engine threads read it while posting.
 */
#include "EventGate.h"

namespace ff {
namespace {
std::atomic<IEventDispatcher*> dispatcher{nullptr};
}

IEventDispatcher* CurrentDispatcher() { return dispatcher.load(); }
void SetCurrentDispatcher(IEventDispatcher* d) { dispatcher.store(d); }

}  // namespace ff
