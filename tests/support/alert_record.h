// The native tests' string table and message box for the warning alert, linked in
// place of the native twin (ui/alert_box_native.cpp): the string table holds the
// module's texts, and the box shows nothing. A test that wants to see what the box
// was asked to show points gAlertRecording at a record of its own through a
// ScopedSeam; null: nothing is recorded.
#ifndef KESTRANE_TESTS_ALERT_RECORD_H
#define KESTRANE_TESTS_ALERT_RECORD_H

#include "scoped_seam.h"
#include "ui/pstring.h"

struct AlertRecord {
    int32_t shownCount;  // boxes that would have been shown
    void* lastModule;    // module whose string table was read last
    void* lastOwner;
    int16_t lastMessageId;  // string last read
    PString lastText;       // the text the last box would have shown
};

extern AlertRecord* gAlertRecording;

#endif
