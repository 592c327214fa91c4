#include "picture_halftone.h"

#include "document_modes.h"
#include "engine/band_plan.h"
#include "engine/tone_pass.h"
#include "image_buffers.h"
#include "params/script_params.h"
#include "render/plane_roles.h"
#include "render/tone_field.h"

namespace {

DescriptorEntry Entry(uint32_t key, uint32_t type, int32_t value) {
    DescriptorEntry entry;
    entry.key = key;
    entry.type = type;
    entry.value = value;
    return entry;
}

// The layout fields of filterhost's record for the picture: colour planes first, an
// alpha plane behind them counted in planes and named as the transparency.
FilterRecord RecordLayoutOf(const HostImage& picture, int presentation) {
    FilterRecord record = FilterRecord();
    const int16_t colour = int16_t(picture.colourPlanes);
    record.imageMode = int16_t(DocumentModeOf(picture, presentation));
    record.planes = int16_t(picture.TotalPlanes());
    record.inLayerPlanes = picture.hasAlpha ? colour : 0;
    record.inTransparencyMask = picture.hasAlpha ? 1 : 0;
    record.inNonLayerPlanes = picture.hasAlpha ? 0 : colour;
    return record;
}

PixelRect FilterRectOf(const HostImage& picture, const HalftoneRequest& request) {
    if (!request.haveRect) return PixelRect{0, 0, picture.height, picture.width};
    return PixelRect{request.rect[0], request.rect[1], request.rect[2], request.rect[3]};
}

PixelView ViewOf(HostImage* picture, const PixelRect& rect, int presentation) {
    PixelView view;
    view.input = picture->pixels.data();
    view.inputRowBytes = picture->RowBytes();
    view.inputColumnBytes = picture->PixelBytes();
    // In place: the pass has every level before it writes a sample, and it carries
    // the other planes sample by sample onto themselves.
    view.output = picture->pixels.data();
    view.outputRowBytes = view.inputRowBytes;
    view.outputColumnBytes = view.inputColumnBytes;
    view.rect = rect;
    view.planes = picture->TotalPlanes();
    view.thresholdedPlanes = ThresholdedPlanesOfPicture(*picture, presentation);
    view.bytesPerSample = picture->bytesPerSample;
    return view;
}

bool CheckPoint(void* context, int32_t, int32_t) {
    const HalftoneRequest* request = static_cast<const HalftoneRequest*>(context);
    return !request->stop || !request->stop();
}

// The host's blend of the filtered rectangle with the input by the mask.
void BlendByMaskInside(const HostImage& source, const HostImage& mask, const PixelRect& rect,
                       HostImage* picture) {
    const int planes = picture->TotalPlanes();
    for (int row = rect.top; row < rect.bottom; ++row)
        for (int column = rect.left; column < rect.right; ++column) {
            const uint32_t m = GetSample(mask, row, column, 0);
            for (int p = 0; p < planes; ++p)
                SetSample(picture, row, column, p,
                          BlendByMask(GetSample(source, row, column, p),
                                      GetSample(*picture, row, column, p), m));
        }
}

}  // namespace

ToneParams ParamsOfDescriptor(const std::vector<DescriptorEntry>& descriptor) {
    ToneParams params;
    SetDefaultParams(&params);
    for (const DescriptorEntry& entry : descriptor) {
        if (int16_t* field = IntegerFieldOf(&params, entry.key)) {
            if (entry.type == typeInteger) *field = Low16Signed(entry.value);
        } else if (entry.key == keyAntialias && entry.type == typeBoolean) {
            params.antialias = entry.value ? 1 : 0;
        }
    }
    return params;
}

std::vector<DescriptorEntry> RecordedDescriptor(const ToneParams& params) {
    return {Entry(keyCoarseness, typeInteger, params.coarseness),
            Entry(keyScale, typeInteger, params.scale),
            Entry(keyXOffset, typeInteger, params.xOffset),
            Entry(keyYOffset, typeInteger, params.yOffset),
            Entry(keyAntialias, typeBoolean, (params.antialias & 0xFF) ? 1 : 0)};
}

int32_t ThresholdedPlanesOfPicture(const HostImage& picture, int presentation) {
    const FilterRecord record = RecordLayoutOf(picture, presentation);
    return ThresholdedPlanesOf(&record);
}

int32_t LargestPictureSide() { return kMaxPassSide; }

std::string PictureRefusal(const HostImage& picture, const std::string& path) {
    if (picture.width <= LargestPictureSide() && picture.height <= LargestPictureSide())
        return std::string();
    return path + ": kestrane takes pictures of at most " +
           std::to_string(LargestPictureSide()) + " pixels a side, as the plug-in does; " +
           "this one is " + std::to_string(picture.width) + "x" + std::to_string(picture.height);
}

HalftoneResult HalftonePicture(HostImage* picture, const HalftoneRequest& request) {
    const PixelRect rect = FilterRectOf(*picture, request);
    const bool blend = request.mask && request.mask->width > 0;
    HostImage source;
    if (blend) source = *picture;  // the blend needs the input as it was
    const PixelView view = ViewOf(picture, rect, request.presentation);
    const ToneField field = ToneFieldOf(request.params, 1.0);
    const ToneCheckPoint checkPoint = {CheckPoint, const_cast<HalftoneRequest*>(&request)};
    switch (RunTonePass(view, field, checkPoint, DefaultTonePassOptions())) {
    case kTonePassCancelled:
        return halftoneStopped;
    case kTonePassOutOfMemory:
        return halftoneOutOfMemory;
    default:
        break;
    }
    if (blend) BlendByMaskInside(source, *request.mask, rect, picture);
    return halftoneDone;
}
