// The Windows registry write behind the GPU preference; the other systems build the stub.
#ifdef _WIN32
#include <windows.h>

#include "engine/launch/gpu_preference.h"

namespace quelt {

// Stores the preference as a value named after the program's path, so a second write for the same
// path replaces the first.
void write_gpu_preference(const std::string& absolute_path) {
    auto widen = [](const std::string& text) {
        // A length of -1 makes the count include the terminating zero.
        int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
        std::wstring out(static_cast<size_t>(size > 0 ? size : 1), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), size);
        return out;
    };
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\DirectX\\UserGpuPreferences", 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    const std::wstring data = L"GpuPreference=2;";
    std::wstring name = widen(absolute_path);
    // The size is in bytes and includes the terminator, as REG_SZ data requires: 16 characters
    // plus 1, times 2, is 34.
    RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                   static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

}  // namespace quelt
#endif
