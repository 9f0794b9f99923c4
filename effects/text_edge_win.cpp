// The edge kind's path text from GDI+: the lines added to a path with AddString, handed over as
// points and types. Stroking and filling happen in our own code (text_edge.cpp).
#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <objidl.h>
#include <gdiplus.h>

#include "effects/text_edge.h"
#include "host/image_helpers.h"

namespace {

using namespace Gdiplus;

const WCHAR* Wide(const WString& s) { return reinterpret_cast<const WCHAR*>(s.c_str()); }

// GDI+ may not know a face by the name GDI answers to (a substituted face, for one); the family
// name of the font GDI actually picks is the one both agree on.
std::unique_ptr<FontFamily> FindFamily(const WString& face) {
    auto family = std::make_unique<FontFamily>(Wide(face));
    if (family->GetLastStatus() == Ok && family->IsAvailable()) return family;
    LOGFONTW lf{};
    lf.lfHeight = -100;
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, Wide(face), LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&lf);
    if (!font) return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    std::unique_ptr<FontFamily> result;
    UINT size = GetOutlineTextMetricsW(dc, 0, nullptr);
    if (size > 0) {
        std::vector<BYTE> buf(size);
        auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(buf.data());
        if (GetOutlineTextMetricsW(dc, size, otm) && otm->otmpFamilyName) {
            const WCHAR* name = reinterpret_cast<const WCHAR*>(buf.data() + reinterpret_cast<uintptr_t>(otm->otmpFamilyName));
            auto real = std::make_unique<FontFamily>(name);
            if (real->GetLastStatus() == Ok && real->IsAvailable()) result = std::move(real);
        }
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    return result;
}

// The first style of regular, bold, italic, bold italic that the family offers.
INT FirstStyle(const FontFamily& family) {
    for (INT style : {FontStyleRegular, FontStyleBold, FontStyleItalic, FontStyleBoldItalic})
        if (family.IsStyleAvailable(style)) return style;
    return FontStyleBoldItalic;
}

// One string per line, each a line spacing below the last: the layout of the path text's own
// line breaking, without depending on how a platform treats CR, LF or CR LF inside a path.
bool GdiplusPathText(const PathTextRequest& request, PathPoints* out) {
    if (!GdiplusReady() || !out) return false;
    std::unique_ptr<FontFamily> family = FindFamily(request.Face);
    if (!family) return false;  // an unknown face draws nothing
    StringFormat format(StringFormatFlagsNoWrap);  // lines break only where the text breaks
    switch (request.Alignment) {
    case 1: format.SetAlignment(StringAlignmentCenter); break;
    case 2: format.SetAlignment(StringAlignmentFar); break;
    default: format.SetAlignment(StringAlignmentNear); break;
    }
    const INT style = FirstStyle(*family);
    const REAL em = static_cast<REAL>(family->GetEmHeight(style));
    const REAL lineHeight = em > 0 ? request.EmSize * family->GetLineSpacing(style) / em : request.EmSize;
    GraphicsPath path(FillModeAlternate);
    for (size_t i = 0; i < request.Lines.size(); ++i) {
        const WString& line = request.Lines[i];
        if (line.IsEmpty()) continue;
        RectF layout(request.Left, request.Top + lineHeight * static_cast<REAL>(i), request.Width,
                     std::max(lineHeight * 2.0f, 1.0f));
        path.AddString(Wide(line), static_cast<INT>(line.Length()), family.get(), style, request.EmSize, layout,
                       &format);
    }
    const INT n = path.GetPointCount();
    out->Points.clear();
    out->Types.clear();
    if (n <= 0) return true;
    std::vector<PointF> points(static_cast<size_t>(n));
    out->Types.resize(static_cast<size_t>(n));
    if (path.GetPathPoints(points.data(), n) != Ok || path.GetPathTypes(out->Types.data(), n) != Ok) {
        out->Types.clear();
        return false;
    }
    out->Points.reserve(points.size());
    for (const PointF& p : points) out->Points.emplace_back(p.X, p.Y);
    return true;
}

}  // namespace

void RegisterEdgeKinds() { EdgePathTextHook = &GdiplusPathText; }
