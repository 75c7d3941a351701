// Dialog items: child windows found by control id, their texts, numbers and check marks; text
// drawing in rectangles and focus rectangles.
#include "uiInternal.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>

using namespace kaxui;

namespace {

// Implements the Win32 dialog item calls by looking up a direct child by its control id and
// sending it ordinary window messages, so the item's own procedure decides what its text or check
// state is. The number calls are conversions on top of the item's text. DrawTextA first turns its
// text into a list of lines, then measures them, and only then draws, which lets DT_CALCRECT stop
// halfway. DrawFocusRect stands apart and works on single pixels.
std::string itemText(HWND item)
{
    int n = GetWindowTextLengthA(item);
    std::string text(size_t(n < 0 ? 0 : n) + 1, '\0');
    int got = GetWindowTextA(item, text.data(), n + 1);
    text.resize(size_t(got < 0 ? 0 : got));
    return text;
}

// The lines of a text with the prefix marks taken out.
std::vector<std::string> textLines(const char* text, int count, UINT format)
{
    // A negative count means the text ends at its null; otherwise exactly count bytes are taken.
    std::string s = count < 0 ? std::string(text) : std::string(text, size_t(count));
    if (!(format & DT_NOPREFIX)) {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            // A mark is dropped and the character after it kept unseen, so "&File" gives "File"
            // and "&&" gives "&". A lone mark at the very end is dropped too.
            if (s[i] == '&' && i + 1 < s.size()) {
                out += s[++i];
                continue;
            }
            if (s[i] != '&')
                out += s[i];
        }
        s = out;
    }
    std::vector<std::string> lines;
    // Carriage return and line feed each become a space, so "a\r\nb" gets two spaces and the
    // result is one line whatever the text holds.
    if (format & DT_SINGLELINE) {
        for (char& c : s)
            if (c == '\n' || c == '\r')
                c = ' ';
        lines.push_back(s);
        return lines;
    }
    size_t start = 0;
    // A final line feed leaves an empty last line: "a\r\nb\n" gives "a", "b" and "". Empty text
    // gives one empty line, so the list is never empty.
    for (;;) {
        size_t nl = s.find('\n', start);
        std::string line = s.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    return lines;
}

SIZE extentOf(HDC hdc, const std::string& s)
{
    SIZE size{0, 0};
    GetTextExtentPoint32A(hdc, s.c_str(), int(s.size()), &size);
    // Text that measures no height, as an empty string may, takes the height of the font instead.
    if (size.cy == 0) {
        TEXTMETRICA tm{};
        GetTextMetricsA(hdc, &tm);
        size.cy = tm.tmHeight;
    }
    return size;
}

// Breaks a line at spaces so that each piece fits the width.
std::vector<std::string> wrap(HDC hdc, const std::string& line, int width)
{
    std::vector<std::string> out;
    std::string current;
    size_t i = 0;
    // The bound includes the end of the line, so an empty line or one ending in a space still
    // yields its last, empty word.
    while (i <= line.size()) {
        size_t space = line.find(' ', i);
        std::string word = line.substr(i, space == std::string::npos ? std::string::npos : space - i);
        std::string tried = current.empty() ? word : current + " " + word;
        // Words are added until the next one is too wide. If 10 characters fit, "one two three"
        // breaks into "one two" and "three". A single word wider than the width stays whole,
        // because an empty piece accepts any word.
        if (!current.empty() && extentOf(hdc, tried).cx > width) {
            out.push_back(current);
            current = word;
        } else {
            current = tried;
        }
        if (space == std::string::npos)
            break;
        i = space + 1;
    }
    out.push_back(current);
    return out;
}

} // namespace

extern "C" {

HWND GetDlgItem(HWND dialog, int id)
{
    Window* w = checkWindow(dialog);
    if (!w)
        return nullptr;
    // Only direct children are searched, and with duplicate ids the first in the list wins.
    for (HWND child : w->children)
        if (Window* c = findWindow(child); c && c->id == LONG_PTR(id))
            return child;
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    Window* w = checkWindow(hwnd);
    return w && (w->style & WS_CHILD) ? int(w->id) : 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? BOOL(SendMessageA(item, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""))) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size)
{
    // Emptied before the lookup, so a caller that ignores the result reads an empty string when
    // the item is missing.
    if (buffer && size > 0)
        buffer[0] = 0;
    HWND item = GetDlgItem(dialog, id);
    if (!item || !buffer || size <= 0)
        return 0;
    return UINT(SendMessageA(item, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(buffer)));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    // The same bits read differently: 0xFFFFFFFF becomes "-1" when signed and "4294967295" when
    // not.
    std::string text = isSigned ? std::to_string(int(value)) : std::to_string(value);
    return SetDlgItemTextA(dialog, id, text.c_str());
}

// Failure returns 0, as does the number zero; only the translated flag tells them apart.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    if (translated)
        *translated = FALSE;
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        return 0;
    std::string text = itemText(item);
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    if (!*p || (!isSigned && *p == '-'))
        return 0;
    // strtoll reports overflow through errno but does not clear it on success, so an old error
    // would spoil the test below.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(p, &end, 10);
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    // The whole text must be a number: "12 " passes, "12abc" stops at the "a" and fails.
    if (errno || end == p || (end && *end))
        return 0;
    // Parsing in 64 bits lets both ranges be tested: 4294967295 is valid unsigned but too large
    // when signed.
    if (isSigned ? (v < INT_MIN || v > INT_MAX) : (v < 0 || v > UINT_MAX))
        return 0;
    if (translated)
        *translated = TRUE;
    return UINT(v);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        return FALSE;
    SendMessageA(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? UINT(SendMessageA(item, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    if (!checkWindow(dialog))
        return FALSE;
    // Ids in the range without an item are passed over. A check outside the range clears the whole
    // group.
    for (int id = first; id <= last; ++id)
        if (HWND item = GetDlgItem(dialog, id))
            SendMessageA(item, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageA(item, message, wParam, lParam) : 0;
}

int DrawTextA(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format)
{
    if (!hdc || !text || !rect)
        return 0;
    std::vector<std::string> lines;
    for (const std::string& line : textLines(text, count, format)) {
        // The wrapping width comes from the rectangle even with DT_CALCRECT, so the caller must
        // set left and right before measuring.
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
            for (const std::string& piece : wrap(hdc, line, rect->right - rect->left))
                lines.push_back(piece);
        } else {
            lines.push_back(line);
        }
    }
    int lineHeight = extentOf(hdc, "X").cy;
    int height = lineHeight * int(lines.size());
    int widest = 0;
    for (const std::string& line : lines)
        widest = std::max(widest, int(extentOf(hdc, line).cx));
    if (format & DT_CALCRECT) {
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }
    int y = rect->top;
    // Vertical placement applies to single lines only. With top 10, bottom 40 and a line height of
    // 16, centring gives y = 10 + (30 - 16) / 2 = 17.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - lineHeight;
    }
    for (const std::string& line : lines) {
        int w = extentOf(hdc, line).cx;
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (rect->right - rect->left - w) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - w;
        TextOutA(hdc, x, y, line.c_str(), int(line.size()));
        y += lineHeight;
    }
    return height;
}

BOOL DrawFocusRect(HDC hdc, const RECT* r)
{
    if (!hdc || !r || r->right <= r->left || r->bottom <= r->top)
        return FALSE;
    // Every other pixel of the outline, inverted.
    auto flip = [hdc](int x, int y) {
        // Inverting twice restores the pixel, so a second call with the same rectangle erases the
        // first.
        COLORREF c = GetPixel(hdc, x, y);
        if (c != CLR_INVALID)
            SetPixel(hdc, x, y, c ^ 0x00FFFFFF);
    };
    int w = r->right - r->left;
    int h = r->bottom - r->top;
    // Right and bottom are exclusive, hence the - 1. A rectangle one pixel high skips the second
    // flip, which would undo the first.
    for (int i = 0; i < w; i += 2) {
        flip(r->left + i, r->top);
        if (h > 1)
            flip(r->left + i, r->bottom - 1);
    }
    // Starts at 2 and stops before the last row, because the loop above already flipped the
    // corners. A height of 6 flips rows 2 and 4.
    for (int j = 2; j < h - 1; j += 2) {
        flip(r->left, r->top + j);
        if (w > 1)
            flip(r->right - 1, r->top + j);
    }
    return TRUE;
}

} // extern "C"
