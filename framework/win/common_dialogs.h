// The system's colour and file choosers, and a file finder over a wildcard pattern.
#pragma once
#include <windows.h>
#include <commdlg.h>

#include <string>

#include "framework/wstring.h"

class CWnd;

class CColorDialog {
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
    // IDOK when a colour was chosen, else IDCANCEL.
    INT_PTR DoModal();
    COLORREF GetColor() const { return color_; }

private:
    COLORREF color_;
    DWORD flags_;
    CWnd* parent_;
};

class CFileDialog {
public:
    // filter: pairs of "description|pattern|", the usual form of such lists.
    CFileDialog(BOOL open, const WString& defaultExt = WString(), const WString& fileName = WString(),
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const WString& filter = WString(),
                CWnd* parent = nullptr);
    INT_PTR DoModal();

    WString GetPathName() const;
    WString GetFileName() const;   // name with extension
    WString GetFileTitle() const;  // name without extension
    WString GetFileExt() const;    // extension without the dot
    // 1-based index of the filter chosen (and the one shown first when set before DoModal).
    DWORD GetFilterIndex() const { return filterIndex_; }
    void SetFilterIndex(DWORD index) { filterIndex_ = index; }

private:
    BOOL open_;
    WString defaultExt_;
    std::wstring file_;
    DWORD flags_;
    std::wstring filter_;  // '\0'-separated, ended by two
    CWnd* parent_;
    DWORD filterIndex_ = 1;
};

class CFileFind {
public:
    CFileFind() = default;
    ~CFileFind() { Close(); }
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

    // Starts a search; true when something matches. Each FindNextFile then makes the next match
    // current and returns false when that match is the last.
    BOOL FindFile(const WString& pattern);
    BOOL FindNextFile();
    void Close();

    WString GetFileName() const;
    WString GetFilePath() const;
    WString GetFileTitle() const;
    BOOL IsDirectory() const;
    BOOL IsDots() const;
    ULONGLONG GetLength() const;

private:
    HANDLE find_ = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW next_{};
    WIN32_FIND_DATAW current_{};
    bool hasNext_ = false;
    bool hasCurrent_ = false;
    WString folder_;  // the pattern's folder, with its trailing separator
};
