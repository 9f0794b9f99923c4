/*
 * Serves settings values from an ini file through the Win32 profile call; a source holds only the
 * path, so each Read asks the platform again and no handle stays open.
 */
#include <windows.h>

#include "host/folders.h"
#include "host/settings.h"

namespace {

class PrivateProfileSource : public ProfileSource {
public:
    explicit PrivateProfileSource(WString path) : path_(std::move(path)) {}

    WString Read(const char16* section, const char16* key) override {
        if (path_.IsEmpty()) return WString();
        // The call always zero-terminates within the buffer and cuts longer values.
        wchar_t buffer[1000];
        // The L"" default makes an absent key read like an empty one. The casts hold because
        // wchar_t is 16 bits on Windows.
        DWORD n = GetPrivateProfileStringW(reinterpret_cast<const wchar_t*>(section),
                                           reinterpret_cast<const wchar_t*>(key), L"", buffer,
                                           static_cast<DWORD>(sizeof buffer / sizeof buffer[0]),
                                           reinterpret_cast<const wchar_t*>(path_.c_str()));
        // A cut value returns 999, the terminator not counted, so 1500 characters arrive as the
        // first 999; a count of 1000 or more would overrun the buffer below.
        if (n >= sizeof buffer / sizeof buffer[0]) n = 0;
        return WString(reinterpret_cast<const char16*>(buffer), n);
    }

private:
    WString path_;
};

}  // namespace

std::unique_ptr<ProfileSource> OpenProfileFile(const WString& path) {
    return std::make_unique<PrivateProfileSource>(path);
}

std::unique_ptr<ProfileSource> OpenDataFolderSettings() { return OpenProfileFile(SettingsFile()); }
