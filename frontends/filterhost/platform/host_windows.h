// The host's own windows: the owner window whose handle goes into the platform data,
// and the watcher that closes alerts for unattended runs.
#ifndef FILTERHOST_HOST_WINDOWS_H
#define FILTERHOST_HOST_WINDOWS_H

#include <string>
#include <vector>

#include "alert_seen.h"

// A top-level window titled "filterhost", visible or hidden. Null when no window can
// be made (no display).
void* CreateOwnerWindow(bool visible);
void DestroyOwnerWindow(void* window);

// Whether this process can show windows at all: a hidden owner window is made and
// destroyed again. Without a display (Wine with no X server to reach) it cannot.
bool CanShowWindows();

// The message for a command that needs a display when there is none; option names
// the command (--dialog, --about).
std::string NoDisplayMessage(const std::string& option);

// Starts a thread that closes every dialog box of this process as it appears and
// remembers what it showed. With confirmAfterMs 0 or more it instead answers each
// dialog with OK once it has been on screen that long and the plug-in has shown a
// preview through displayPixels (a dialog without one is answered after a minute),
// so that a slow machine delays the answer instead of changing what was seen.
void StartAlertWatcher(int confirmAfterMs = -1);
void StopAlertWatcher();
std::vector<AlertSeen> AlertsSeen();

#endif
