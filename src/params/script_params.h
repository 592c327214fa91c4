// Exchange of the five parameters with the host's scripting descriptors.
#ifndef KESTRANE_SCRIPT_PARAMS_H
#define KESTRANE_SCRIPT_PARAMS_H

#include "host/filter_globals.h"
#include "params/tone_params.h"

constexpr FourCC keyCoarseness = MakeFourCC('C', 'o', 'a', 'r');
constexpr FourCC keyScale = MakeFourCC('S', 'c', 'l', ' ');
constexpr FourCC keyXOffset = MakeFourCC('x', 'p', 'o', 's');
constexpr FourCC keyYOffset = MakeFourCC('y', 'p', 'o', 's');
constexpr FourCC keyAntialias = MakeFourCC('A', 'n', 't', 'i');

// The integer field of the block that key names (Coar, Scl , xpos, ypos), else null.
int16_t* IntegerFieldOf(ToneParams* params, FourCC key);
// A descriptor's 32-bit value as the block stores it: its low 16 bits, signed.
int16_t Low16Signed(int32_t value);

// Also false when a read routine is null; the write routines are left for WriteScriptParameters to
// test.
Boolean DescriptorSuiteUsable(const PIDescriptorParameters* parameters);
// Returns the close error, or noErr with showDialog untouched when the suite is unusable.
OSErr ReadScriptParameters(FilterGlobals* globals);
void WriteScriptParameters(FilterGlobals* globals);
// Nulls the descriptor and the token, so neither can be used afterwards.
OSErr CloseReader(PIDescriptorParameters* parameters, const HandleProcs* suite,
                  PIReadDescriptor* token);
void CloseWriter(PIDescriptorParameters* parameters, const HandleProcs* suite,
                 PIWriteDescriptor* token);

#endif
