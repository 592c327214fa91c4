// The facts about paths that the host's checks before a run rest on: what a path names,
// whether a file is marked read-only, and whether a file can be created in a folder.
// Paths are taken as the user gave them; the messages built on these facts repeat them.
#ifndef FILTERHOST_FILE_SYSTEM_H
#define FILTERHOST_FILE_SYSTEM_H

#include <string>

enum class PathKind { missing, file, folder };

PathKind KindOfPath(const std::string& path);

// The file carries the read-only mark: it cannot be replaced.
bool IsMarkedReadOnly(const std::string& path);

// Whether two paths name one file; Windows does not tell names apart by case.
bool NameTheSameFile(const std::string& a, const std::string& b);

enum class CreateResult { created, noFolder, denied, failed };

// Creates a temporary file beside path and removes it again: whether a file can be
// written where path names one, and if not, why.
CreateResult ProbeCreateAt(const std::string& path);

#endif
