// The host's side of the filter plug-in interface: the records a host passes to
// PluginMain, its callback types, selectors, result codes and image modes.
//
// Written from the documented layouts of 32-bit and 64-bit Windows; one set of
// declarations serves both. FilterRecord is packed to 4 bytes on every target (its
// 8-byte pointers on x64 sit at multiples of 4, as hosts lay them out); every other
// record has natural alignment. On i686 the two rules agree, as no field is wider
// than 4 bytes. The i686 and x64 builds check each offset (host_interface_layout.h).
// The header holds no Windows types so that the portable core and its native tests
// can use it.
#ifndef KESTRANE_HOST_INTERFACE_H
#define KESTRANE_HOST_INTERFACE_H

#include <stddef.h>
#include <stdint.h>

#if defined(__i386__)
#define HOSTCALL __attribute__((__cdecl__))
#else
#define HOSTCALL
#endif

typedef int16_t OSErr;
typedef uint8_t Boolean;
typedef int32_t Fixed;
typedef uint32_t FourCC;
typedef uint8_t* Ptr;

// Handles are opaque to the module; whoever made one decides its format.
struct OpaqueHandle;
typedef OpaqueHandle* Handle;

// Four-character code with the first character in the most significant byte.
constexpr FourCC MakeFourCC(char a, char b, char c, char d) {
    return (FourCC(uint8_t(a)) << 24) | (FourCC(uint8_t(b)) << 16) | (FourCC(uint8_t(c)) << 8) |
           FourCC(uint8_t(d));
}

// Selectors.
enum : int16_t {
    filterSelectorAbout = 0,
    filterSelectorParameters = 1,
    filterSelectorPrepare = 2,
    filterSelectorStart = 3,
    filterSelectorContinue = 4,
    filterSelectorFinish = 5,
};

// Result codes.
enum : int16_t {
    noErr = 0,
    memFullErr = -108,
    userCanceledErr = -128,
    errMissingParameter = -1715,
    filterBadParameters = -30100,
};

// Image modes.
enum : int16_t {
    plugInModeBitmap = 0,
    plugInModeGrayScale = 1,
    plugInModeIndexedColor = 2,
    plugInModeRGBColor = 3,
    plugInModeCMYKColor = 4,
    plugInModeMultichannel = 7,
    plugInModeDuotone = 8,
    plugInModeLabColor = 9,
    plugInModeGray16 = 10,
    plugInModeRGB48 = 11,
    plugInModeLab48 = 12,
    plugInModeCMYK64 = 13,
    plugInModeDeepMultichannel = 14,
    plugInModeDuotone16 = 15,
};

// Filter cases (FilterRecord::filterCase): the kind of layer and selection filtered.
enum : int16_t {
    filterCaseFlatImageNoSelection = 1,
    filterCaseFlatImageWithSelection = 2,
    filterCaseFloatingSelection = 3,
    filterCaseEditableTransparencyNoSelection = 4,
    filterCaseEditableTransparencyWithSelection = 5,
    filterCaseProtectedTransparencyNoSelection = 6,
    filterCaseProtectedTransparencyWithSelection = 7,
};

// Scripting play and record modes.
enum : int16_t {
    plugInDialogDontDisplay = 0,
    plugInDialogDisplay = 1,
    plugInDialogSilent = 2,
};
enum : int16_t {
    plugInDialogOptional = 0,
    plugInDialogRequired = 1,
    plugInDialogNone = 2,
};

// Descriptor type codes.
constexpr FourCC typeInteger = MakeFourCC('l', 'o', 'n', 'g');
constexpr FourCC typeBoolean = MakeFourCC('b', 'o', 'o', 'l');
constexpr FourCC typeNull = MakeFourCC('n', 'u', 'l', 'l');

struct Point {
    int16_t v;
    int16_t h;
};

struct Rect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

struct VRect {
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
};

struct RGBColor16 {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

struct PlugInMonitor {
    Fixed gamma;
    Fixed redX, redY;
    Fixed greenX, greenY;
    Fixed blueX, blueY;
    Fixed whiteX, whiteY;
    Fixed ambient;
};

// First field of the host's platform data on Windows: its main window (HWND).
struct PlatformData {
    void* hwnd;
};

// Record passed with the About selector.
struct AboutRecord {
    PlatformData* platformData;
    void* sSPBasic;
    void* plugInRef;
    uint8_t reserved[244];
};

// Callbacks of the filter record.
typedef Boolean(HOSTCALL* TestAbortProc)(void);
typedef void(HOSTCALL* ProgressProc)(int32_t done, int32_t total);
typedef OSErr(HOSTCALL* AdvanceStateProc)(void);

// Handle suite.
typedef Handle(HOSTCALL* NewPIHandleProc)(int32_t size);
typedef void(HOSTCALL* DisposePIHandleProc)(Handle h);
typedef int32_t(HOSTCALL* GetPIHandleSizeProc)(Handle h);
typedef OSErr(HOSTCALL* SetPIHandleSizeProc)(Handle h, int32_t newSize);
typedef Ptr(HOSTCALL* LockPIHandleProc)(Handle h, Boolean moveHigh);
typedef void(HOSTCALL* UnlockPIHandleProc)(Handle h);
typedef void(HOSTCALL* RecoverSpaceProc)(int32_t size);
typedef void(HOSTCALL* DisposeRegularHandlePIHandleProc)(Handle h);

struct HandleProcs {
    int16_t handleProcsVersion;
    int16_t numHandleProcs;
    NewPIHandleProc newProc;
    DisposePIHandleProc disposeProc;
    GetPIHandleSizeProc getSizeProc;
    SetPIHandleSizeProc setSizeProc;
    LockPIHandleProc lockProc;
    UnlockPIHandleProc unlockProc;
    RecoverSpaceProc recoverSpaceProc;
    DisposeRegularHandlePIHandleProc disposeRegularHandleProc;
};
// The suite version the module knows, and how many routines (new through
// recoverSpace) a suite of it must have for the module to use it.
constexpr int16_t kHandleProcsVersion = 1;
constexpr int kHandleProcsNeeded = 7;

// Pixel maps for displayPixels.
enum : int32_t { kSimplePSMask = 0 };

struct PSPixelMask {
    PSPixelMask* next;
    void* maskData;
    int32_t rowBytes;
    int32_t colBytes;
    int32_t maskDescription;
};

struct PSPixelMap {
    int32_t version;
    VRect bounds;
    int32_t imageMode;
    int32_t rowBytes;
    int32_t colBytes;
    int32_t planeBytes;
    void* baseAddr;
    void* mat;
    PSPixelMask* masks;
    int32_t maskPhaseRow;
    int32_t maskPhaseCol;
};

typedef OSErr(HOSTCALL* DisplayPixelsProc)(const PSPixelMap* source, const VRect* srcRect,
                                           int32_t dstRow, int32_t dstCol,
                                           void* platformContext);

// Scripting descriptors. Tokens are opaque to the module.
struct OpaqueReadDescriptor;
struct OpaqueWriteDescriptor;
typedef OpaqueReadDescriptor* PIReadDescriptor;
typedef OpaqueWriteDescriptor* PIWriteDescriptor;
typedef Handle PIDescriptorHandle;
typedef void* HostProcPtr;  // routines the module never calls

typedef PIReadDescriptor(HOSTCALL* OpenReadDescriptorProc)(PIDescriptorHandle descriptor,
                                                           FourCC* keyArray);
typedef OSErr(HOSTCALL* CloseReadDescriptorProc)(PIReadDescriptor token);
typedef Boolean(HOSTCALL* GetKeyProc)(PIReadDescriptor token, FourCC* key, FourCC* type,
                                      int32_t* flags);
typedef OSErr(HOSTCALL* GetIntegerProc)(PIReadDescriptor token, int32_t* value);
typedef OSErr(HOSTCALL* GetBooleanProc)(PIReadDescriptor token, Boolean* value);

struct ReadDescriptorProcs {
    int16_t readDescriptorProcsVersion;
    int16_t numReadDescriptorProcs;
    OpenReadDescriptorProc openReadDescriptorProc;
    CloseReadDescriptorProc closeReadDescriptorProc;
    GetKeyProc getKeyProc;
    GetIntegerProc getIntegerProc;
    HostProcPtr getFloatProc;
    HostProcPtr getUnitFloatProc;
    GetBooleanProc getBooleanProc;
    HostProcPtr getTextProc;
    HostProcPtr getAliasProc;
    HostProcPtr getEnumeratedProc;
    HostProcPtr getClassProc;
    HostProcPtr getSimpleReferenceProc;
    HostProcPtr getObjectProc;
    HostProcPtr getCountProc;
    HostProcPtr getStringProc;
    HostProcPtr getPinnedIntegerProc;
    HostProcPtr getPinnedFloatProc;
    HostProcPtr getPinnedUnitFloatProc;
};
constexpr int kReadDescriptorProcCount = 18;

typedef PIWriteDescriptor(HOSTCALL* OpenWriteDescriptorProc)(void);
typedef OSErr(HOSTCALL* CloseWriteDescriptorProc)(PIWriteDescriptor token,
                                                  PIDescriptorHandle* newDescriptor);
typedef OSErr(HOSTCALL* PutIntegerProc)(PIWriteDescriptor token, FourCC key, int32_t value);
typedef OSErr(HOSTCALL* PutBooleanProc)(PIWriteDescriptor token, FourCC key, Boolean value);

struct WriteDescriptorProcs {
    int16_t writeDescriptorProcsVersion;
    int16_t numWriteDescriptorProcs;
    OpenWriteDescriptorProc openWriteDescriptorProc;
    CloseWriteDescriptorProc closeWriteDescriptorProc;
    PutIntegerProc putIntegerProc;
    HostProcPtr putFloatProc;
    HostProcPtr putUnitFloatProc;
    PutBooleanProc putBooleanProc;
    HostProcPtr putTextProc;
    HostProcPtr putAliasProc;
    HostProcPtr putEnumeratedProc;
    HostProcPtr putClassProc;
    HostProcPtr putSimpleReferenceProc;
    HostProcPtr putObjectProc;
    HostProcPtr putCountProc;
    HostProcPtr putStringProc;
    HostProcPtr putScopedClassProc;
    HostProcPtr putScopedObjectProc;
};
constexpr int kWriteDescriptorProcCount = 16;

struct PIDescriptorParameters {
    int16_t descriptorParametersVersion;
    int16_t playInfo;
    int16_t recordInfo;
    PIDescriptorHandle descriptor;
    WriteDescriptorProcs* writeDescriptorProcs;
    ReadDescriptorProcs* readDescriptorProcs;
};

struct VPoint {
    int32_t v;
    int32_t h;
};

// The 32-bit sizes and rectangles of a host of big documents. The module sets
// PluginUsing32BitCoordinates before its first request and from then on reads and
// writes these in place of the record's 16-bit fields.
struct BigDocumentStruct {
    int32_t PluginUsing32BitCoordinates;
    VPoint imageSize32;
    VRect filterRect32;
    VRect inRect32;
    VRect outRect32;
    VRect maskRect32;
    VPoint floatCoord32;
    VPoint wholeSize32;
};

#pragma pack(push, 4)
struct FilterRecord {
    int32_t serialNumber;
    TestAbortProc abortProc;
    ProgressProc progressProc;
    Handle parameters;
    Point imageSize;
    int16_t planes;
    Rect filterRect;
    RGBColor16 background;
    RGBColor16 foreground;
    int32_t maxSpace;
    int32_t bufferSpace;
    Rect inRect;
    int16_t inLoPlane;
    int16_t inHiPlane;
    Rect outRect;
    int16_t outLoPlane;
    int16_t outHiPlane;
    void* inData;
    int32_t inRowBytes;
    void* outData;
    int32_t outRowBytes;
    Boolean isFloating;
    Boolean haveMask;
    Boolean autoMask;
    Rect maskRect;
    void* maskData;
    int32_t maskRowBytes;
    uint8_t backColor[4];
    uint8_t foreColor[4];
    FourCC hostSig;
    HostProcPtr hostProc;
    int16_t imageMode;
    Fixed imageHRes;
    Fixed imageVRes;
    Point floatCoord;
    Point wholeSize;
    PlugInMonitor monitor;
    PlatformData* platformData;
    void* bufferProcs;
    void* resourceProcs;
    HostProcPtr processEvent;
    DisplayPixelsProc displayPixels;
    HandleProcs* handleProcs;
    Boolean supportsDummyChannels;
    Boolean supportsAlternateLayouts;
    int16_t wantLayout;
    int16_t filterCase;
    int16_t dummyPlaneValue;
    void* premiereHook;
    AdvanceStateProc advanceState;
    Boolean supportsAbsolute;
    Boolean wantsAbsolute;
    HostProcPtr getPropertyObsolete;
    Boolean cannotUndo;
    Boolean supportsPadding;
    int16_t inputPadding;
    int16_t outputPadding;
    int16_t maskPadding;
    uint8_t samplingSupport;
    uint8_t reservedByte;
    Fixed inputRate;
    Fixed maskRate;
    void* colorServices;
    int16_t inLayerPlanes;
    int16_t inTransparencyMask;
    int16_t inLayerMasks;
    int16_t inInvertedLayerMasks;
    int16_t inNonLayerPlanes;
    int16_t outLayerPlanes;
    int16_t outTransparencyMask;
    int16_t outLayerMasks;
    int16_t outInvertedLayerMasks;
    int16_t outNonLayerPlanes;
    int16_t absLayerPlanes;
    int16_t absTransparencyMask;
    int16_t absLayerMasks;
    int16_t absInvertedLayerMasks;
    int16_t absNonLayerPlanes;
    int16_t inPreDummyPlanes;
    int16_t inPostDummyPlanes;
    int16_t outPreDummyPlanes;
    int16_t outPostDummyPlanes;
    int32_t inColumnBytes;
    int32_t inPlaneBytes;
    int32_t outColumnBytes;
    int32_t outPlaneBytes;
    void* imageServicesProcs;
    void* propertyProcs;
    int16_t inTileHeight;
    int16_t inTileWidth;
    Point inTileOrigin;
    int16_t absTileHeight;
    int16_t absTileWidth;
    Point absTileOrigin;
    int16_t outTileHeight;
    int16_t outTileWidth;
    Point outTileOrigin;
    int16_t maskTileHeight;
    int16_t maskTileWidth;
    Point maskTileOrigin;
    PIDescriptorParameters* descriptorParameters;
    void* errorString;
    void* channelPortProcs;
    void* documentInfo;
    void* sSPBasic;
    void* plugInRef;
    int32_t depth;
    // Hosts of the 6.0 interface and later fill what follows; older ones leave it zero
    // and may pass a record that ends within it (kOldFilterRecordSize).
    Handle iCCprofileData;
    int32_t iCCprofileSize;
    int32_t canUseICCProfiles;
    int32_t hasImageScrap;
    BigDocumentStruct* bigDocumentData;  // null: the host has only 16-bit coordinates
    void* input3DScene;
    void* output3DScene;
    Boolean createNewLayer;
    Handle iCCWorkingProfileData;
    int32_t iCCWorkingProfileSize;
    int64_t bufferSpace64;
    int64_t maxSpace64;
    Boolean allowOverrangeColors;
    uint8_t reserved[45];
};
#pragma pack(pop)

// The record's size in the hosts that predate the fields after depth (the 66 bytes
// after it then reserved). Everything the module reads in every host lies below it,
// bigDocumentData included.
constexpr size_t kOldFilterRecordSize = sizeof(void*) == 8 ? 552 : 452;

// The entry point every host calls.
typedef void(HOSTCALL* PluginMainProc)(int16_t selector, void* record, intptr_t* data,
                                       int16_t* result);

#include "host_interface_layout.h"

#endif
