#pragma once

#include "core/base/code_page.h"
#include "hosts/linux/alsa_mixer.h"
#include "hosts/linux/ini_preference_store.h"
#include "hosts/linux/libsecret_store.h"
#include "hosts/linux/sdl_sound.h"
#include "hosts/linux/x11_graphics.h"
#include "hosts/pango/pango_text_renderer.h"
#include "hosts/posix/curl_internet.h"
#include "hosts/posix/iconv_text_converter.h"
#include "hosts/posix/posix_file_system.h"
#include "hosts/posix/posix_folders.h"
#include "hosts/posix/posix_memory.h"
#include "hosts/posix/posix_sockets.h"
#include "platform/services.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace showsaver::linux_host {

// The user's language id from the POSIX locale variables (LC_ALL, LC_MESSAGES, LANG): the eight
// languages the shows are written in, English for every other one.
[[nodiscard]] std::uint16_t LanguageIdFromLocale(std::string_view locale);

// The file of certificate authorities the user trusts instead of the system's, named the way
// curl and OpenSSL programs take it ($CURL_CA_BUNDLE, else $SSL_CERT_FILE); empty for the
// system's own.
[[nodiscard]] std::string TrustedCertificatesFromEnvironment();

// The Linux player's services: real files, folders, sockets and clock, the preferences file,
// text through Pango, the desktop's monitors and messages. Constructing one installs it as the
// process's services; destroying it puts back what was there before.
class LinuxHost final : public platform::IModule,
                        public platform::IShell,
                        public platform::ILocale,
                        public platform::IClock,
                        public platform::IDisplay,
                        public platform::IMonitors {
public:
    LinuxHost(std::string modulePath, std::uint64_t packageOffset);
    ~LinuxHost() override;
    LinuxHost(const LinuxHost&) = delete;
    LinuxHost& operator=(const LinuxHost&) = delete;

    // A fixed reading of the clock for the show's generator (the tests' seed).
    std::optional<std::uint64_t> fixedSeconds;
    // Shows a message to the user when set (a dialog); the message always goes to stderr too.
    std::function<void(std::string_view, platform::MessageIcon)> showMessage;
    // The number of messages shown so far.
    int messagesShown = 0;
    // The one monitor the show sees when it plays in a window rather than on the desktop: the
    // window's client area, so that the show is made for the window's size.
    std::optional<Rect> windowAsMonitor;

    // IModule
    [[nodiscard]] std::string ModuleFilePath() const override { return m_modulePath; }
    [[nodiscard]] std::uint64_t PackageOffset() const override { return m_packageOffset; }
    [[nodiscard]] std::optional<Bytes> FindResource(std::string_view type,
                                                    std::string_view name) const override;
    // IShell
    void MessageBox(std::string_view text, platform::MessageIcon icon) override;
    [[nodiscard]] bool OpenAddress(std::string_view address) override;
    // ILocale
    [[nodiscard]] std::uint16_t UserDefaultLanguageId() const override { return m_languageId; }
    [[nodiscard]] std::string WideToAnsi(std::u16string_view text) const override;
    [[nodiscard]] bool IsLeadByte(std::uint8_t) const override { return false; }
    // IClock
    [[nodiscard]] std::uint64_t NowSeconds() const override;
    void Sleep(std::uint32_t milliseconds) override;
    // IDisplay: the show always draws 32-bit pixels; the window's surface converts them.
    [[nodiscard]] int ScreenBitsPerPixel() const override { return 32; }
    // IMonitors: RandR's monitors where the X server has them, else SDL's displays.
    [[nodiscard]] std::vector<Rect> EnumerateMonitors() override;
    [[nodiscard]] Rect DesktopRect() override;

    IniPreferenceStore preferences{IniPreferenceStore::DefaultPath()};
    // The desktop's secret store, which alone keeps the proxy password; the store the core uses
    // sends that one value there and every other one to the file.
    LibsecretStore secrets;
    SecretKeepingPreferenceStore keptPreferences{preferences, secrets};
    posix::PosixFileSystem files;
    posix::PosixFolders folders;
    // What the feed download takes onto its thread, shared so that a download still running at
    // exit keeps them: files, sockets, libcurl as the Internet library, iconv for the feeds'
    // character sets (the ANSI code page being the language's).
    std::shared_ptr<posix::PosixFileSystem> sharedFiles =
        std::make_shared<posix::PosixFileSystem>();
    std::shared_ptr<posix::PosixSockets> sockets = std::make_shared<posix::PosixSockets>();
    std::shared_ptr<posix::CurlInternet> internet =
        std::make_shared<posix::CurlInternet>(TrustedCertificatesFromEnvironment());
    std::shared_ptr<posix::IconvTextConverter> textConverter;
    // Text in the shared fonts (UTF-8), drawn by Pango.
    pango::PangoTextRenderer textRenderer;
    // Silent until OpenSound found a device.
    SdlSound sound;
    AlsaMixer mixer;
    X11Graphics graphics;
    posix::PosixMemory memory;

private:
    platform::Services m_previous;
    std::string m_modulePath;
    std::uint64_t m_packageOffset;
    std::uint16_t m_languageId = 0x0409;
    CodePage m_codePage = CodePage::Western;
};

} // namespace showsaver::linux_host
