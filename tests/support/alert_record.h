// The native tests' string table and message box for the warning alert: the string
// table holds the module's texts, and the box shows nothing but records what it was
// asked to show.
#ifndef KESTRANE_TESTS_ALERT_RECORD_H
#define KESTRANE_TESTS_ALERT_RECORD_H

#include "ui/pstring.h"

struct AlertRecord {
    int32_t shownCount;  // boxes that would have been shown
    void* lastModule;    // module whose string table was read last
    void* lastOwner;
    int16_t lastMessageId;  // string last read
    PString lastText;       // the text the last box would have shown
};

// Zero until the first alert; a test resets it.
extern AlertRecord gAlertRecord;

#endif
