// Taking a burst of one private message off the thread's queue at once.
#ifndef KESTRANE_MESSAGE_DRAIN_H
#define KESTRANE_MESSAGE_DRAIN_H

// Removes every queued message of that number from the calling thread's queue,
// yielding after each so that a sender busy posting gets a turn.
void DrainQueuedMessages(unsigned message);

#endif
