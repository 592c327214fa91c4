// Delivering the requested rectangles and planes to the plug-in (advanceState) and
// taking its output back into the document.
#ifndef FILTERHOST_IMAGE_BUFFERS_H
#define FILTERHOST_IMAGE_BUFFERS_H

#include "host_session.h"

// The advanceState callback.
OSErr HOSTCALL HostAdvanceState(void);

// What advanceState does, also used by the host itself between Continue calls: stores
// the last output buffer, then delivers the record's current request.
OSErr DeliverRequestedBuffers(HostSession* session);

// Copies the output buffer delivered last into the result image (inside the image and
// the plane range only).
void StoreOutputBuffer(HostSession* session);

// Drops every delivered buffer and clears the record's data pointers.
void ReleaseBuffers(HostSession* session);

// Outside the filter rectangle the result keeps the input; inside, when the plug-in
// left autoMask set and there is a mask, out = in + (filtered - in) * mask / 255.
void FinishResult(HostSession* session);

// The blend of one sample: in + (filtered - in) * m / 255, rounded half away from zero.
uint32_t BlendByMask(uint32_t in, uint32_t filtered, uint32_t m);

#endif
