// The --report file: one "name=value" line per fact, for tests.
#ifndef FILTERHOST_HOST_REPORT_H
#define FILTERHOST_HOST_REPORT_H

#include <string>

#include "host_session.h"
#include "run_sequence.h"

std::string HostReportText(int exitCode, const std::string& message, const RunOutcome* outcome,
                           const HostSession* session);

#endif
