// Where displayPixels draws: the device context a plug-in passes, and the note that a
// preview was drawn (the alert watcher waits for one before it confirms a dialog).
// Windows draws into the context; a native build has no device to draw on.
#ifndef FILTERHOST_PIXEL_DEVICE_H
#define FILTERHOST_PIXEL_DEVICE_H

#include <stdint.h>
#include <vector>

// Draws 32-bit BGRX pixels, top row first, with their top left corner at (row, column)
// of the device. False when nothing was drawn.
bool DrawOnDevice(void* device, int32_t row, int32_t column, const std::vector<uint32_t>& pixels,
                  int width, int height);

// Counts a displayPixels call, whatever it drew; the watcher reads the count from its
// own thread.
void NotePreviewDrawn();
long PreviewsDrawn();

#endif
