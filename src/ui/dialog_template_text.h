// Reading the control texts of a classic (not extended) dialog template, the
// UTF-16 strings the resource holds. A dialog made through the ANSI API gets these
// texts through the system's ANSI code page, which loses the Japanese ones unless
// that code page is Japanese; the dialog sets them again from here.
#ifndef KESTRANE_DIALOG_TEMPLATE_TEXT_H
#define KESTRANE_DIALOG_TEMPLATE_TEXT_H

#include <stddef.h>
#include <stdint.h>

// text: the item's NUL-terminated UTF-16 string inside the template; length in
// code units without the NUL.
typedef void (*TemplateTextVisitor)(void* context, uint16_t id, const uint16_t* text,
                                    int length);

// Visits every control of the template whose text is a string (not an ordinal or
// empty), in template order. Returns the number of controls read, or -1 when the
// bytes are not a complete classic template.
int ForEachTemplateItemText(const void* bytes, size_t size, TemplateTextVisitor visit,
                            void* context);

// True when a UTF-16 string holds a character outside ASCII.
bool HasNonAsciiText(const uint16_t* text, int length);

#endif
