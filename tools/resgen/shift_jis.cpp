// The conversion goes through the C library's iconv with the Windows variant of the
// code page, the one the resource compiler and the host use.
#include "shift_jis.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

bool Utf8ToShiftJis(const std::string& utf8, std::string* shiftJis) {
    iconv_t converter = iconv_open("CP932", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    std::vector<char> in(utf8.begin(), utf8.end());
    std::vector<char> out(utf8.size() * 2 + 4);
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t converted = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(converter);
    if (converted == static_cast<size_t>(-1) || inLeft != 0) return false;
    shiftJis->assign(out.data(), out.size() - outLeft);
    return true;
}
