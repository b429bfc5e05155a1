/*
 * Backs the RSS settings dialog. FromPreferences copies the preferences and the show's feed list
 * into the dialog's editable members; the host then edits them and asks IsControlEnabled for each
 * control. Ok checks the port before it writes anything back. The feed list is converted between
 * its stored ';'-separated form and its shown one-address-per-line form. RssSettingsOk runs Ok on
 * the process-wide preferences and reports a refused port through the host shell.
 */
#include "core/ui/rss_settings_dialog.h"

#include "platform/services.h"

#include <charconv>
#include <limits>

namespace showsaver {

namespace {

constexpr std::string_view kStoredSeparator = ";";
constexpr std::string_view kShownSeparator = "\r\n";

// Replaces each occurrence of from, scanning left to right without overlap. Example: "a;b;c" with
// ";" turned into "\r\n" gives three lines.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::string_view::npos;
         at = text.find(from, start)) {
        out.append(text.substr(start, at - start));
        out.append(to);
        start = at + from.size();
    }
    out.append(text.substr(start));
    return out;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string Limited(std::string_view text, std::size_t limit) {
    return std::string(text.substr(0, limit));
}

} // namespace

std::string FeedListForDisplay(std::string_view stored) {
    return ReplaceAll(stored, kStoredSeparator, kShownSeparator);
}

std::string FeedListForStorage(std::string_view shown) {
    return ReplaceAll(shown, kShownSeparator, kStoredSeparator);
}

std::optional<int> ParsePortText(std::string_view text) {
    // Only spaces and tabs are trimmed. Any other whitespace, such as a newline, stays in the text
    // and makes the parse fail.
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    // from_chars takes a minus sign but no plus sign.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Without this check, "+-5" would reach from_chars as "-5" and be accepted.
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // A number too large for the port's int is refused like any other non-integer instead of
    // being stored cut down to something the user never typed.
    if (text.empty() || error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return value;
}

RssSettingsDialog RssSettingsDialog::FromPreferences(const Preferences& preferences,
                                                     const PackageHeader& header) {
    RssSettingsDialog dialog;
    dialog.useRss = preferences.useRss;
    dialog.useProxy = preferences.useProxy;
    dialog.useProxyAuthentication = preferences.useProxyAuthentication;
    dialog.proxyAddress = preferences.proxyAddress;
    dialog.proxyPortText = std::to_string(preferences.proxyPort);
    dialog.proxyLogin = preferences.proxyLogin;
    dialog.proxyPassword = preferences.proxyPassword;
    dialog.m_defaultFeeds = header.rssDefaultFeeds.value_or(std::string());
    // A stored list equal to kNotStoredMarker means the user has never saved a list, so the show's
    // own list is shown instead.
    dialog.m_userListShown = preferences.storedFeeds != kNotStoredMarker;
    dialog.feedList = FeedListForDisplay(dialog.m_userListShown ? preferences.storedFeeds
                                                                : dialog.m_defaultFeeds);
    // Only the exact value 1 makes the list editable.
    dialog.m_feedsEditable = header.rssFeedsEditable == 1;
    return dialog;
}

bool RssSettingsDialog::IsControlEnabled(int id) const {
    switch (id) {
    case kIdProxyAddressLabel:
    case kIdProxyPortLabel:
    case kIdProxyAddress:
    case kIdProxyPort:
    case kIdProxyAuthentication:
        return useProxy;
    case kIdLoginLabel:
    case kIdPasswordLabel:
    case kIdPassword:
    case kIdLogin:
        return useProxy && useProxyAuthentication;
    case kIdFeedListLabel:
    case kIdFeedList:
        return m_feedsEditable;
    default:
        return true;
    }
}

RssSettingsOkResult RssSettingsDialog::Ok(Preferences& preferences) const {
    // The port is checked before anything is written, so a refused port leaves every preference
    // unchanged.
    const std::optional<int> port = ParsePortText(proxyPortText);
    if (!port) {
        return RssSettingsOkResult::PortNotInteger;
    }
    preferences.useProxy = useProxy;
    preferences.useProxyAuthentication = useProxyAuthentication;
    // Each text is cut to at most its limit in bytes; shorter texts pass unchanged.
    preferences.proxyAddress = Limited(proxyAddress, kMaxProxyAddressLength);
    preferences.proxyPort = *port;
    preferences.proxyLogin = Limited(proxyLogin, kMaxProxyCredentialLength);
    preferences.proxyPassword = Limited(proxyPassword, kMaxProxyCredentialLength);
    preferences.useRss = useRss;
    std::string list = FeedListForStorage(feedList);
    // storedFeeds and userFeeds both receive the same converted list. When neither condition
    // holds, both keep their earlier values.
    if (m_userListShown || list != m_defaultFeeds) {
        preferences.storedFeeds = list;
        preferences.userFeeds = std::move(list);
    }
    return RssSettingsOkResult::Stored;
}

bool RssSettingsOk(const RssSettingsDialog& dialog) {
    if (dialog.Ok(ThePreferences()) == RssSettingsOkResult::PortNotInteger) {
        // Without a host shell the refusal shows no message, but the dialog still stays open.
        if (platform::Host().shell != nullptr) {
            platform::Host().shell->MessageBox(kPortNotIntegerMessage,
                                               platform::MessageIcon::Warning);
        }
        return false;
    }
    return true;
}

} // namespace showsaver
