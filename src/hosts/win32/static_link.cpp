/*
 * Turns a dialog's static control into a clickable link by swapping its window procedure for
 * WindowProc and hanging a window property on it that leads back to the object. WindowProc finds
 * the object through that property, handles hit testing, clicks, the cursor and painting itself,
 * and passes the rest to the saved procedure. Clicks and colours go through the LinkLabel. When
 * the window is destroyed, the old procedure runs first; the object then restores it, drops the
 * property and, if asked, deletes itself.
 */
#include "hosts/win32/static_link.h"

#include "hosts/win32/win32_text.h"

namespace showsaver::win32 {

namespace {

// The window property that leads from the control to its object.
constexpr const char* kLinkProperty = "CStaticLink";

// The hand cursor, tried once per process; the system's standard hand serves.
HCURSOR HandCursor() {
    // Because of the flag, a failed load is not tried again; a null hand makes OnSetCursor leave
    // the cursor to the control's own handling.
    static bool tried = false;
    static HCURSOR hand = nullptr;
    if (!tried) {
        tried = true;
        hand = LoadCursorA(nullptr, IDC_HAND);
    }
    return hand;
}

} // namespace

CStaticLink::CStaticLink(std::string link, bool autoDelete)
    : m_label(std::move(link)), m_autoDelete(autoDelete) {}

CStaticLink::~CStaticLink() {
    if (m_font != nullptr) {
        DeleteObject(m_font);
    }
}

bool CStaticLink::SubclassDlgItem(int id, HWND dialog) {
    const HWND control = GetDlgItem(dialog, id);
    // The property is the only way back to the object, so a control that already carries one, or
    // an object already bound, is refused.
    if (control == nullptr || m_window != nullptr || GetPropA(control, kLinkProperty) != nullptr) {
        return false;
    }
    // The property is set before the procedure is swapped, so the first message WindowProc sees
    // already finds its object.
    if (!SetPropA(control, kLinkProperty, this)) {
        return false;
    }
    m_window = control;
    // The dialog's controls are Unicode windows and stay so.
    m_previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc)));
    return true;
}

LRESULT CALLBACK CStaticLink::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Once the property is removed, any stray message goes to the default procedure.
    auto* self = static_cast<CStaticLink*>(GetPropA(window, kLinkProperty));
    if (self == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    const WNDPROC previous = self->m_previousProc;
    switch (message) {
    case WM_NCHITTEST:
        return self->OnNcHitTest();
    case WM_LBUTTONDOWN:
        self->OnLButtonDown();
        return 0;
    case WM_SETCURSOR:
        if (self->OnSetCursor()) {
            return TRUE;
        }
        break;
    case WM_PAINT:
        self->OnPaint();
        return 0;
    case WM_NCDESTROY: {
        // The old procedure runs while the property and m_window are still valid; PostNcDestroy
        // may delete the object, so the result is kept and self is not touched after it.
        const LRESULT result = CallWindowProcW(previous, window, message, wParam, lParam);
        self->PostNcDestroy();
        return result;
    }
    default:
        break;
    }
    return CallWindowProcW(previous, window, message, wParam, lParam);
}

LRESULT CStaticLink::OnNcHitTest() {
    // A static control lets the mouse through to its parent; the link wants the clicks and the
    // cursor requests itself.
    return HTCLIENT;
}

void CStaticLink::OnLButtonDown() {
    if (!m_label.BeginClick(WindowTextOf(m_window))) {
        return;
    }
    // The wait cursor stays up while the target opens and is put back whether the open succeeds or
    // only beeps.
    const HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    // Shown in the visited colour at once, before the browser takes its time.
    RedrawWindow(m_window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    if (!m_label.OpenTarget()) {
        MessageBeep(0xFFFFFFFF);
    }
    SetCursor(previous);
}

bool CStaticLink::OnSetCursor() {
    const HCURSOR hand = HandCursor();
    if (hand == nullptr) {
        return false;
    }
    SetCursor(hand);
    return true;
}

void CStaticLink::OnPaint() {
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(m_window, &paint);
    // The underlined font is made once and kept until the destructor; if GetObjectA fails, this
    // paint uses the dc's font and the next paint tries again.
    if (m_font == nullptr) {
        auto controlFont = reinterpret_cast<HFONT>(SendMessageA(m_window, WM_GETFONT, 0, 0));
        if (controlFont == nullptr) {
            controlFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        }
        LOGFONTA description{};
        if (GetObjectA(controlFont, sizeof description, &description) != 0) {
            description.lfUnderline = TRUE;
            m_font = CreateFontIndirectA(&description);
        }
    }
    const HGDIOBJ previousFont = m_font != nullptr ? SelectObject(dc, m_font) : nullptr;
    const RgbColor colour = m_label.Colour();
    SetTextColor(dc, RGB(colour.red, colour.green, colour.blue));
    SetBkMode(dc, TRANSPARENT);
    RECT client{};
    GetClientRect(m_window, &client);
    const auto style = static_cast<std::uint32_t>(GetWindowLongA(m_window, GWL_STYLE));
    const UINT format = DT_NOPREFIX | (LinkTextCentred(style) ? DT_CENTER : DT_LEFT);
    const std::string& text = m_label.Link();
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &client, format);
    if (previousFont != nullptr) {
        SelectObject(dc, previousFont);
    }
    EndPaint(m_window, &paint);
}

void CStaticLink::PostNcDestroy() {
    SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
    RemovePropA(m_window, kLinkProperty);
    m_window = nullptr;
    // Only an object made with new may be auto-deleting.
    if (m_autoDelete) {
        delete this;
    }
}

} // namespace showsaver::win32
