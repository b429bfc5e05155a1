#include "hosts/win32/rss_dialog.h"

#include "core/package/package_header.h"
#include "core/saver/preferences.h"
#include "core/ui/rss_settings_dialog.h"
#include "hosts/win32/win32_text.h"

#include <array>
#include <string>

namespace showsaver::win32 {

namespace {

// The controls whose enabling follows the two proxy check boxes and the list's editability.
constexpr std::array kEnablingControls{
    kIdProxyAddressLabel, kIdProxyPortLabel, kIdProxyAddress, kIdProxyPort, kIdProxyAuthentication,
    kIdLoginLabel,        kIdPasswordLabel,  kIdPassword,     kIdLogin,     kIdFeedListLabel,
    kIdFeedList,
};

RssSettingsDialog* DialogOf(HWND window) {
    return reinterpret_cast<RssSettingsDialog*>(GetWindowLongPtrA(window, DWLP_USER));
}

bool IsChecked(HWND window, int id) {
    return IsDlgButtonChecked(window, id) == BST_CHECKED;
}

void SetChecked(HWND window, int id, bool checked) {
    CheckDlgButton(window, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

std::string ControlText(HWND window, int id) {
    return WindowTextOf(GetDlgItem(window, id));
}

// The password's copies in the edit's buffer are the edit's business; the ones this code made are
// overwritten before their memory goes back.
void Wipe(std::string& secret) {
    SecureZeroMemory(secret.data(), secret.size());
    secret.clear();
}

// Takes the check boxes' current states and enables the controls the model says.
void UpdateEnabling(HWND window, RssSettingsDialog& dialog) {
    dialog.useProxy = IsChecked(window, kIdUseProxy);
    dialog.useProxyAuthentication = IsChecked(window, kIdProxyAuthentication);
    for (const int id : kEnablingControls) {
        EnableWindow(GetDlgItem(window, id), dialog.IsControlEnabled(id) ? TRUE : FALSE);
    }
}

void FillControls(HWND window, RssSettingsDialog& dialog) {
    SetChecked(window, kIdUseRss, dialog.useRss);
    SetChecked(window, kIdUseProxy, dialog.useProxy);
    SetChecked(window, kIdProxyAuthentication, dialog.useProxyAuthentication);
    SetDlgItemTextA(window, kIdFeedList, dialog.feedList.c_str());
    SetDlgItemTextA(window, kIdProxyAddress, dialog.proxyAddress.c_str());
    SetDlgItemTextA(window, kIdProxyPort, dialog.proxyPortText.c_str());
    SetDlgItemTextA(window, kIdLogin, dialog.proxyLogin.c_str());
    SetDlgItemTextA(window, kIdPassword, dialog.proxyPassword.c_str());
    // A show that keeps its list to itself shows it without letting it be changed.
    SendDlgItemMessageA(window, kIdFeedList, EM_SETREADONLY, dialog.FeedsEditable() ? FALSE : TRUE,
                        0);
    UpdateEnabling(window, dialog);
}

void ReadControls(HWND window, RssSettingsDialog& dialog) {
    dialog.useRss = IsChecked(window, kIdUseRss);
    dialog.useProxy = IsChecked(window, kIdUseProxy);
    dialog.useProxyAuthentication = IsChecked(window, kIdProxyAuthentication);
    dialog.feedList = ControlText(window, kIdFeedList);
    dialog.proxyAddress = ControlText(window, kIdProxyAddress);
    dialog.proxyPortText = ControlText(window, kIdProxyPort);
    dialog.proxyLogin = ControlText(window, kIdLogin);
    Wipe(dialog.proxyPassword);
    dialog.proxyPassword = ControlText(window, kIdPassword);
}

void OnOk(HWND window, RssSettingsDialog& dialog) {
    ReadControls(window, dialog);
    // The model cuts the texts to their stored lengths and shows the message for a port that is
    // no integer; the dialog then stays open with the port ready for a correction.
    if (!RssSettingsOk(dialog)) {
        const HWND port = GetDlgItem(window, kIdProxyPort);
        SetFocus(port);
        SendMessageA(port, EM_SETSEL, 0, -1);
        return;
    }
    EndDialog(window, IDOK);
}

INT_PTR CALLBACK RssDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto* dialog = reinterpret_cast<RssSettingsDialog*>(lParam);
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        FillControls(window, *dialog);
        return TRUE;
    }
    case WM_COMMAND: {
        RssSettingsDialog* dialog = DialogOf(window);
        if (dialog == nullptr || HIWORD(wParam) != BN_CLICKED) {
            return FALSE;
        }
        switch (LOWORD(wParam)) {
        case kIdUseProxy:
        case kIdProxyAuthentication:
            UpdateEnabling(window, *dialog);
            return TRUE;
        case IDOK:
            OnOk(window, *dialog);
            return TRUE;
        case IDCANCEL:
            EndDialog(window, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    }
    default:
        return FALSE;
    }
}

} // namespace

void RunRssSettingsDialog(HWND owner) {
    RssSettingsDialog dialog =
        RssSettingsDialog::FromPreferences(ThePreferences(), ThePackageHeader());
    DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kRssDialogResource), owner,
                    RssDialogProc, reinterpret_cast<LPARAM>(&dialog));
    Wipe(dialog.proxyPassword);
}

} // namespace showsaver::win32
