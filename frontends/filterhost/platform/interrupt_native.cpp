#include <signal.h>

#include "interrupt.h"

namespace {

void OnSignal(int) { NoteInterrupt(); }

}  // namespace

void CatchInterrupts(void) {
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
