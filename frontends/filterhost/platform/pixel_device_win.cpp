#include "pixel_device.h"

#include <windows.h>

#include "window_library_win.h"

namespace {
volatile LONG gPreviewsDrawn = 0;
}

bool DrawOnDevice(void* device, int32_t row, int32_t column, const std::vector<uint32_t>& pixels,
                  int width, int height) {
    const WindowFunctions* ui = WindowLibrary();
    if (!ui) return false;
    BITMAPINFO info;
    ZeroMemory(&info, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const int lines = ui->setDIBitsToDevice(static_cast<HDC>(device), column, row, DWORD(width),
                                            DWORD(height), 0, 0, 0, UINT(height), pixels.data(),
                                            &info, DIB_RGB_COLORS);
    return lines > 0;
}

void NotePreviewDrawn() { InterlockedIncrement(&gPreviewsDrawn); }

long PreviewsDrawn() { return InterlockedCompareExchange(&gPreviewsDrawn, 0, 0); }
