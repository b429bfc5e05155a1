// Reads and drives the player's dialogs from outside, as the end-to-end tests need them.
//
//   dialog_probe CAPTION [SECONDS]     the dialog's client size, its dialog base units and every
//                                      child control: id, class, shown, enabled, checked, place
//                                      and text (a password edit's as stars)
//   dialog_probe gone CAPTION [SECONDS] waits for the window to close; prints "gone" or "present"
//   dialog_probe pixel X Y             the screen's colour at (X, Y)
//   dialog_probe set CAPTION ID TEXT   gives an edit control a new text
//   dialog_probe click CAPTION ID      clicks a button (posted, so a dialog it opens may stay)
//
// Captions and texts are UTF-8 on the way in and out. The window is any visible top-level
// window with exactly that caption; the probe waits up to SECONDS (10 unless given) for it.
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>
#include <windows.h>

namespace {

std::string Utf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), result.data(),
                        size, nullptr, nullptr);
    return result;
}

void Print(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::wstring WindowText(HWND window) {
    // WM_GETTEXT crosses processes; the length first, then the text.
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int read = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(read > 0 ? read : 0));
    return text;
}

// A control's own text. GetWindowText of another process's window returns only the text the
// window manager keeps, which edit controls leave empty; WM_GETTEXT asks the control itself.
std::wstring ControlText(HWND control) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(control, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) {
        return {};
    }
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    DWORD_PTR read = 0;
    if (!SendMessageTimeoutW(control, WM_GETTEXT, text.size(),
                             reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 2000,
                             &read)) {
        return {};
    }
    text.resize(static_cast<std::size_t>(read));
    return text;
}

struct Search {
    std::wstring caption;
    HWND found = nullptr;
};

BOOL CALLBACK MatchCaption(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    if (IsWindowVisible(window) && WindowText(window) == search->caption) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindTopLevel(const std::wstring& caption) {
    Search search{caption};
    EnumWindows(MatchCaption, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForWindow(const std::wstring& caption, int seconds) {
    for (int waited = 0; waited <= seconds * 10; ++waited) {
        if (HWND window = FindTopLevel(caption)) {
            return window;
        }
        Sleep(100);
    }
    return nullptr;
}

// The dialog base units of "MS Sans Serif" 8 pt, worked out the way the dialog manager does:
// the average width of the 52 letters, rounded, and the font's height.
SIZE DialogBaseUnits() {
    HDC screen = GetDC(nullptr);
    LOGFONTW font{};
    font.lfHeight = -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    std::wcscpy(font.lfFaceName, L"MS Sans Serif");
    HFONT handle = CreateFontIndirectW(&font);
    HGDIOBJ previous = SelectObject(screen, handle);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent{};
    GetTextExtentPoint32W(screen, kLetters, 52, &extent);
    SelectObject(screen, previous);
    DeleteObject(handle);
    ReleaseDC(nullptr, screen);
    return SIZE{(extent.cx / 26 + 1) / 2, metrics.tmHeight};
}

struct Children {
    HWND parent = nullptr;
    std::vector<HWND> windows;
};

BOOL CALLBACK CollectChild(HWND window, LPARAM data) {
    auto* children = reinterpret_cast<Children*>(data);
    if (GetParent(window) == children->parent) {
        children->windows.push_back(window);
    }
    return TRUE;
}

std::string CheckState(HWND control, const std::wstring& className) {
    if (_wcsicmp(className.c_str(), L"Button") != 0) {
        return "-";
    }
    const LONG kind = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    const bool checkable = kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE ||
                           kind == BS_AUTO3STATE || kind == BS_RADIOBUTTON ||
                           kind == BS_AUTORADIOBUTTON;
    if (!checkable) {
        return "-";
    }
    return SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? "1" : "0";
}

int Describe(const std::wstring& caption, int seconds) {
    HWND dialog = WaitForWindow(caption, seconds);
    if (dialog == nullptr) {
        Print("no window \"" + Utf8(caption) + "\"");
        return 1;
    }
    RECT client{};
    GetClientRect(dialog, &client);
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    const SIZE base = DialogBaseUnits();
    char line[256];
    std::snprintf(line, sizeof line, "dialog client %ld %ld base %ld %ld screen %ld %ld",
                  client.right, client.bottom, base.cx, base.cy, origin.x, origin.y);
    Print(line);

    Children children{dialog, {}};
    EnumChildWindows(dialog, CollectChild, reinterpret_cast<LPARAM>(&children));
    for (HWND control : children.windows) {
        wchar_t className[64] = {};
        GetClassNameW(control, className, 64);
        RECT place{};
        GetWindowRect(control, &place);
        const POINT screenCorner{place.left, place.top};
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
        std::snprintf(line, sizeof line,
                      "control %d %s visible %d enabled %d checked %s rect %ld %ld %ld %ld "
                      "screen %ld %ld text ",
                      GetDlgCtrlID(control), Utf8(className).c_str(),
                      IsWindowVisible(control) ? 1 : 0, IsWindowEnabled(control) ? 1 : 0,
                      CheckState(control, className).c_str(), place.left, place.top,
                      place.right - place.left, place.bottom - place.top, screenCorner.x,
                      screenCorner.y);
        std::string text = Utf8(ControlText(control));
        // A password never appears in the output: a password edit shows one star per character,
        // which also tells that the edit kept its password style.
        if (_wcsicmp(className, L"Edit") == 0 &&
            (GetWindowLongW(control, GWL_STYLE) & ES_PASSWORD) != 0) {
            text.assign(ControlText(control).size(), '*');
        }
        // One control per line: line breaks inside a text (a multi-line edit) are shown as \n.
        std::string flat;
        for (char c : text) {
            if (c == '\r') {
                continue;
            }
            flat += c == '\n' ? std::string("\\n") : std::string(1, c);
        }
        Print(line + flat);
    }
    return 0;
}

int WaitGone(const std::wstring& caption, int seconds) {
    for (int waited = 0; waited <= seconds * 10; ++waited) {
        if (FindTopLevel(caption) == nullptr) {
            Print("gone");
            return 0;
        }
        Sleep(100);
    }
    Print("present");
    return 1;
}

int Pixel(int x, int y) {
    HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    char line[64];
    std::snprintf(line, sizeof line, "pixel %d %d %d", GetRValue(colour), GetGValue(colour),
                  GetBValue(colour));
    Print(line);
    return colour == CLR_INVALID ? 1 : 0;
}

HWND FindControl(const std::wstring& caption, int id) {
    HWND dialog = WaitForWindow(caption, 10);
    return dialog != nullptr ? GetDlgItem(dialog, id) : nullptr;
}

} // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> args(arguments + 1, arguments + count);
    LocalFree(arguments);
    const auto number = [](const std::wstring& text) {
        return std::wcstol(text.c_str(), nullptr, 10);
    };

    if (args.size() >= 2 && args[0] == L"gone") {
        return WaitGone(args[1], args.size() >= 3 ? number(args[2]) : 10);
    }
    if (args.size() == 3 && args[0] == L"pixel") {
        return Pixel(number(args[1]), number(args[2]));
    }
    if (args.size() == 4 && args[0] == L"set") {
        HWND control = FindControl(args[1], number(args[2]));
        if (control == nullptr) {
            Print("no control");
            return 1;
        }
        SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(args[3].c_str()));
        return 0;
    }
    if (args.size() == 3 && args[0] == L"click") {
        HWND control = FindControl(args[1], number(args[2]));
        if (control == nullptr) {
            Print("no control");
            return 1;
        }
        PostMessageW(control, BM_CLICK, 0, 0);
        return 0;
    }
    if (args.size() == 1 || args.size() == 2) {
        return Describe(args[0], args.size() == 2 ? number(args[1]) : 10);
    }
    Print("usage: dialog_probe CAPTION [SECONDS] | gone CAPTION [SECONDS] | pixel X Y | "
          "set CAPTION ID TEXT | click CAPTION ID");
    return 2;
}
