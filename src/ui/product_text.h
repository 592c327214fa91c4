// Product texts shared by the about box and the version block of the resources.
// Plain macros so that the resource script can include this file.
#ifndef KESTRANE_PRODUCT_TEXT_H
#define KESTRANE_PRODUCT_TEXT_H

#include "kestrane_version.h"

#define KESTRANE_PRODUCT_NAME "Kestrane"
#define KESTRANE_CREDIT_LINE "Copyright (C) 2004-2005 Zembro"

// Seven lines, centred by the about box's static control.
#define KESTRANE_ABOUT_TEXT                                                        \
    KESTRANE_PRODUCT_NAME "\n\n" KESTRANE_VERSION_TEXT "\n\n" KESTRANE_CREDIT_LINE \
                          "\n\n" KESTRANE_PRODUCT_NAME

#define KESTRANE_ABOUT_DIALOG_ID 101
#define KESTRANE_ABOUT_TEXT_ID 1001

#endif
