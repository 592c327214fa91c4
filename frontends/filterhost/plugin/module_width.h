// The width of a plug-in file, read from its PE header before loading it: a host can
// load only plug-ins of its own width, and says which host to use for the others.
#ifndef FILTERHOST_MODULE_WIDTH_H
#define FILTERHOST_MODULE_WIDTH_H

#include <stddef.h>
#include <stdint.h>
#include <string>

// unknown: not a Windows module at all (or the file cannot be read); otherMachine: a
// Windows module for a processor other than i386 and x86-64.
enum class ModuleWidth { unknown, bits32, bits64, otherMachine };

// From the first bytes of a file: its PE header's machine (i386 or x86-64).
ModuleWidth ModuleWidthOfBytes(const uint8_t* bytes, size_t size);
ModuleWidth ModuleWidthOfFile(const std::string& path);

// The width this host was built for.
ModuleWidth HostWidth();

// When the plug-in at path has the other width: a message that says so and names
// the host to use; empty otherwise.
std::string OtherWidthMessage(const std::string& path, ModuleWidth pluginWidth);

// Why the file at path cannot be this host's plug-in, judged by its header before a load
// is tried (which would fail with a bare format error): not a Windows DLL, a module for
// another processor, or one of the other width. Empty when the header fits.
std::string ModuleRefusal(const std::string& path, ModuleWidth pluginWidth);

#endif
