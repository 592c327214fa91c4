// Filling the filter record as a host does before Parameters.
#ifndef FILTERHOST_FILTER_RECORD_H
#define FILTERHOST_FILTER_RECORD_H

#include "host_session.h"

struct HostSuites {
    PlatformData* platformData = nullptr;
    HandleProcs* handleProcs = nullptr;  // null: no suite offered
    PIDescriptorParameters* descriptorParameters = nullptr;
    bool advanceState = true;
};

// Fills every field for the session's document; parameters is the handle kept from an
// earlier run (or null). Unless the host is an old one, bigDocumentData points to the
// session's 32-bit sizes and rectangles.
void FillFilterRecord(HostSession& session, const HostSuites& suites, Handle parameters,
                      FilterRecord* record);

// The document mode the session presents its picture in.
int ImagingModeOf(const HostSession& session);

#endif
