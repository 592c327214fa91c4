// The checks of a run's files before anything is read or the plug-in runs, each
// failure naming the path as the user gave it and saying what is wrong with it.
#ifndef FILTERHOST_PATH_CHECKS_H
#define FILTERHOST_PATH_CHECKS_H

#include <string>

// The folder part of a path: everything before its last separator, empty for a bare
// name (the current folder).
std::string FolderOfPath(const std::string& path);

// A picture to read must not be a folder (a missing one is the reader's to report).
bool CheckPictureToRead(const std::string& path, std::string* error);

// A file the run will write: not a folder, not read-only, in a folder that exists and
// takes new files.
bool CheckFileToWrite(const std::string& path, std::string* error);

// Why a staged file could not be written, naming its destination (not the temporary
// the bytes went to): a full disk says so, anything else gives the system's reason.
std::string CannotWriteMessage(const std::string& destination, bool diskFull,
                               const std::string& reason);

// The temporary a destination is staged in: beside it, so that moving it into place
// cannot cross volumes, and named so that it is plainly no output and tells which
// process made it. TemporaryOwner gives that process from such a name, or -1 for a name
// that is not one.
std::string TemporaryName(const std::string& destination, unsigned long process);
long TemporaryOwner(const std::string& destination, const std::string& name);

#endif
