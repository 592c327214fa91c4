// Offsets of the host's records on 32-bit and on 64-bit Windows, checked on the
// i686 and on the x64 build (and on the native x86-64 build, whose records are laid
// out as on x64). A wrong offset here means a real host would read or write the
// wrong bytes.
#ifndef KESTRANE_HOST_INTERFACE_LAYOUT_H
#define KESTRANE_HOST_INTERFACE_LAYOUT_H

// These are compile-time checks only: they add no code or data, and a wrong layout stops the
// build. KS_AT compares offsetof with a literal and joins the stringised names, so a failure
// reads, for example, "Rect.left offset". One block serves i386 and another x86_64, picked by the
// compiler's own macros, and a shared block at the end runs on every target. The header includes
// nothing itself: host_interface.h pulls it in after its last declaration, because offsetof needs
// the records complete and the size checks need kOldFilterRecordSize. A field added or moved there
// must be matched in both blocks.
#define KS_AT(record, field, offset) \
    static_assert(offsetof(record, field) == (offset), #record "." #field " offset")

#if defined(__i386__)

KS_AT(FilterRecord, serialNumber, 0);
KS_AT(FilterRecord, abortProc, 4);
KS_AT(FilterRecord, progressProc, 8);
KS_AT(FilterRecord, parameters, 12);
KS_AT(FilterRecord, imageSize, 16);
KS_AT(FilterRecord, planes, 20);
// Rect holds only 16-bit fields and so aligns to 2: it follows planes directly at 20 + 2 = 22 and
// is not moved on to 24.
KS_AT(FilterRecord, filterRect, 22);
KS_AT(FilterRecord, background, 30);
KS_AT(FilterRecord, foreground, 36);
// foreground ends at 36 + 6 = 42, so two padding bytes come before this 4-byte field.
KS_AT(FilterRecord, maxSpace, 44);
KS_AT(FilterRecord, bufferSpace, 48);
KS_AT(FilterRecord, inRect, 52);
KS_AT(FilterRecord, inLoPlane, 60);
KS_AT(FilterRecord, inHiPlane, 62);
KS_AT(FilterRecord, outRect, 64);
KS_AT(FilterRecord, outLoPlane, 72);
KS_AT(FilterRecord, outHiPlane, 74);
KS_AT(FilterRecord, inData, 76);
KS_AT(FilterRecord, inRowBytes, 80);
KS_AT(FilterRecord, outData, 84);
KS_AT(FilterRecord, outRowBytes, 88);
KS_AT(FilterRecord, isFloating, 92);
KS_AT(FilterRecord, haveMask, 93);
KS_AT(FilterRecord, autoMask, 94);
// The three one-byte flags end at 95; a single padding byte brings the Rect to an even offset.
KS_AT(FilterRecord, maskRect, 96);
KS_AT(FilterRecord, maskData, 104);
KS_AT(FilterRecord, maskRowBytes, 108);
KS_AT(FilterRecord, backColor, 112);
KS_AT(FilterRecord, foreColor, 116);
KS_AT(FilterRecord, hostSig, 120);
KS_AT(FilterRecord, hostProc, 124);
KS_AT(FilterRecord, imageMode, 128);
// imageMode is 16 bits wide and ends at 130, so the Fixed after it starts at 132.
KS_AT(FilterRecord, imageHRes, 132);
KS_AT(FilterRecord, imageVRes, 136);
KS_AT(FilterRecord, floatCoord, 140);
KS_AT(FilterRecord, wholeSize, 144);
KS_AT(FilterRecord, monitor, 148);
// The monitor record is ten Fixed values, 40 bytes: 148 + 40 = 188. Adding or dropping one of them
// would shift every field from here on.
KS_AT(FilterRecord, platformData, 188);
KS_AT(FilterRecord, bufferProcs, 192);
KS_AT(FilterRecord, resourceProcs, 196);
KS_AT(FilterRecord, processEvent, 200);
KS_AT(FilterRecord, displayPixels, 204);
KS_AT(FilterRecord, handleProcs, 208);
KS_AT(FilterRecord, supportsDummyChannels, 212);
KS_AT(FilterRecord, supportsAlternateLayouts, 213);
KS_AT(FilterRecord, wantLayout, 214);
KS_AT(FilterRecord, filterCase, 216);
KS_AT(FilterRecord, dummyPlaneValue, 218);
KS_AT(FilterRecord, premiereHook, 220);
KS_AT(FilterRecord, advanceState, 224);
KS_AT(FilterRecord, supportsAbsolute, 228);
KS_AT(FilterRecord, wantsAbsolute, 229);
// Two one-byte flags at 228 and 229 leave two padding bytes before this pointer.
KS_AT(FilterRecord, getPropertyObsolete, 232);
KS_AT(FilterRecord, cannotUndo, 236);
KS_AT(FilterRecord, supportsPadding, 237);
KS_AT(FilterRecord, inputPadding, 238);
KS_AT(FilterRecord, outputPadding, 240);
KS_AT(FilterRecord, maskPadding, 242);
KS_AT(FilterRecord, samplingSupport, 244);
KS_AT(FilterRecord, reservedByte, 245);
KS_AT(FilterRecord, inputRate, 248);
KS_AT(FilterRecord, maskRate, 252);
KS_AT(FilterRecord, colorServices, 256);
// A run of nineteen 16-bit fields starts here, without padding between them, and ends at 260 + 38
// = 298.
KS_AT(FilterRecord, inLayerPlanes, 260);
KS_AT(FilterRecord, inTransparencyMask, 262);
KS_AT(FilterRecord, inLayerMasks, 264);
KS_AT(FilterRecord, inInvertedLayerMasks, 266);
KS_AT(FilterRecord, inNonLayerPlanes, 268);
KS_AT(FilterRecord, outLayerPlanes, 270);
KS_AT(FilterRecord, outTransparencyMask, 272);
KS_AT(FilterRecord, outLayerMasks, 274);
KS_AT(FilterRecord, outInvertedLayerMasks, 276);
KS_AT(FilterRecord, outNonLayerPlanes, 278);
KS_AT(FilterRecord, absLayerPlanes, 280);
KS_AT(FilterRecord, absTransparencyMask, 282);
KS_AT(FilterRecord, absLayerMasks, 284);
KS_AT(FilterRecord, absInvertedLayerMasks, 286);
KS_AT(FilterRecord, absNonLayerPlanes, 288);
KS_AT(FilterRecord, inPreDummyPlanes, 290);
KS_AT(FilterRecord, inPostDummyPlanes, 292);
KS_AT(FilterRecord, outPreDummyPlanes, 294);
KS_AT(FilterRecord, outPostDummyPlanes, 296);
// The run of 16-bit fields before it ends at 298, so two padding bytes come first.
KS_AT(FilterRecord, inColumnBytes, 300);
KS_AT(FilterRecord, inPlaneBytes, 304);
KS_AT(FilterRecord, outColumnBytes, 308);
KS_AT(FilterRecord, outPlaneBytes, 312);
KS_AT(FilterRecord, imageServicesProcs, 316);
KS_AT(FilterRecord, propertyProcs, 320);
// Four tile groups follow, each a height, a width and a Point: 8 bytes a group, so the next
// pointer is at 324 + 32 = 356.
KS_AT(FilterRecord, inTileHeight, 324);
KS_AT(FilterRecord, inTileWidth, 326);
KS_AT(FilterRecord, inTileOrigin, 328);
KS_AT(FilterRecord, absTileHeight, 332);
KS_AT(FilterRecord, absTileWidth, 334);
KS_AT(FilterRecord, absTileOrigin, 336);
KS_AT(FilterRecord, outTileHeight, 340);
KS_AT(FilterRecord, outTileWidth, 342);
KS_AT(FilterRecord, outTileOrigin, 344);
KS_AT(FilterRecord, maskTileHeight, 348);
KS_AT(FilterRecord, maskTileWidth, 350);
KS_AT(FilterRecord, maskTileOrigin, 352);
KS_AT(FilterRecord, descriptorParameters, 356);
KS_AT(FilterRecord, errorString, 360);
KS_AT(FilterRecord, channelPortProcs, 364);
KS_AT(FilterRecord, documentInfo, 368);
KS_AT(FilterRecord, sSPBasic, 372);
KS_AT(FilterRecord, plugInRef, 376);
KS_AT(FilterRecord, depth, 380);
// The first field past depth, and so the first that an older host may not fill. Up to here both
// generations of the record agree.
KS_AT(FilterRecord, iCCprofileData, 384);
KS_AT(FilterRecord, iCCprofileSize, 388);
KS_AT(FilterRecord, canUseICCProfiles, 392);
KS_AT(FilterRecord, hasImageScrap, 396);
KS_AT(FilterRecord, bigDocumentData, 400);
KS_AT(FilterRecord, input3DScene, 404);
KS_AT(FilterRecord, output3DScene, 408);
KS_AT(FilterRecord, createNewLayer, 412);
// createNewLayer takes the one byte at 412; three padding bytes follow it.
KS_AT(FilterRecord, iCCWorkingProfileData, 416);
KS_AT(FilterRecord, iCCWorkingProfileSize, 420);
KS_AT(FilterRecord, bufferSpace64, 424);
KS_AT(FilterRecord, maxSpace64, 432);
KS_AT(FilterRecord, allowOverrangeColors, 440);
KS_AT(FilterRecord, reserved, 441);
// The reserved bytes end at 441 + 45 = 486, and the size is rounded up to a multiple of the
// record's alignment, giving 488.
static_assert(sizeof(FilterRecord) == 488, "FilterRecord size");
// depth ends at 384; the 66 reserved bytes of the older record bring it to 450, rounded up to 452.
static_assert(kOldFilterRecordSize == 452, "FilterRecord size of the older hosts");

KS_AT(PlatformData, hwnd, 0);
KS_AT(AboutRecord, platformData, 0);
KS_AT(AboutRecord, sSPBasic, 4);
KS_AT(AboutRecord, plugInRef, 8);
// Three 4-byte pointers and 244 reserved bytes: 12 + 244 = 256.
static_assert(sizeof(AboutRecord) == 256, "AboutRecord size");

KS_AT(HandleProcs, handleProcsVersion, 0);
KS_AT(HandleProcs, numHandleProcs, 2);
// The version and the count, 16 bits each, fill the first 4 bytes exactly, so the routines start
// here with no padding and follow 4 bytes apart.
KS_AT(HandleProcs, newProc, 4);
KS_AT(HandleProcs, disposeProc, 8);
KS_AT(HandleProcs, getSizeProc, 12);
KS_AT(HandleProcs, setSizeProc, 16);
KS_AT(HandleProcs, lockProc, 20);
KS_AT(HandleProcs, unlockProc, 24);
KS_AT(HandleProcs, recoverSpaceProc, 28);
// A suite with just the seven routines that kHandleProcsNeeded asks for ends at 4 + 7 * 4 = 32, so
// this eighth one lies beyond what HandleSuiteUsable establishes.
KS_AT(HandleProcs, disposeRegularHandleProc, 32);
static_assert(sizeof(HandleProcs) == 36, "HandleProcs size");

KS_AT(PIDescriptorParameters, descriptorParametersVersion, 0);
KS_AT(PIDescriptorParameters, playInfo, 2);
KS_AT(PIDescriptorParameters, recordInfo, 4);
// Three 16-bit fields end at 6; two padding bytes align the handle.
KS_AT(PIDescriptorParameters, descriptor, 8);
KS_AT(PIDescriptorParameters, writeDescriptorProcs, 12);
KS_AT(PIDescriptorParameters, readDescriptorProcs, 16);
static_assert(sizeof(PIDescriptorParameters) == 20, "PIDescriptorParameters size");

KS_AT(ReadDescriptorProcs, readDescriptorProcsVersion, 0);
KS_AT(ReadDescriptorProcs, numReadDescriptorProcs, 2);
KS_AT(ReadDescriptorProcs, openReadDescriptorProc, 4);
KS_AT(ReadDescriptorProcs, closeReadDescriptorProc, 8);
KS_AT(ReadDescriptorProcs, getKeyProc, 12);
KS_AT(ReadDescriptorProcs, getIntegerProc, 16);
// Among the routines, the ones with a real signature are checked one by one; those declared
// HostProcPtr are covered by the check on the last slot.
KS_AT(ReadDescriptorProcs, getBooleanProc, 28);
// The eighteenth routine: 4 + 17 * 4 = 72. This pins the number of slots in between, so one left
// out of the declaration would show here.
KS_AT(ReadDescriptorProcs, getPinnedUnitFloatProc, 72);
static_assert(sizeof(ReadDescriptorProcs) == 4 + 18 * 4, "ReadDescriptorProcs size");

KS_AT(WriteDescriptorProcs, writeDescriptorProcsVersion, 0);
KS_AT(WriteDescriptorProcs, numWriteDescriptorProcs, 2);
KS_AT(WriteDescriptorProcs, openWriteDescriptorProc, 4);
KS_AT(WriteDescriptorProcs, closeWriteDescriptorProc, 8);
KS_AT(WriteDescriptorProcs, putIntegerProc, 12);
KS_AT(WriteDescriptorProcs, putBooleanProc, 24);
// The sixteenth and last routine: 4 + 15 * 4 = 64.
KS_AT(WriteDescriptorProcs, putScopedObjectProc, 64);
static_assert(sizeof(WriteDescriptorProcs) == 4 + 16 * 4, "WriteDescriptorProcs size");

KS_AT(VRect, top, 0);
KS_AT(VRect, left, 4);
KS_AT(VRect, bottom, 8);
KS_AT(VRect, right, 12);
// The order is top, left, bottom, right, whereas SetHostRect takes left first. All four fields
// have the same type, so the compiler would not notice two of them swapped without these checks.
KS_AT(Rect, top, 0);
KS_AT(Rect, left, 2);
KS_AT(Rect, bottom, 4);
KS_AT(Rect, right, 6);
// The vertical coordinate comes first, the reverse of the usual x, y order.
KS_AT(Point, v, 0);
KS_AT(Point, h, 2);

KS_AT(PSPixelMap, version, 0);
KS_AT(PSPixelMap, bounds, 4);
// bounds is a VRect of four 32-bit values: 4 + 16 = 20.
KS_AT(PSPixelMap, imageMode, 20);
KS_AT(PSPixelMap, rowBytes, 24);
KS_AT(PSPixelMap, colBytes, 28);
KS_AT(PSPixelMap, planeBytes, 32);
KS_AT(PSPixelMap, baseAddr, 36);
KS_AT(PSPixelMap, mat, 40);
KS_AT(PSPixelMap, masks, 44);
KS_AT(PSPixelMap, maskPhaseRow, 48);
KS_AT(PSPixelMap, maskPhaseCol, 52);
static_assert(sizeof(PSPixelMap) == 56, "PSPixelMap size");

KS_AT(PSPixelMask, next, 0);
KS_AT(PSPixelMask, maskData, 4);
KS_AT(PSPixelMask, rowBytes, 8);
KS_AT(PSPixelMask, colBytes, 12);
KS_AT(PSPixelMask, maskDescription, 16);
static_assert(sizeof(PSPixelMask) == 20, "PSPixelMask size");
#endif  // __i386__

#if defined(__x86_64__)
// FilterRecord keeps 4-byte packing: a pointer after a 4-byte field is not moved on
// to a multiple of 8.
KS_AT(FilterRecord, serialNumber, 0);
// Natural alignment would put this pointer at 8 and shift the fields after it.
KS_AT(FilterRecord, abortProc, 4);
KS_AT(FilterRecord, progressProc, 12);
KS_AT(FilterRecord, parameters, 20);
KS_AT(FilterRecord, imageSize, 28);
KS_AT(FilterRecord, planes, 32);
KS_AT(FilterRecord, filterRect, 34);
KS_AT(FilterRecord, background, 42);
KS_AT(FilterRecord, foreground, 48);
KS_AT(FilterRecord, maxSpace, 56);
KS_AT(FilterRecord, bufferSpace, 60);
KS_AT(FilterRecord, inRect, 64);
KS_AT(FilterRecord, inLoPlane, 72);
KS_AT(FilterRecord, inHiPlane, 74);
KS_AT(FilterRecord, outRect, 76);
KS_AT(FilterRecord, outLoPlane, 84);
KS_AT(FilterRecord, outHiPlane, 86);
KS_AT(FilterRecord, inData, 88);
KS_AT(FilterRecord, inRowBytes, 96);
// inRowBytes ends at 100, which is no multiple of 8, and the pointer stays there.
KS_AT(FilterRecord, outData, 100);
KS_AT(FilterRecord, outRowBytes, 108);
KS_AT(FilterRecord, isFloating, 112);
KS_AT(FilterRecord, haveMask, 113);
KS_AT(FilterRecord, autoMask, 114);
KS_AT(FilterRecord, maskRect, 116);
KS_AT(FilterRecord, maskData, 124);
KS_AT(FilterRecord, maskRowBytes, 132);
KS_AT(FilterRecord, backColor, 136);
KS_AT(FilterRecord, foreColor, 140);
KS_AT(FilterRecord, hostSig, 144);
KS_AT(FilterRecord, hostProc, 148);
KS_AT(FilterRecord, imageMode, 156);
KS_AT(FilterRecord, imageHRes, 160);
KS_AT(FilterRecord, imageVRes, 164);
KS_AT(FilterRecord, floatCoord, 168);
KS_AT(FilterRecord, wholeSize, 172);
KS_AT(FilterRecord, monitor, 176);
// The monitor record holds no pointers and keeps its 40 bytes: 176 + 40 = 216.
KS_AT(FilterRecord, platformData, 216);
KS_AT(FilterRecord, bufferProcs, 224);
KS_AT(FilterRecord, resourceProcs, 232);
KS_AT(FilterRecord, processEvent, 240);
KS_AT(FilterRecord, displayPixels, 248);
KS_AT(FilterRecord, handleProcs, 256);
KS_AT(FilterRecord, supportsDummyChannels, 264);
KS_AT(FilterRecord, supportsAlternateLayouts, 265);
KS_AT(FilterRecord, wantLayout, 266);
KS_AT(FilterRecord, filterCase, 268);
KS_AT(FilterRecord, dummyPlaneValue, 270);
KS_AT(FilterRecord, premiereHook, 272);
KS_AT(FilterRecord, advanceState, 280);
KS_AT(FilterRecord, supportsAbsolute, 288);
KS_AT(FilterRecord, wantsAbsolute, 289);
// The flags end at 290. Packing pads to the next multiple of 4, which is 292; natural alignment
// would have gone on to 296.
KS_AT(FilterRecord, getPropertyObsolete, 292);
KS_AT(FilterRecord, cannotUndo, 300);
KS_AT(FilterRecord, supportsPadding, 301);
KS_AT(FilterRecord, inputPadding, 302);
KS_AT(FilterRecord, outputPadding, 304);
KS_AT(FilterRecord, maskPadding, 306);
KS_AT(FilterRecord, samplingSupport, 308);
KS_AT(FilterRecord, reservedByte, 309);
KS_AT(FilterRecord, inputRate, 312);
KS_AT(FilterRecord, maskRate, 316);
KS_AT(FilterRecord, colorServices, 320);
KS_AT(FilterRecord, inLayerPlanes, 328);
KS_AT(FilterRecord, inTransparencyMask, 330);
KS_AT(FilterRecord, inLayerMasks, 332);
KS_AT(FilterRecord, inInvertedLayerMasks, 334);
KS_AT(FilterRecord, inNonLayerPlanes, 336);
KS_AT(FilterRecord, outLayerPlanes, 338);
KS_AT(FilterRecord, outTransparencyMask, 340);
KS_AT(FilterRecord, outLayerMasks, 342);
KS_AT(FilterRecord, outInvertedLayerMasks, 344);
KS_AT(FilterRecord, outNonLayerPlanes, 346);
KS_AT(FilterRecord, absLayerPlanes, 348);
KS_AT(FilterRecord, absTransparencyMask, 350);
KS_AT(FilterRecord, absLayerMasks, 352);
KS_AT(FilterRecord, absInvertedLayerMasks, 354);
KS_AT(FilterRecord, absNonLayerPlanes, 356);
KS_AT(FilterRecord, inPreDummyPlanes, 358);
KS_AT(FilterRecord, inPostDummyPlanes, 360);
KS_AT(FilterRecord, outPreDummyPlanes, 362);
KS_AT(FilterRecord, outPostDummyPlanes, 364);
// The nineteen 16-bit fields from 328 end at 366, and two padding bytes follow.
KS_AT(FilterRecord, inColumnBytes, 368);
KS_AT(FilterRecord, inPlaneBytes, 372);
KS_AT(FilterRecord, outColumnBytes, 376);
KS_AT(FilterRecord, outPlaneBytes, 380);
KS_AT(FilterRecord, imageServicesProcs, 384);
KS_AT(FilterRecord, propertyProcs, 392);
KS_AT(FilterRecord, inTileHeight, 400);
KS_AT(FilterRecord, inTileWidth, 402);
KS_AT(FilterRecord, inTileOrigin, 404);
KS_AT(FilterRecord, absTileHeight, 408);
KS_AT(FilterRecord, absTileWidth, 410);
KS_AT(FilterRecord, absTileOrigin, 412);
KS_AT(FilterRecord, outTileHeight, 416);
KS_AT(FilterRecord, outTileWidth, 418);
KS_AT(FilterRecord, outTileOrigin, 420);
KS_AT(FilterRecord, maskTileHeight, 424);
KS_AT(FilterRecord, maskTileWidth, 426);
KS_AT(FilterRecord, maskTileOrigin, 428);
KS_AT(FilterRecord, descriptorParameters, 432);
KS_AT(FilterRecord, errorString, 440);
KS_AT(FilterRecord, channelPortProcs, 448);
KS_AT(FilterRecord, documentInfo, 456);
KS_AT(FilterRecord, sSPBasic, 464);
KS_AT(FilterRecord, plugInRef, 472);
KS_AT(FilterRecord, depth, 480);
// depth ends at 484 and this 8-byte handle starts right there, so the next field is at 492.
KS_AT(FilterRecord, iCCprofileData, 484);
KS_AT(FilterRecord, iCCprofileSize, 492);
KS_AT(FilterRecord, canUseICCProfiles, 496);
KS_AT(FilterRecord, hasImageScrap, 500);
KS_AT(FilterRecord, bigDocumentData, 504);
KS_AT(FilterRecord, input3DScene, 512);
KS_AT(FilterRecord, output3DScene, 520);
KS_AT(FilterRecord, createNewLayer, 528);
// One flag byte at 528, then three padding bytes: 532 is a multiple of 4 but not of 8.
KS_AT(FilterRecord, iCCWorkingProfileData, 532);
KS_AT(FilterRecord, iCCWorkingProfileSize, 540);
KS_AT(FilterRecord, bufferSpace64, 544);
KS_AT(FilterRecord, maxSpace64, 552);
KS_AT(FilterRecord, allowOverrangeColors, 560);
KS_AT(FilterRecord, reserved, 561);
// 561 + 45 = 606, rounded up to a multiple of 4.
static_assert(sizeof(FilterRecord) == 608, "FilterRecord size");
// As on i686, 66 reserved bytes follow depth: 484 + 66 = 550, rounded up to 552.
static_assert(kOldFilterRecordSize == 552, "FilterRecord size of the older hosts");
// 608 is a multiple of 8 as well, so the size alone would not tell the packing; the alignment
// does.
static_assert(alignof(FilterRecord) == 4, "FilterRecord packing");

// Every other record has natural alignment: pointers at multiples of 8.
KS_AT(PlatformData, hwnd, 0);
KS_AT(AboutRecord, platformData, 0);
KS_AT(AboutRecord, sSPBasic, 8);
// With three 8-byte pointers the reserved bytes begin at 24, so this record is larger than its 256
// bytes on i686.
KS_AT(AboutRecord, plugInRef, 16);

KS_AT(HandleProcs, handleProcsVersion, 0);
KS_AT(HandleProcs, numHandleProcs, 2);
// The two 16-bit fields end at 4, and four padding bytes align the first routine. The descriptor
// suites below begin the same way.
KS_AT(HandleProcs, newProc, 8);
KS_AT(HandleProcs, disposeProc, 16);
KS_AT(HandleProcs, getSizeProc, 24);
KS_AT(HandleProcs, setSizeProc, 32);
KS_AT(HandleProcs, lockProc, 40);
KS_AT(HandleProcs, unlockProc, 48);
KS_AT(HandleProcs, recoverSpaceProc, 56);
KS_AT(HandleProcs, disposeRegularHandleProc, 64);
static_assert(sizeof(HandleProcs) == 72, "HandleProcs size");

KS_AT(PIDescriptorParameters, descriptorParametersVersion, 0);
KS_AT(PIDescriptorParameters, playInfo, 2);
KS_AT(PIDescriptorParameters, recordInfo, 4);
// The same offset as on i686, since 6 rounds up to 8 on either width; the records part only after
// this handle.
KS_AT(PIDescriptorParameters, descriptor, 8);
KS_AT(PIDescriptorParameters, writeDescriptorProcs, 16);
KS_AT(PIDescriptorParameters, readDescriptorProcs, 24);
static_assert(sizeof(PIDescriptorParameters) == 32, "PIDescriptorParameters size");

KS_AT(ReadDescriptorProcs, readDescriptorProcsVersion, 0);
KS_AT(ReadDescriptorProcs, numReadDescriptorProcs, 2);
KS_AT(ReadDescriptorProcs, openReadDescriptorProc, 8);
KS_AT(ReadDescriptorProcs, closeReadDescriptorProc, 16);
KS_AT(ReadDescriptorProcs, getKeyProc, 24);
KS_AT(ReadDescriptorProcs, getIntegerProc, 32);
KS_AT(ReadDescriptorProcs, getBooleanProc, 56);
// Again the eighteenth routine, now with 8-byte slots: 8 + 17 * 8 = 144.
KS_AT(ReadDescriptorProcs, getPinnedUnitFloatProc, 144);
static_assert(sizeof(ReadDescriptorProcs) == 8 + 18 * 8, "ReadDescriptorProcs size");

KS_AT(WriteDescriptorProcs, writeDescriptorProcsVersion, 0);
KS_AT(WriteDescriptorProcs, numWriteDescriptorProcs, 2);
KS_AT(WriteDescriptorProcs, openWriteDescriptorProc, 8);
KS_AT(WriteDescriptorProcs, closeWriteDescriptorProc, 16);
KS_AT(WriteDescriptorProcs, putIntegerProc, 24);
KS_AT(WriteDescriptorProcs, putBooleanProc, 48);
// The sixteenth routine: 8 + 15 * 8 = 128.
KS_AT(WriteDescriptorProcs, putScopedObjectProc, 128);
static_assert(sizeof(WriteDescriptorProcs) == 8 + 16 * 8, "WriteDescriptorProcs size");

// These three records hold no pointers, so their offsets repeat the i686 ones.
KS_AT(VRect, top, 0);
KS_AT(VRect, left, 4);
KS_AT(VRect, bottom, 8);
KS_AT(VRect, right, 12);
KS_AT(Rect, top, 0);
KS_AT(Rect, left, 2);
KS_AT(Rect, bottom, 4);
KS_AT(Rect, right, 6);
KS_AT(Point, v, 0);
KS_AT(Point, h, 2);

KS_AT(PSPixelMap, version, 0);
KS_AT(PSPixelMap, bounds, 4);
KS_AT(PSPixelMap, imageMode, 20);
KS_AT(PSPixelMap, rowBytes, 24);
KS_AT(PSPixelMap, colBytes, 28);
KS_AT(PSPixelMap, planeBytes, 32);
// planeBytes ends at 36; four padding bytes come before the pointer, which i686 does not need.
KS_AT(PSPixelMap, baseAddr, 40);
KS_AT(PSPixelMap, mat, 48);
KS_AT(PSPixelMap, masks, 56);
KS_AT(PSPixelMap, maskPhaseRow, 64);
KS_AT(PSPixelMap, maskPhaseCol, 68);
static_assert(sizeof(PSPixelMap) == 72, "PSPixelMap size");

KS_AT(PSPixelMask, next, 0);
KS_AT(PSPixelMask, maskData, 8);
KS_AT(PSPixelMask, rowBytes, 16);
KS_AT(PSPixelMask, colBytes, 20);
KS_AT(PSPixelMask, maskDescription, 24);
// maskDescription ends at 28, and four bytes of tail padding keep the size a multiple of 8.
static_assert(sizeof(PSPixelMask) == 32, "PSPixelMask size");

// The host's data slot holds a pointer.
static_assert(sizeof(intptr_t) == 8, "data slot width");
#endif  // __x86_64__

// The same on both widths: no pointer in it.
KS_AT(VPoint, v, 0);
// VPoint has 32-bit members, so h is at 4, against 2 in the 16-bit Point.
KS_AT(VPoint, h, 4);
KS_AT(BigDocumentStruct, PluginUsing32BitCoordinates, 0);
KS_AT(BigDocumentStruct, imageSize32, 4);
KS_AT(BigDocumentStruct, filterRect32, 12);
// The four rectangles take 16 bytes each and follow one another at 12, 28, 44 and 60, ending at
// 76.
KS_AT(BigDocumentStruct, inRect32, 28);
KS_AT(BigDocumentStruct, outRect32, 44);
KS_AT(BigDocumentStruct, maskRect32, 60);
KS_AT(BigDocumentStruct, floatCoord32, 76);
KS_AT(BigDocumentStruct, wholeSize32, 84);
// Twenty-three 32-bit values: the flag, three points of two and four rectangles of four, 23 * 4 =
// 92.
static_assert(sizeof(BigDocumentStruct) == 92, "BigDocumentStruct size");
// Read in every host, so it must lie inside the record of the older ones.
static_assert(offsetof(FilterRecord, bigDocumentData) + sizeof(void*) <= kOldFilterRecordSize,
              "bigDocumentData inside the older record");

#undef KS_AT

#endif
