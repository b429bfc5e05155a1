#pragma once

#include "hosts/win32/test_trace.h"
#include "platform/services.h"

#include <memory>
#include <optional>
#include <string>

namespace showsaver::win32 {

// Files through CreateFile, opened so that other processes may go on reading and writing them.
class Win32FileSystem final : public platform::IFileSystem {
public:
    [[nodiscard]] char Separator() const override { return '\\'; }
    [[nodiscard]] platform::PathKind Kind(const std::string& path) override;
    [[nodiscard]] std::unique_ptr<platform::IReadableFile>
    OpenRead(const std::string& path) override;
    [[nodiscard]] bool WriteNewFile(const std::string& path, ByteView bytes) override;
    [[nodiscard]] std::unique_ptr<platform::IWritableFile>
    CreateNewFile(const std::string& path) override;
    [[nodiscard]] bool DeleteFile(const std::string& path) override;
    [[nodiscard]] bool CreateFolder(const std::string& path) override;
    [[nodiscard]] std::vector<platform::FolderEntry> ListFolder(const std::string& folder) override;
};

// The running executable: its path, the package offset from its package slot, and its
// resources.
class Win32Module final : public platform::IModule {
public:
    [[nodiscard]] std::string ModuleFilePath() const override;
    [[nodiscard]] std::uint64_t PackageOffset() const override;
    [[nodiscard]] std::optional<Bytes> FindResource(std::string_view type,
                                                    std::string_view name) const override;
};

// The preferences in the registry, read and written with the ANSI functions.
class RegistryPreferenceStore final : public platform::IPreferenceStore {
public:
    [[nodiscard]] std::optional<std::string> ReadString(platform::Hive hive, std::string_view key,
                                                        std::string_view name) override;
    [[nodiscard]] std::optional<std::uint32_t> ReadDword(platform::Hive hive, std::string_view key,
                                                         std::string_view name) override;
    [[nodiscard]] bool WriteString(platform::Hive hive, std::string_view key, std::string_view name,
                                   std::string_view value) override;
    [[nodiscard]] bool WriteDword(platform::Hive hive, std::string_view key, std::string_view name,
                                  std::uint32_t value) override;
};

// The smaller services of the desktop: message boxes, language and code page, special folders,
// time, the screen's depth and its monitors.
class Win32System final : public platform::IShell,
                          public platform::ILocale,
                          public platform::IFolders,
                          public platform::IClock,
                          public platform::IDisplay,
                          public platform::IMonitors {
public:
    // IShell
    void MessageBox(std::string_view text, platform::MessageIcon icon) override;
    [[nodiscard]] bool OpenAddress(std::string_view address) override;
    // ILocale
    [[nodiscard]] std::uint16_t UserDefaultLanguageId() const override;
    [[nodiscard]] std::string WideToAnsi(std::u16string_view text) const override;
    [[nodiscard]] bool IsLeadByte(std::uint8_t byte) const override;
    // IFolders
    [[nodiscard]] std::vector<platform::ScratchCandidate> ScratchCandidates() override;
    [[nodiscard]] std::string FallbackScratchFolder() override { return "C:\\Temp\\"; }
    // IClock
    [[nodiscard]] std::uint64_t NowSeconds() const override;
    void Sleep(std::uint32_t milliseconds) override;
    // IDisplay
    [[nodiscard]] int ScreenBitsPerPixel() const override;
    // IMonitors
    [[nodiscard]] std::vector<Rect> EnumerateMonitors() override;
    [[nodiscard]] Rect DesktopRect() override;

    // For the end-to-end tests only: the clock reads this many seconds, which fixes the show's
    // random seed.
    std::optional<std::uint64_t> fixedNowSeconds;
};

// The master output's mute switch through the multimedia mixer (the first mixer's speakers line).
class Win32MasterMixer final : public platform::IMasterMixer {
public:
    ~Win32MasterMixer() override { Close(); }
    [[nodiscard]] bool Open() override;
    [[nodiscard]] std::optional<bool> ReadMute() override;
    [[nodiscard]] bool WriteMute(bool muted) override;
    void Close() override;

private:
    void* m_mixer = nullptr;
    std::uint32_t m_controlId = 0;
};

// The URL download service (URLMon), the Internet client library (WinInet), both loaded when
// first needed, and the dial-up switch in the registry.
class Win32Internet final : public platform::IInternet {
public:
    [[nodiscard]] std::optional<std::string>
    DownloadToCacheFile(const std::string& address) override;
    [[nodiscard]] std::unique_ptr<platform::IUrlReader>
    OpenUrl(const std::string& address, std::string_view userAgent,
            const platform::InternetProxy& proxy) override;
    [[nodiscard]] std::int32_t GetAutodial() override;
    void SetAutodial(std::int32_t enabled) override;
};

// Character sets to UTF-8 through the system's code pages (MultiByteToWideChar); UTF-16 and
// UTF-32 are read directly.
class Win32TextConverter final : public platform::ITextConverter {
public:
    [[nodiscard]] std::optional<std::string> ToUtf8(std::string_view charset,
                                                    std::string_view bytes) override;
    [[nodiscard]] std::string AnsiCharset() override;
};

// TCP streams through WinSock 1.1, started for each connection and cleaned up with it.
class Win32Sockets final : public platform::ISockets {
public:
    [[nodiscard]] std::optional<std::uint16_t> ServicePort(std::string_view service,
                                                           std::string_view protocol) override;
    [[nodiscard]] std::unique_ptr<platform::ISocketConnection> Connect(const std::string& host,
                                                                       std::uint16_t port) override;
};

// Fills the process's services with the Windows implementations (process-wide single
// instances, never destroyed, so a download thread still running at exit finds them). A fixed clock
// reading is for the end-to-end tests (SHOWSAVER_TEST_SEED).
void InstallWin32Services(std::optional<std::uint64_t> fixedNowSeconds);

} // namespace showsaver::win32
