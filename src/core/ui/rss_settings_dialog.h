#pragma once

#include "core/package/package_header.h"
#include "core/saver/preferences.h"

#include <optional>
#include <string>
#include <string_view>

namespace showsaver {

// The RSS dialog's resource and control ids.
inline constexpr int kRssDialogResource = 948;
inline constexpr int kIdProxyAddressLabel = 5593;
inline constexpr int kIdUseRss = 5594;
inline constexpr int kIdFeedList = 5595;
inline constexpr int kIdFeedListLabel = 5596;
inline constexpr int kIdProxyPortLabel = 1119;
inline constexpr int kIdUseProxy = 1123;
inline constexpr int kIdProxyAddress = 1126;
inline constexpr int kIdProxyPort = 1129;
inline constexpr int kIdLoginLabel = 1140;
inline constexpr int kIdPassword = 1161;
inline constexpr int kIdLogin = 1162;
inline constexpr int kIdPasswordLabel = 1170;
inline constexpr int kIdProxyAuthentication = 1201;

// The refusal of a port that is no integer; the dialog stays open after it.
inline constexpr std::string_view kPortNotIntegerMessage = "Please enter an integer.";

// The feed list as the dialog shows it (one address per line) and as it is stored (';' between
// the addresses).
[[nodiscard]] std::string FeedListForDisplay(std::string_view stored);
[[nodiscard]] std::string FeedListForStorage(std::string_view shown);

// The port as the user typed it: an optional sign and decimal digits, blanks around them allowed;
// nothing for any other text or a number outside the int range.
[[nodiscard]] std::optional<int> ParsePortText(std::string_view text);

// What OK of the RSS dialog did.
enum class RssSettingsOkResult {
    Stored,         // the values went into the preferences; the dialog ends
    PortNotInteger, // nothing was stored; the dialog stays open after the message
};

// The RSS dialog's own copies of the values it edits. The host fills its controls from the
// members, writes the controls' values back into them before OK, and asks IsControlEnabled after
// opening and after every click on 1123 or 1201. The proxy password lives here only in memory and
// goes nowhere but into the preferences on OK; it is never part of a message or any output.
class RssSettingsDialog {
public:
    // The values of the preferences and the show's feed list: the user's stored list when there
    // is one, otherwise the show's own, one address per line.
    [[nodiscard]] static RssSettingsDialog FromPreferences(const Preferences& preferences,
                                                           const PackageHeader& header);

    bool useRss = true;
    bool useProxy = false;
    bool useProxyAuthentication = false;
    std::string proxyAddress;
    // The port edit's text; checked as an integer on OK.
    std::string proxyPortText;
    std::string proxyLogin;
    std::string proxyPassword;
    // The address list with one address per line ("\r\n" between them).
    std::string feedList;

    // The list edit and its label are enabled only when the show lets the user edit its list.
    [[nodiscard]] bool FeedsEditable() const { return m_feedsEditable; }
    // True when the shown list is the user's stored one rather than the show's.
    [[nodiscard]] bool UserListShown() const { return m_userListShown; }

    // Whether a control is enabled for the current check box states. Controls the rules do not
    // name are always enabled.
    [[nodiscard]] bool IsControlEnabled(int id) const;

    // OK: checks the port, then copies the values into the preferences. The list replaces the
    // stored one when the user's own list was shown or when it differs from the show's;
    // otherwise the stored list keeps the marker so that later changes of the show's list still
    // apply.
    [[nodiscard]] RssSettingsOkResult Ok(Preferences& preferences) const;

private:
    bool m_feedsEditable = false;
    bool m_userListShown = false;
    // The show's own list in the stored form, compared with the edited list on OK.
    std::string m_defaultFeeds;
};

// OK on the process-wide preferences: a refused port shows kPortNotIntegerMessage through the
// host. True when the dialog may end.
[[nodiscard]] bool RssSettingsOk(const RssSettingsDialog& dialog);

} // namespace showsaver
