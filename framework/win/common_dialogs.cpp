/*
 * Wraps the system's choosers and file search in small objects that keep their result after the
 * call. The dialogs take their settings in the constructor, show themselves in DoModal and change
 * the stored choice only on IDOK. The finder reads one match ahead of the one its getters
 * describe, so FindNextFile must run once after FindFile before they return anything.
 */
#include "framework/win/common_dialogs.h"

#include <vector>

#include "framework/win/wnd.h"
#include "framework/win/wtext.h"

namespace {

HWND OwnerOf(CWnd* parent) { return parent && parent->m_hWnd ? parent->m_hWnd : GetActiveWindow(); }

}  // namespace

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent)
    : color_(initial), flags_(flags), parent_(parent) {}

INT_PTR CColorDialog::DoModal() {
    static COLORREF custom[16] = {};  // the user's own colours last for the process
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = OwnerOf(parent_);
    cc.rgbResult = color_;
    cc.lpCustColors = custom;
    cc.Flags = flags_ | CC_RGBINIT;  // open on the colour being edited
    if (!ChooseColorW(&cc)) return IDCANCEL;
    color_ = cc.rgbResult;
    return IDOK;
}

CFileDialog::CFileDialog(BOOL open, const WString& defaultExt, const WString& fileName, DWORD flags,
                         const WString& filter, CWnd* parent)
    : open_(open), defaultExt_(defaultExt), file_(W(fileName)), flags_(flags), parent_(parent) {
    // The system wants NUL-separated strings with an empty one at the end. "Text|*.txt" becomes
    // Text, NUL, *.txt, NUL, NUL, so a missing last bar does no harm. An empty filter leaves a
    // single NUL, which DoModal recognises by its size and passes as null.
    for (char16 c : filter.str()) filter_ += c == u'|' ? L'\0' : static_cast<wchar_t>(c);
    if (!filter_.empty()) filter_ += L'\0';
    filter_ += L'\0';
}

INT_PTR CFileDialog::DoModal() {
    std::vector<wchar_t> buffer(32768, L'\0');
    // The copy stops one short of the buffer's end, so the zero fill always leaves a terminator.
    file_.copy(buffer.data(), std::min(file_.size(), buffer.size() - 1));
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = OwnerOf(parent_);
    ofn.lpstrFilter = filter_.size() > 1 ? filter_.c_str() : nullptr;
    ofn.nFilterIndex = filterIndex_;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrDefExt = defaultExt_.IsEmpty() ? nullptr : W(defaultExt_);
    ofn.Flags = flags_ | OFN_EXPLORER;
    const BOOL ok = open_ ? GetOpenFileNameW(&ofn) : GetSaveFileNameW(&ofn);
    if (!ok) return IDCANCEL;
    buffer.back() = L'\0';
    file_ = buffer.data();
    filterIndex_ = ofn.nFilterIndex;
    return IDOK;
}

WString CFileDialog::GetPathName() const { return FromW(file_.c_str()); }
WString CFileDialog::GetFileName() const { return GetPathName().FileName(); }
WString CFileDialog::GetFileTitle() const { return GetPathName().FileTitle(); }

WString CFileDialog::GetFileExt() const {
    // Searching the name rather than the path keeps a dot in a folder from counting. "a.tar.gz"
    // gives "gz", and a name without a dot gives an empty text.
    const WString name = GetFileName();
    const size_t dot = name.str().rfind(u'.');
    return dot == std::u16string::npos ? WString() : name.Mid(dot + 1);
}

BOOL CFileFind::FindFile(const WString& pattern) {
    Close();
    const size_t sep = pattern.str().find_last_of(u"\\/");
    // Search results hold bare names, so GetFilePath needs this part put back. The pattern
    // "C:\skins\*.png" leaves "C:\skins\".
    folder_ = sep == std::u16string::npos ? WString() : pattern.Mid(0, sep + 1);
    find_ = FindFirstFileW(W(pattern), &next_);
    hasNext_ = find_ != INVALID_HANDLE_VALUE;
    return hasNext_ ? TRUE : FALSE;
}

BOOL CFileFind::FindNextFile() {
    if (!hasNext_) return FALSE;
    // With two matches, the first call makes match 1 current and returns TRUE, and the second
    // makes match 2 current and returns FALSE. A loop must therefore handle the current match
    // before it stops on FALSE. A third call returns FALSE and leaves match 2 current.
    current_ = next_;
    hasCurrent_ = true;
    hasNext_ = ::FindNextFileW(find_, &next_) != FALSE;
    return hasNext_ ? TRUE : FALSE;
}

void CFileFind::Close() {
    if (find_ != INVALID_HANDLE_VALUE) FindClose(find_);
    find_ = INVALID_HANDLE_VALUE;
    hasNext_ = hasCurrent_ = false;
}

WString CFileFind::GetFileName() const { return hasCurrent_ ? FromW(current_.cFileName) : WString(); }
WString CFileFind::GetFilePath() const { return hasCurrent_ ? folder_ + GetFileName() : WString(); }
WString CFileFind::GetFileTitle() const { return GetFileName().FileTitle(); }

BOOL CFileFind::IsDirectory() const {
    return hasCurrent_ && (current_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? TRUE : FALSE;
}

BOOL CFileFind::IsDots() const {
    if (!hasCurrent_ || !IsDirectory()) return FALSE;
    const wchar_t* n = current_.cFileName;
    // Matches exactly "." and "..", so a folder such as ".cache" is not taken for one of them.
    return (n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0))) ? TRUE : FALSE;
}

ULONGLONG CFileFind::GetLength() const {
    return hasCurrent_ ? (static_cast<ULONGLONG>(current_.nFileSizeHigh) << 32) | current_.nFileSizeLow : 0;
}
