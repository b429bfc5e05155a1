/*
 * Implements the in-memory services of the headless host and installs them. The constructor keeps
 * a copy of the process-wide services, then points their slots at the host's members or at the
 * host itself. The destructor stops the music and restores that copy. MemoryPreferenceStore keeps
 * registry-like values in a map. RecordingMixer logs every call made on the mute switch. The
 * module, shell and locale methods look up or record what the caller set.
 */
#include "hosts/headless/headless_host.h"

#include "core/news/proxy.h"

#include <algorithm>
#include <cctype>

namespace showsaver::headless {

MemoryPreferenceStore::Key MemoryPreferenceStore::MakeKey(platform::Hive hive, std::string_view key,
                                                          std::string_view name) {
    // Key and name are lowered byte by byte, so "Software\X" and "SOFTWARE\x" reach the same
    // value, while the hive is compared as it is. Each byte goes through unsigned char because
    // tolower on a negative char is undefined.
    auto lower = [](std::string_view text) {
        std::string out(text);
        std::transform(out.begin(), out.end(), out.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return out;
    };
    return {hive, lower(key), lower(name)};
}

std::optional<std::string> MemoryPreferenceStore::ReadString(platform::Hive hive,
                                                             std::string_view key,
                                                             std::string_view name) {
    const auto it = m_values.find(MakeKey(hive, key, name));
    // A value stored as the other type reads as absent: a name written by WriteDword gives nothing
    // to ReadString.
    if (it == m_values.end() || it->second.isDword) {
        return std::nullopt;
    }
    return it->second.text;
}

std::optional<std::uint32_t>
MemoryPreferenceStore::ReadDword(platform::Hive hive, std::string_view key, std::string_view name) {
    const auto it = m_values.find(MakeKey(hive, key, name));
    if (it == m_values.end() || !it->second.isDword) {
        return std::nullopt;
    }
    return it->second.number;
}

bool MemoryPreferenceStore::WriteString(platform::Hive hive, std::string_view key,
                                        std::string_view name, std::string_view value) {
    // A write replaces whatever the key held, of either type, and always succeeds.
    m_values[MakeKey(hive, key, name)] = Value{false, std::string(value), 0};
    return true;
}

bool MemoryPreferenceStore::WriteDword(platform::Hive hive, std::string_view key,
                                       std::string_view name, std::uint32_t value) {
    m_values[MakeKey(hive, key, name)] = Value{true, {}, value};
    return true;
}

bool RecordingMixer::Open() {
    calls.emplace_back("Open");
    // With present false, Open fails and the mixer stays closed, but the call is still logged.
    isOpen = present;
    return present;
}

std::optional<bool> RecordingMixer::ReadMute() {
    calls.emplace_back("Read");
    // Answers from muted whether or not Open succeeded.
    return muted;
}

bool RecordingMixer::WriteMute(bool mute) {
    calls.emplace_back(mute ? "Write 1" : "Write 0");
    muted = mute;
    return true;
}

void RecordingMixer::Close() {
    calls.emplace_back("Close");
    isOpen = false;
}

HeadlessHost::HeadlessHost() : m_previous(platform::Host()) {
    // The converter asks the code page on the show's thread only, while the host lives; the
    // download takes a copy of the answer.
    textConverter = std::make_shared<posix::IconvTextConverter>(
        [this] { return "windows-" + std::to_string(static_cast<int>(codePage)); });
    platform::Services& services = platform::Host();
    services.files = &files;
    services.module = this;
    services.preferences = &preferences;
    services.shell = this;
    services.locale = this;
    services.folders = this;
    services.clock = this;
    services.display = this;
    services.sharedFiles = sharedFiles;
    services.sockets = sockets;
    services.internet = internet;
    services.textConverter = textConverter;
    services.monitors = this;
    services.mixer = &mixer;
    services.sound = this;
    services.text = &textRenderer;
    services.memory = &memory;
    // The process's start-up, as every host does it for every mode.
    UseSystemProxyAsFallback();
}

HeadlessHost::~HeadlessHost() {
    // Music stops before the services are restored, while the core can still reach this host's
    // sound and mixer.
    ForgetMusic();
    platform::Host() = m_previous;
}

std::optional<Bytes> HeadlessHost::FindResource(std::string_view type,
                                                std::string_view name) const {
    // The lookup is exact and case-sensitive, unlike the preference keys.
    const auto it = resources.find({std::string(type), std::string(name)});
    if (it == resources.end()) {
        return std::nullopt;
    }
    return it->second;
}

void HeadlessHost::MessageBox(std::string_view text, platform::MessageIcon icon) {
    messages.push_back({std::string(text), icon});
}

bool HeadlessHost::OpenAddress(std::string_view address) {
    openedAddresses.emplace_back(address);
    // Every address is logged, whether or not the opener is set to start.
    return openerStarts;
}

std::string HeadlessHost::WideToAnsi(std::u16string_view text) const {
    // Qualified with the namespace so that it calls the free function rather than this member,
    // using the code page the caller set.
    return showsaver::WideToAnsi(text, codePage);
}

} // namespace showsaver::headless
