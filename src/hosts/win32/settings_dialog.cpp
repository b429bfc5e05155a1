// The "Screen Saver Properties" dialog: the show's header picture, title, notice, web link and
// scrolling comment over the mute and multi-monitor switches and the RSS button. The layout and
// the texts come from the core's model; this file makes the window follow it and paints it.
#include "hosts/win32/settings_dialog.h"

#include "core/base/code_page.h"
#include "core/imaging/backgrounds.h"
#include "core/imaging/picture_file.h"
#include "core/package/language.h"
#include "core/package/package_header.h"
#include "core/saver/extracted_files.h"
#include "core/saver/saver_app.h"
#include "core/storage/scratch_files.h"
#include "core/ui/comment_scroll.h"
#include "core/ui/gradient_fill.h"
#include "core/ui/settings_dialog.h"
#include "core/ui/settings_dialog_paint.h"
#include "hosts/win32/gdi_presenter.h"
#include "hosts/win32/rss_dialog.h"
#include "hosts/win32/saver_framework.h"
#include "hosts/win32/saver_windows.h"
#include "hosts/win32/static_link.h"
#include "hosts/win32/win32_graphics.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace showsaver::win32 {

namespace {

// The shared fonts the controls use: the title (Tahoma 14 pt bold), the notice line (Tahoma 8 pt
// bold) and everything else (Tahoma 8 pt).
constexpr int kTitleFont = 0;
constexpr int kNoticeFont = 3;
constexpr int kLabelFont = 4;

// The comment box's gradient and frames.
constexpr RgbColor kCommentTop{255, 255, 255};
constexpr RgbColor kCommentBottom{233, 238, 250};
constexpr RgbColor kThemedInnerFrame{204, 218, 255};
constexpr RgbColor kThemedOuterFrame{92, 108, 153};

constexpr UINT kCommentTextFormat = DT_WORDBREAK | DT_CENTER | DT_NOPREFIX;

// What the dialog keeps while it runs; there is one dialog per settings run.
struct DialogState {
    SettingsDialogModel model;
    CDIB headerPicture;
    HBITMAP commentBitmap = nullptr;
    CommentLayout commentLayout;
    CommentScroller scroller;
    HBRUSH checkBoxBrush = nullptr;
    bool timerRunning = false;
};

DialogState& State() {
    static DialogState state;
    return state;
}

[[nodiscard]] COLORREF ToColorRef(RgbColor colour) {
    return RGB(colour.red, colour.green, colour.blue);
}

[[nodiscard]] RECT ToRECT(const Rect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

[[nodiscard]] Rect ToRect(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

void FillSolid(HDC dc, const Rect& rect, COLORREF colour) {
    const RECT r = ToRECT(rect);
    const HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void FillParts(HDC dc, const std::vector<ColoredRect>& parts) {
    for (const ColoredRect& part : parts) {
        if (!part.rect.IsEmpty()) {
            FillSolid(dc, part.rect, ToColorRef(part.color));
        }
    }
}

// 64 bands down the height, from c1 at the top to c2 at the bottom.
void FillGradientV(HDC dc, const Rect& rect, RgbColor c1, RgbColor c2) {
    FillParts(dc, GradientStripsV(rect, c1, c2));
}

// 32 × 32 cells, from c1 at the top left to c2 at the bottom right.
void FillGradient2D(HDC dc, const Rect& rect, RgbColor c1, RgbColor c2) {
    FillParts(dc, GradientCells2D(rect, c1, c2));
}

void FrameSolid(HDC dc, const Rect& rect, COLORREF colour) {
    const RECT r = ToRECT(rect);
    const HBRUSH brush = CreateSolidBrush(colour);
    FrameRect(dc, &r, brush);
    DeleteObject(brush);
}

// A control's rectangle in the dialog's client coordinates; nothing when the dialog lacks it.
[[nodiscard]] std::optional<Rect> ControlRect(HWND dialog, int id) {
    const HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) {
        return std::nullopt;
    }
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return ToRect(r);
}

// The localized texts are ANSI in their language's code page, which need not be the system's
// (Russian is 1251): they go to the window as UTF-16 converted from that code page.
void SetTextInCodePage(HWND window, std::string_view text) {
    const std::u16string wide = AnsiToWide(text, CodePageForLanguage(LanguageIndex()));
    SetWindowTextW(window, reinterpret_cast<const wchar_t*>(wide.c_str()));
}

void SetFont(HWND dialog, int id, int fontIndex) {
    SendDlgItemMessageA(dialog, id, WM_SETFONT,
                        reinterpret_cast<WPARAM>(TheDesktop().UiFont(fontIndex)), FALSE);
}

// The dialog's own vertical base unit (its font's, as the dialog manager placed the controls
// with it): eight vertical dialog units map to exactly that many pixels.
[[nodiscard]] int VerticalBaseUnit(HWND dialog) {
    RECT r{0, 0, 4, 8};
    MapDialogRect(dialog, &r);
    return r.bottom;
}

void MoveUp(HWND dialog, int id, int shift, int baseUnit) {
    const std::optional<Rect> place = ControlRect(dialog, id);
    if (!place) {
        return;
    }
    SetWindowPos(GetDlgItem(dialog, id), nullptr, place->left,
                 CompactedPixelTop(place->top, shift, baseUnit), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The dialog's height shrinks by the shift. The client height is the one the dialog units
// describe, so it is converted, and the window loses the same number of pixels.
void Shrink(HWND dialog, int shift, int baseUnit) {
    RECT client{};
    GetClientRect(dialog, &client);
    const int lost = client.bottom - CompactedPixelTop(client.bottom, shift, baseUnit);
    RECT window{};
    GetWindowRect(dialog, &window);
    SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left,
                 window.bottom - window.top - lost, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ApplyCompaction(HWND dialog, const SettingsCompaction& plan) {
    for (const int id : plan.hidden) {
        ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
    }
    if (plan.shift <= 0) {
        return;
    }
    const int baseUnit = VerticalBaseUnit(dialog);
    for (const ControlMove& move : plan.moved) {
        MoveUp(dialog, move.id, move.shift, baseUnit);
    }
    Shrink(dialog, plan.shift, baseUnit);
}

// Measures the comment in its box and makes the box's off-screen picture.
void LayOutCommentBox(HWND dialog, DialogState& state) {
    const HWND box = GetDlgItem(dialog, kIdComment);
    RECT client{};
    GetClientRect(box, &client);
    const Rect boxRect = ToRect(client);
    RECT measured = ToRECT(CommentMeasureArea(boxRect));
    const std::string& comment = state.model.comment;
    const HDC dc = GetDC(box);
    const HGDIOBJ previous = SelectObject(dc, TheDesktop().UiFont(kLabelFont));
    DrawTextA(dc, comment.c_str(), static_cast<int>(comment.size()), &measured,
              kCommentTextFormat | DT_CALCRECT);
    SelectObject(dc, previous);
    ReleaseDC(box, dc);

    state.commentLayout = LayOutComment(boxRect, ToRect(measured), comment.empty());
    state.scroller = CommentScroller(state.commentLayout);
    if (state.commentLayout.bitmapWidth > 0 && state.commentLayout.bitmapHeight > 0) {
        const HDC screen = GetDC(nullptr);
        state.commentBitmap = CreateCompatibleBitmap(screen, state.commentLayout.bitmapWidth,
                                                     state.commentLayout.bitmapHeight);
        ReleaseDC(nullptr, screen);
    }
}

BOOL OnInitDialog(HWND dialog) {
    DialogState& state = State();
    SaverApp& app = TheApp();
    app.settingsMode = true;
    TheDesktop().SetCursorPos(app.savedCursorPos);
    if (!LoadScreenSaver()) {
        // LoadScreenSaver has told the user; the dialog closes before it is ever seen.
        EndDialog(dialog, IDCANCEL);
        return FALSE;
    }
    // In settings mode only the dialog's picture is expanded; the document is not loaded.
    ExtractPackageBlocks();
    const PackageHeader& header = ThePackageHeader();
    if (header.dialogPictureSize != 0 && !header.dialogPicturePath.empty()) {
        state.headerPicture.SetDib(
            ReadPictureByKind(header.dialogPicturePath, header.dialogPictureKind));
    }

    state.model = BuildSettingsDialogModel();
    const SettingsDialogModel& model = state.model;
    SetTextInCodePage(dialog, model.caption);
    SetTextInCodePage(GetDlgItem(dialog, kIdWebSiteLabel), model.webSiteLabel);
    SetTextInCodePage(GetDlgItem(dialog, kIdMuteSound), model.muteSoundText);
    SetTextInCodePage(GetDlgItem(dialog, kIdMultiMonitor), model.multiMonitorText);
    SetTextInCodePage(GetDlgItem(dialog, kIdCancel), model.cancelText);
    SetTextInCodePage(GetDlgItem(dialog, kIdOk), model.okText);
    CheckDlgButton(dialog, kIdMuteSound, model.muteSoundChecked ? BST_CHECKED : BST_UNCHECKED);
    if (model.multiMonitorAvailable) {
        CheckDlgButton(dialog, kIdMultiMonitor,
                       model.multiMonitorChecked ? BST_CHECKED : BST_UNCHECKED);
    } else {
        EnableWindow(GetDlgItem(dialog, kIdMultiMonitor), FALSE);
    }
    SetFont(dialog, kIdTitle, kTitleFont);
    SetFont(dialog, kIdNotice, kNoticeFont);
    for (const int id :
         {kIdWebSiteLabel, kIdWebLink, kIdMuteSound, kIdMultiMonitor, kIdOk, kIdCancel}) {
        SetFont(dialog, id, kLabelFont);
    }
    SetDlgItemTextA(dialog, kIdTitle, model.title.c_str());
    SetDlgItemTextA(dialog, kIdNotice, model.notice.c_str());
    SetDlgItemTextA(dialog, kIdWebLink, model.webLink.c_str());

    // The label deletes itself with its window.
    auto* link = new CStaticLink(model.webLink, true);
    if (!link->SubclassDlgItem(kIdWebLink, dialog)) {
        delete link;
    }

    ApplyCompaction(dialog, model.compaction);
    state.timerRunning = SetTimer(dialog, kCommentTimerId, kCommentTimerPeriodMs, nullptr) != 0;
    LayOutCommentBox(dialog, state);
    state.checkBoxBrush = CreateSolidBrush(ToColorRef(kCheckBoxBrushColour));
    return TRUE;
}

void DrawComment(const DRAWITEMSTRUCT& item) {
    DialogState& state = State();
    const CommentLayout& layout = state.commentLayout;
    const bool themed = TheApp().themesActive;
    const Rect itemRect = ToRect(item.rcItem);
    if (state.commentBitmap != nullptr) {
        const HDC memory = CreateCompatibleDC(item.hDC);
        const HGDIOBJ previousBitmap = SelectObject(memory, state.commentBitmap);
        // The gradient goes through a 32-bit picture, the same fill the backgrounds use.
        HDIB fill = DibCreate(itemRect.Width(), itemRect.Height(), 32);
        if (fill && GradientFillRect(
                        fill, Rect{0, 0, itemRect.Width(), itemRect.Height()},
                        MakeColorRef(kCommentTop.red, kCommentTop.green, kCommentTop.blue),
                        MakeColorRef(kCommentBottom.red, kCommentBottom.green, kCommentBottom.blue),
                        false, false)) {
            DrawPackedDib(memory, itemRect.left, itemRect.top, fill);
        }
        if (state.scroller.TextVisible()) {
            const std::string& comment = state.model.comment;
            RECT text = ToRECT(CommentDrawRect(layout, state.scroller.Offset()));
            const HGDIOBJ previousFont = SelectObject(memory, TheDesktop().UiFont(kLabelFont));
            SetTextColor(memory, RGB(0, 0, 0));
            SetBkMode(memory, TRANSPARENT);
            DrawTextA(memory, comment.c_str(), static_cast<int>(comment.size()), &text,
                      kCommentTextFormat);
            SelectObject(memory, previousFont);
        }
        FrameSolid(memory, CommentInnerFrame(layout),
                   themed ? ToColorRef(kThemedInnerFrame) : GetSysColor(COLOR_BTNFACE));
        BitBlt(item.hDC, 1, 1, layout.bitmapWidth, layout.bitmapHeight, memory, 0, 0, SRCCOPY);
        SelectObject(memory, previousBitmap);
        DeleteDC(memory);
    }
    FrameSolid(item.hDC, itemRect,
               themed ? ToColorRef(kThemedOuterFrame) : GetSysColor(COLOR_BTNSHADOW));
}

// The themed colours of the static controls and check boxes; the others keep the system's.
BOOL OnControlColour(HDC dc, HWND control) {
    if (!TheApp().themesActive) {
        return FALSE;
    }
    const std::optional<ThemedControlColours> colours = ThemedStaticColours(GetDlgCtrlID(control));
    if (!colours) {
        return FALSE;
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ToColorRef(colours->text));
    const HBRUSH brush = colours->checkBoxBrush ? State().checkBoxBrush
                                                : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    // The brush travels back in the procedure's BOOL. GDI handles hold only 32 significant bits
    // on 64-bit Windows too, and the framework widens the answer with its sign, so it arrives
    // whole.
    return static_cast<BOOL>(reinterpret_cast<INT_PTR>(brush));
}

void OnDestroy(HWND dialog) {
    DialogState& state = State();
    if (state.timerRunning) {
        KillTimer(dialog, kCommentTimerId);
        state.timerRunning = false;
    }
    if (state.commentBitmap != nullptr) {
        DeleteObject(state.commentBitmap);
        state.commentBitmap = nullptr;
    }
    if (state.checkBoxBrush != nullptr) {
        DeleteObject(state.checkBoxBrush);
        state.checkBoxBrush = nullptr;
    }
    state.headerPicture.Clear();
    DeleteExtractedFiles();
    // The process clean-up: the shared fonts, this program's scratch files and the header.
    TheDesktop().DeleteUiFonts();
    DeleteScratchFiles();
    FreePackageHeader();
}

} // namespace

bool PaintDialogBackground(HWND dialog, HDC dc, const CDIB& picture) {
    RECT client{};
    GetClientRect(dialog, &client);
    const DialogBackgroundPlan plan = PlanDialogBackground(
        ToRect(client), ControlRect(dialog, kIdHeaderLine), ControlRect(dialog, kIdButtonBarLine),
        picture.GetWidth(), std::abs(picture.GetHeight()), TheApp().themesActive);
    if (plan.hideLines) {
        for (const int id : {kIdHeaderLine, kIdButtonBarLine}) {
            const HWND line = GetDlgItem(dialog, id);
            if (IsWindowVisible(line)) {
                ShowWindow(line, SW_HIDE);
            }
        }
    }
    for (const BackgroundStep& step : plan.steps) {
        switch (step.kind) {
        case BackgroundStep::Kind::Solid:
            FillSolid(dc, step.rect, ToColorRef(step.from));
            break;
        case BackgroundStep::Kind::SystemFace:
            FillSolid(dc, step.rect, GetSysColor(COLOR_BTNFACE));
            break;
        case BackgroundStep::Kind::Gradient2D:
            FillGradient2D(dc, step.rect, step.from, step.to);
            break;
        case BackgroundStep::Kind::GradientV:
            FillGradientV(dc, step.rect, step.from, step.to);
            break;
        case BackgroundStep::Kind::Picture: {
            // At most the area's size of the picture, from its top left corner, with the
            // picture's own palette when it has a colour table.
            const HPALETTE palette = CreateLogicalPalette(picture.GetPalette());
            DrawDibRect(dc, step.rect, picture.GetDib(),
                        Rect{0, 0, step.rect.Width(), step.rect.Height()}, palette);
            if (palette != nullptr) {
                DeleteObject(palette);
            }
            break;
        }
        }
    }
    return plan.painted;
}

} // namespace showsaver::win32

using namespace showsaver;
using namespace showsaver::win32;

BOOL WINAPI ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog);
    case WM_ERASEBKGND:
        if (PaintDialogBackground(dialog, reinterpret_cast<HDC>(wParam), State().headerPicture)) {
            SetWindowLongPtrA(dialog, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return FALSE;
    case WM_DRAWITEM:
        if (wParam == static_cast<WPARAM>(kIdComment)) {
            DrawComment(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            SetWindowLongPtrA(dialog, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return FALSE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        return OnControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_TIMER:
        if (wParam == static_cast<WPARAM>(kCommentTimerId) && State().scroller.Tick()) {
            InvalidateRect(GetDlgItem(dialog, kIdComment), nullptr, FALSE);
        }
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kIdOk:
            SettingsDialogOk({IsDlgButtonChecked(dialog, kIdMuteSound) == BST_CHECKED,
                              IsDlgButtonChecked(dialog, kIdMultiMonitor) == BST_CHECKED});
            EndDialog(dialog, IDOK);
            return TRUE;
        case kIdCancel:
            // Nothing is written: changes made in the RSS dialog go with the process.
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case kIdRssButton:
            RunRssSettingsDialog(dialog);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_DESTROY:
        OnDestroy(dialog);
        return FALSE;
    default:
        return FALSE;
    }
}
