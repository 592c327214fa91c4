#include "interrupt.h"

#include <atomic>

namespace {

// Set on the handler's thread, read on the run's.
std::atomic<bool> gInterrupted{false};
std::atomic<bool> gHandled{false};

}  // namespace

bool Interrupted(void) { return gInterrupted.load(); }

void NoteInterrupt(void) { gInterrupted.store(true); }

void InterruptHandled(void) { gHandled.store(true); }

bool InterruptWasHandled(void) { return gHandled.load(); }
