// Texts of the module's string table, Shift_JIS bytes, Japanese with an English line.
// Plain macros so that both the resource script and the native tests' stand-in of the
// string table can use them.
#ifndef KESTRANE_ALERT_STRINGS_H
#define KESTRANE_ALERT_STRINGS_H

#define KESTRANE_ALERT_ID_ADVANCE_STATE 16990
#define KESTRANE_MESSAGE_ID_ADVANCE_STATE 16992

// "Kestrane: ホストの機能が足りません / The host lacks a required feature"
#define KESTRANE_TEXT_ALERT_ADVANCE_STATE                                                      \
    "Kestrane: "                                                                               \
    "\x83\x7a\x83\x58\x83\x67\x82\xcc\x8b\x40\x94\x5c\x82\xaa\x91\xab\x82\xe8\x82\xdc\x82\xb9" \
    "\x82\xf1 / The host lacks a required feature"

// "このホストは advanceState に対応していません (フィルタインターフェース ^1 以降が必要です)。"
// and "This host lacks advanceState (filter interface ^1 or later is required)."
// on a second line; ^1 becomes the interface version.
#define KESTRANE_TEXT_MESSAGE_ADVANCE_STATE                                                     \
    "\x82\xb1\x82\xcc\x83\x7a\x83\x58\x83\x67\x82\xcd advanceState "                            \
    "\x82\xc9\x91\xce\x89\x9e\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1 "                 \
    "(\x83\x74\x83\x42\x83\x8b\x83\x5e\x83\x43\x83\x93\x83\x5e\x81\x5b\x83\x74\x83\x46\x81\x5b" \
    "\x83\x58 ^1 \x88\xc8\x8d\x7e\x82\xaa\x95\x4b\x97\x76\x82\xc5\x82\xb7)\x81\x42\nThis host " \
    "lacks advanceState (filter interface ^1 or later is required)."

// The same texts in English, for an interface language other than Japanese.
#define KESTRANE_TEXT_ALERT_ADVANCE_STATE_ENGLISH "Kestrane: The host lacks a required feature"
#define KESTRANE_TEXT_MESSAGE_ADVANCE_STATE_ENGLISH \
    "This host lacks advanceState (filter interface ^1 or later is required)."

#endif
