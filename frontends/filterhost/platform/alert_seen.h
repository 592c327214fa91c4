// What the alert watcher saw of one dialog box it closed or answered.
#ifndef FILTERHOST_ALERT_SEEN_H
#define FILTERHOST_ALERT_SEEN_H

#include <string>

struct AlertSeen {
    std::string title;
    std::string text;     // the static texts, joined by " | "
    std::string buttons;  // the button captions, joined by ","
    bool hasIcon = false;
};

#endif
