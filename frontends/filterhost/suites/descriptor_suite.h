// The host's descriptor suites. A descriptor is a host handle holding entries of three
// int32 each (key, type, value); only integer and Boolean values are carried.
#ifndef FILTERHOST_DESCRIPTOR_SUITE_H
#define FILTERHOST_DESCRIPTOR_SUITE_H

#include <vector>

#include "descriptor_text.h"
#include "host_interface.h"

ReadDescriptorProcs* HostReadDescriptorProcs();
WriteDescriptorProcs* HostWriteDescriptorProcs();

// Makes a descriptor handle from entries; null for none.
PIDescriptorHandle NewDescriptorHandle(const std::vector<DescriptorEntry>& entries);
std::vector<DescriptorEntry> DescriptorHandleEntries(PIDescriptorHandle descriptor);

// Read and write tokens not yet closed.
int OpenDescriptorTokens();

// Descriptors made by closeWriteDescriptorProc so far.
int WrittenDescriptors();

#endif
