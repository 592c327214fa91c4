// Facts of the built module file that a host and an installer rely on: a DLL of the
// build's width (PE32 i686 "Kestrane.8bf" or PE32+ x64 "Kestrane64.8bf") whose entry
// point is DLLMain, exporting exactly PluginMain and DLLMain under its file name, and
// importing only system DLLs: KERNEL32, USER32, GDI32, COMCTL32 and msvcrt. The common
// controls are imported, not loaded when the dialog opens: their start-up then could
// deadlock with the host's other threads.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "module_width.h"

namespace {

std::vector<uint8_t> ReadModuleFile() {
    const char* path = getenv("KESTRANE_MODULE");
    std::vector<uint8_t> bytes;
    FILE* file = fopen(path ? path : ModuleFileName(), "rb");
    if (!file) return bytes;
    uint8_t chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    fclose(file);
    return bytes;
}

// The file read as a mapped image would be: RVAs resolved through the sections. The
// optional header is read in the layout its magic announces (PE32 or PE32+).
struct PeFile {
    std::vector<uint8_t> bytes;
    const IMAGE_NT_HEADERS32* nt = nullptr;    // signature and file header: both layouts
    const IMAGE_NT_HEADERS64* nt64 = nullptr;  // set for a PE32+ file
    const IMAGE_SECTION_HEADER* sections = nullptr;

    uint16_t Magic() const { return nt->OptionalHeader.Magic; }
    uint32_t EntryPoint() const {
        return nt64 ? nt64->OptionalHeader.AddressOfEntryPoint
                    : nt->OptionalHeader.AddressOfEntryPoint;
    }

    const uint8_t* AtRva(uint32_t rva) const {
        for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
            const IMAGE_SECTION_HEADER& s = sections[i];
            uint32_t size = std::max(s.Misc.VirtualSize, s.SizeOfRawData);
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + size) {
                uint32_t offset = s.PointerToRawData + (rva - s.VirtualAddress);
                return offset < bytes.size() ? bytes.data() + offset : nullptr;
            }
        }
        return nullptr;
    }
    const char* StringAt(uint32_t rva) const {
        return reinterpret_cast<const char*>(AtRva(rva));
    }
    const IMAGE_DATA_DIRECTORY& Directory(int index) const {
        return nt64 ? nt64->OptionalHeader.DataDirectory[index]
                    : nt->OptionalHeader.DataDirectory[index];
    }
};

class ModuleFile : public ::testing::Test {
protected:
    void SetUp() override {
        pe.bytes = ReadModuleFile();
        ASSERT_GT(pe.bytes.size(), 1024u) << ModuleFileName() << " not found";
        auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(pe.bytes.data());
        ASSERT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
        pe.nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(pe.bytes.data() + dos->e_lfanew);
        ASSERT_EQ(pe.nt->Signature, IMAGE_NT_SIGNATURE);
        if (pe.Magic() == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
            pe.nt64 = reinterpret_cast<const IMAGE_NT_HEADERS64*>(pe.nt);
        }
        // The section table follows the optional header, whatever its layout.
        pe.sections = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
            reinterpret_cast<const uint8_t*>(&pe.nt->OptionalHeader) +
            pe.nt->FileHeader.SizeOfOptionalHeader);
    }
    PeFile pe;
};

TEST_F(ModuleFile, IsADllOfTheBuildsWidth) {
    if (kBuiltFor64Bit) {
        EXPECT_EQ(pe.nt->FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
        EXPECT_EQ(pe.Magic(), IMAGE_NT_OPTIONAL_HDR64_MAGIC);
    } else {
        EXPECT_EQ(pe.nt->FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
        EXPECT_EQ(pe.Magic(), IMAGE_NT_OPTIONAL_HDR32_MAGIC);
    }
    EXPECT_TRUE(pe.nt->FileHeader.Characteristics & IMAGE_FILE_DLL);
}

TEST_F(ModuleFile, ExportsExactlyTheTwoEntryPointsUnderTheModuleName) {
    const IMAGE_DATA_DIRECTORY& dir = pe.Directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
    ASSERT_NE(dir.VirtualAddress, 0u);
    auto exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(pe.AtRva(dir.VirtualAddress));
    ASSERT_NE(exports, nullptr);
    EXPECT_STREQ(pe.StringAt(exports->Name), ModuleFileName());
    auto names = reinterpret_cast<const uint32_t*>(pe.AtRva(exports->AddressOfNames));
    std::set<std::string> exported;
    for (uint32_t i = 0; i < exports->NumberOfNames; ++i) exported.insert(pe.StringAt(names[i]));
    EXPECT_EQ(exported, (std::set<std::string>{"DLLMain", "PluginMain"}));
    EXPECT_EQ(exports->NumberOfFunctions, 2u);
}

TEST_F(ModuleFile, EntryPointIsTheExportedDllMain) {
    const IMAGE_DATA_DIRECTORY& dir = pe.Directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
    auto exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(pe.AtRva(dir.VirtualAddress));
    ASSERT_NE(exports, nullptr);
    auto names = reinterpret_cast<const uint32_t*>(pe.AtRva(exports->AddressOfNames));
    auto ordinals = reinterpret_cast<const uint16_t*>(pe.AtRva(exports->AddressOfNameOrdinals));
    auto functions = reinterpret_cast<const uint32_t*>(pe.AtRva(exports->AddressOfFunctions));
    uint32_t dllMainRva = 0;
    for (uint32_t i = 0; i < exports->NumberOfNames; ++i) {
        if (std::string(pe.StringAt(names[i])) == "DLLMain") dllMainRva = functions[ordinals[i]];
    }
    ASSERT_NE(dllMainRva, 0u);
    EXPECT_EQ(pe.EntryPoint(), dllMainRva);
}

TEST_F(ModuleFile, ImportsExactlyTheSystemDllsItNeeds) {
    const std::set<std::string> expected = {"kernel32.dll", "user32.dll", "gdi32.dll",
                                            "comctl32.dll", "msvcrt.dll"};
    const IMAGE_DATA_DIRECTORY& dir = pe.Directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
    ASSERT_NE(dir.VirtualAddress, 0u);
    auto import = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(pe.AtRva(dir.VirtualAddress));
    ASSERT_NE(import, nullptr);
    std::set<std::string> imported;
    for (; import->Name != 0; ++import) {
        std::string name = pe.StringAt(import->Name);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char ch) { return char(std::tolower(ch)); });
        imported.insert(name);
    }
    EXPECT_EQ(imported, expected);
    EXPECT_EQ(pe.Directory(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT).VirtualAddress, 0u);
}

TEST_F(ModuleFile, LoadsAndResolvesBothEntryPoints) {
    const char* path = getenv("KESTRANE_MODULE");
    HMODULE module = LoadLibraryA(path ? path : ModuleFileName());
    ASSERT_NE(module, nullptr);
    EXPECT_NE(GetProcAddress(module, "PluginMain"), nullptr);
    EXPECT_NE(GetProcAddress(module, "DLLMain"), nullptr);
    EXPECT_EQ(GetProcAddress(module, "_PluginMain"), nullptr);
    FreeLibrary(module);
}

}  // namespace
