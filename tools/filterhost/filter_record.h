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
// earlier run (or null).
void FillFilterRecord(const HostSession& session, const HostSuites& suites, Handle parameters,
                      FilterRecord* record);

// The document mode the session presents its picture in.
int ImagingModeOf(const HostSession& session);

#endif
