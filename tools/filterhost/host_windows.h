// The host's own windows: the owner window whose handle goes into the platform data,
// and the watcher that closes alerts for unattended runs.
#ifndef FILTERHOST_HOST_WINDOWS_H
#define FILTERHOST_HOST_WINDOWS_H

#include <string>
#include <vector>

// A top-level window titled "filterhost", visible or hidden. Null when no window can
// be made (no display).
void* CreateOwnerWindow(bool visible);
void DestroyOwnerWindow(void* window);

struct AlertSeen {
    std::string title;
    std::string text;     // the static texts, joined by " | "
    std::string buttons;  // the button captions, joined by ","
    bool hasIcon = false;
};

// Starts a thread that closes every dialog box of this process as it appears and
// remembers what it showed. With confirmAfterMs 0 or more it instead answers each
// dialog with OK once it has been on screen that long and the plug-in has shown a
// preview through displayPixels (a dialog without one is answered after a minute),
// so that a slow machine delays the answer instead of changing what was seen.
void StartAlertWatcher(int confirmAfterMs = -1);
// Called by displayPixels: the plug-in has drawn a preview.
void NotePreviewShown();
void StopAlertWatcher();
std::vector<AlertSeen> AlertsSeen();

#endif
