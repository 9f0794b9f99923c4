/*
 * Copies, compares and serialises the complete settings of one text effect, including its colour
 * list and optional gradient. Store writes a run of groups, each an integer tag followed by fields
 * in a fixed order with no length, and Load picks a branch by tag until it meets the end tag or
 * one it does not know. After the last group, Load converts records in older layouts to the
 * current one. The colour array and the gradient are owned through raw pointers, so copying
 * duplicates them instead of sharing. The preset name in the stream comes from one process-wide
 * string, not from the object being stored.
 */
#include "host/effect_param.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr COLORREF32 kStepGrey = 0x808080;
}

// The string is created on the first call and shared by all effects. The reference is writable:
// Store reads the name through it and Load replaces it.
WString& CurrentPresetName() {
    static WString name;
    return name;
}

// Count is not set here. Its initial value must not exceed these three entries, because Assign,
// Equals and Store index Colors up to Count.
ColorList::ColorList() {
    Colors = new COLORREF32[3]{kStepGrey, kStepGrey, kStepGrey};
}

// Count keeps its old value, so Assign and Load set it right after calling this. The null pointer
// also makes a second call harmless.
void ColorList::FreeColors() {
    delete[] Colors;
    Colors = nullptr;
}

void ColorList::Assign(const ColorList& src) {
    // Without this test, self-assignment would free the very array it is about to copy.
    if (&src == this) return;
    FreeColors();
    Count = src.Count;
    // A source with a positive count but no array passes on just that: Count is copied and Colors
    // stays null, which Equals and Store read as entries of 0.
    if (Count > 0 && src.Colors) {
        Colors = new COLORREF32[Count];
        std::memcpy(Colors, src.Colors, sizeof(COLORREF32) * Count);
    }
    Value1 = src.Value1;
    Value2 = src.Value2;
    Value3 = src.Value3;
}

// A missing array compares as zeros, so a list with Count 2 and null Colors equals one with Count
// 2 and the colours 0, 0.
bool ColorList::Equals(const ColorList& o) const {
    if (Count != o.Count || Value1 != o.Value1 || Value2 != o.Value2 || Value3 != o.Value3) return false;
    for (int32_t i = 0; i < Count; ++i) {
        COLORREF32 a = Colors ? Colors[i] : 0;
        COLORREF32 b = o.Colors ? o.Colors[i] : 0;
        if (a != b) return false;
    }
    return true;
}

// Writes Count + 4 integers: the count, the colours, then the three values. A list of 3 colours
// takes 7. Load must read them in the same order.
void ColorList::Store(Archive& ar) const {
    ar.WriteInt(Count);
    for (int32_t i = 0; i < Count; ++i) ar.WriteInt(static_cast<int32_t>(Colors ? Colors[i] : 0));
    ar.WriteInt(Value1);
    ar.WriteInt(Value2);
    ar.WriteInt(Value3);
}

void ColorList::Load(Archive& ar) {
    int32_t count = ar.ReadInt();
    // Validate before touching the list, so a damaged count never leaves a count without colours.
    ar.CheckCount(count, 4);
    // The colours are read into a separate array, so a read that throws halfway leaves the list's
    // old count and colours untouched. With a count of 0 the pointer stays null and becomes the
    // new Colors.
    COLORREF32* colors = nullptr;
    if (count > 0) {
        colors = new COLORREF32[count];
        try {
            for (int32_t i = 0; i < count; ++i) colors[i] = static_cast<COLORREF32>(ar.ReadInt());
        } catch (...) {
            // Nothing owns this raw array yet, so it is freed by hand before the same exception is
            // passed on.
            delete[] colors;
            throw;
        }
    }
    FreeColors();
    Count = count;
    Colors = colors;
    Value1 = ar.ReadInt();
    Value2 = ar.ReadInt();
    Value3 = ar.ReadInt();
}

EffectParam::EffectParam() : Text(u"ABC"), FontName(u"ＭＳ Ｐゴシック") {}

EffectParam::~EffectParam() { ReleaseGradation(); }

// Nulling the pointer lets Assign, Load and the destructor call this in any state, since deleting
// null does nothing.
void EffectParam::ReleaseGradation() {
    delete Gradation;
    Gradation = nullptr;
}

// A deep copy written out field by field. A new field must be added here by hand, or copies keep
// their previous value for it.
void EffectParam::Assign(const EffectParam& s) {
    // Self-assignment would otherwise delete the gradient in ReleaseGradation and then find none
    // left to copy.
    if (&s == this) return;
    Kind = s.Kind;
    Reserved8 = s.Reserved8;
    Text = s.Text;
    FontName = s.FontName;
    CharSet = s.CharSet;
    Size = s.Size;
    Italic = s.Italic;
    Bold = s.Bold;
    LetterSpacing = s.LetterSpacing;
    LineSpacing = s.LineSpacing;
    Reserved56 = s.Reserved56;
    Alignment = s.Alignment;
    UseColor = s.UseColor;
    TextColor = s.TextColor;
    Color2 = s.Color2;
    TextAlpha = s.TextAlpha;
    ShadowType = s.ShadowType;
    ShadowColor = s.ShadowColor;
    ShadowAlpha = s.ShadowAlpha;
    ShadowAngle = s.ShadowAngle;
    ShadowDistance = s.ShadowDistance;
    ShadowBlur = s.ShadowBlur;
    EdgeColor = s.EdgeColor;
    EdgeWidth = s.EdgeWidth;
    EdgeRaised = s.EdgeRaised;
    DoubleLine = s.DoubleLine;
    Edge2Reserved1 = s.Edge2Reserved1;
    Edge2Reserved2 = s.Edge2Reserved2;
    Edge2Color2 = s.Edge2Color2;
    Edge2Ratio = s.Edge2Ratio;
    Edge2UseTextColor = s.Edge2UseTextColor;
    FormatVersion = s.FormatVersion;
    EdgeJoin = s.EdgeJoin;
    PlateColor = s.PlateColor;
    PlateAlpha = s.PlateAlpha;
    UseExtra = s.UseExtra;
    UseTexture = s.UseTexture;
    TexturePath = s.TexturePath;
    TexturePath2 = s.TexturePath2;
    Reserved184 = s.Reserved184;
    TextureScale = s.TextureScale;
    UseGradation = s.UseGradation;
    GradationIndex = s.GradationIndex;
    // The old gradient goes even when the source has none, so the copy then ends with a null
    // pointer too.
    ReleaseGradation();
    if (s.Gradation) {
        Gradation = new GradationItem();
        Gradation->Assign(*s.Gradation);
    }
    FillKind = s.FillKind;
    MetalKind = s.MetalKind;
    RockTextureFile = s.RockTextureFile;
    ReliefLight = s.ReliefLight;
    ReliefStrength = s.ReliefStrength;
    ReliefDirection = s.ReliefDirection;
    EmbossStrength = s.EmbossStrength;
    std::copy(std::begin(s.GlassParams), std::end(s.GlassParams), GlassParams);
    StepColors.Assign(s.StepColors);
    std::copy(std::begin(s.Extra), std::end(s.Extra), Extra);
    Reserved328 = s.Reserved328;
    Reserved336 = s.Reserved336;
    GradationPicked = s.GradationPicked;
    ListIndex = s.ListIndex;
    // PresetName stays: it names this copy, not its content.
}

// Compares a chosen set of fields. CharSet, TextAlpha, EdgeJoin, UseTexture and ListIndex, among
// others, take no part, so two equal effects can still store different data.
bool EffectParam::Equals(const EffectParam& o) const {
    bool same = Kind == o.Kind && Text == o.Text && FontName == o.FontName && Size == o.Size && Italic == o.Italic &&
                Bold == o.Bold && LetterSpacing == o.LetterSpacing && LineSpacing == o.LineSpacing &&
                Reserved56 == o.Reserved56 && Alignment == o.Alignment && TextColor == o.TextColor &&
                Color2 == o.Color2 && ShadowType == o.ShadowType && ShadowColor == o.ShadowColor &&
                ShadowAlpha == o.ShadowAlpha && ShadowAngle == o.ShadowAngle &&
                ShadowDistance == o.ShadowDistance && ShadowBlur == o.ShadowBlur && FillKind == o.FillKind &&
                TexturePath == o.TexturePath && Reserved184 == o.Reserved184 && TextureScale == o.TextureScale &&
                EdgeWidth == o.EdgeWidth && EdgeColor == o.EdgeColor && EdgeRaised == o.EdgeRaised &&
                DoubleLine == o.DoubleLine && Edge2Reserved1 == o.Edge2Reserved1 &&
                Edge2Reserved2 == o.Edge2Reserved2 && Edge2Color2 == o.Edge2Color2 && Edge2Ratio == o.Edge2Ratio &&
                Edge2UseTextColor == o.Edge2UseTextColor && PlateColor == o.PlateColor &&
                PlateAlpha == o.PlateAlpha && MetalKind == o.MetalKind && RockTextureFile == o.RockTextureFile &&
                ReliefLight == o.ReliefLight && ReliefStrength == o.ReliefStrength &&
                ReliefDirection == o.ReliefDirection && EmbossStrength == o.EmbossStrength &&
                std::equal(std::begin(GlassParams), std::end(GlassParams), o.GlassParams) &&
                StepColors.Equals(o.StepColors);
    if (!same) return false;
    // The gradient matters only for fill kind 2. Both objects have the same FillKind by now, so
    // testing one is enough.
    if (FillKind != 2) return true;
    // With at least one pointer null, the effects are equal only if both are.
    if (!Gradation || !o.Gradation) return Gradation == o.Gradation;
    return Gradation->Equals(*o.Gradation);
}

namespace {
// These numbers are part of the stored format, so existing ones must keep their value and a new
// group needs an unused one. TagOldGradation is only read; Store writes TagGradation instead.
enum Tag : int32_t {
    TagMain = 100,
    TagShadow = 101,
    TagEdge = 102,
    TagTexture = 103,
    TagExtra = 104,
    TagReserved = 105,
    TagGradationFlags = 106,
    TagOldGradation = 107,
    TagEdgeRaised = 108,
    TagPlate = 109,
    TagDoubleEdge = 110,
    TagVersion = 111,
    TagEdgeJoin = 112,
    TagMetal = 113,
    TagRock = 114,
    TagGradation = 115,
    TagShadowBlur = 116,
    TagRelief = 117,
    TagEmboss = 118,
    TagGlass = 119,
    TagSteps = 120,
    TagPresetName = 121,
    TagEnd = -1,
};
// Marks edge records as already converted: Load rescales the edge width only for version 1.
constexpr int32_t kStoredFormatVersion = 2;
}  // namespace

// Each group must match its case in Load field by field, in order and type, because one extra or
// missing value would make Load take a field for a tag. The order of the groups themselves is
// free. The result is 1 whenever no call throws.
int EffectParam::Store(Archive& ar) const {
    ar.WriteInt(TagMain);
    ar.WriteInt(Kind);
    ar.WriteInt(Reserved8);
    ar.WriteString(Text);
    ar.WriteString(FontName);
    ar.WriteInt(CharSet);
    ar.WriteInt(Size);
    ar.WriteInt(Italic);
    ar.WriteInt(Bold);
    ar.WriteInt(LetterSpacing);
    ar.WriteInt(LineSpacing);
    ar.WriteInt(Reserved56);
    ar.WriteInt(Alignment);
    ar.WriteInt(UseColor);
    ar.WriteUInt(TextColor);
    ar.WriteUInt(Color2);
    ar.WriteInt(TextAlpha);

    ar.WriteInt(TagShadow);
    ar.WriteInt(ShadowType);
    ar.WriteUInt(ShadowColor);
    ar.WriteInt(ShadowAlpha);
    ar.WriteFloat(ShadowAngle);
    ar.WriteInt(ShadowDistance);

    ar.WriteInt(TagShadowBlur);
    ar.WriteInt(ShadowBlur);

    ar.WriteInt(TagEdge);
    ar.WriteUInt(EdgeColor);
    ar.WriteFloat(EdgeWidth);

    ar.WriteInt(TagEdgeRaised);
    ar.WriteInt(EdgeRaised);

    ar.WriteInt(TagDoubleEdge);
    ar.WriteInt(DoubleLine);
    ar.WriteInt(Edge2Reserved1);
    ar.WriteInt(Edge2Reserved2);
    ar.WriteUInt(Edge2Color2);
    ar.WriteInt(Edge2Ratio);
    ar.WriteInt(Edge2UseTextColor);

    ar.WriteInt(TagEdgeJoin);
    ar.WriteInt(EdgeJoin);

    ar.WriteInt(TagTexture);
    ar.WriteInt(UseTexture);
    ar.WriteString(TexturePath);
    ar.WriteString(TexturePath2);
    ar.WriteInt(Reserved184);
    ar.WriteInt(TextureScale);
    // UseExtra belongs to the texture group, although the Extra values have a group of their own.
    ar.WriteInt(UseExtra);

    ar.WriteInt(TagExtra);
    // No count is written, so the length of Extra is part of the format. The same holds for
    // GlassParams below.
    for (int32_t v : Extra) ar.WriteInt(v);

    ar.WriteInt(TagReserved);
    ar.WriteInt(Reserved328);
    ar.WriteString(Reserved336);

    ar.WriteInt(TagGradationFlags);
    ar.WriteInt(UseGradation);
    ar.WriteInt(GradationIndex);

    ar.WriteInt(TagGradation);
    ar.WriteInt(FillKind);
    // The flag tells Load whether a gradient body follows. FillKind is written before it in either
    // case.
    if (Gradation) {
        ar.WriteInt(1);
        Gradation->Store(ar);
    } else {
        ar.WriteInt(0);
    }

    ar.WriteInt(TagPlate);
    ar.WriteUInt(PlateColor);
    ar.WriteInt(PlateAlpha);

    ar.WriteInt(TagVersion);
    // Writes the constant, not the FormatVersion member, which may still be 1 after an old record
    // was loaded and converted.
    ar.WriteInt(kStoredFormatVersion);

    ar.WriteInt(TagMetal);
    ar.WriteInt(MetalKind);

    ar.WriteInt(TagRock);
    ar.WriteString(RockTextureFile);

    ar.WriteInt(TagRelief);
    ar.WriteInt(ReliefLight);
    ar.WriteInt(ReliefStrength);
    ar.WriteInt(ReliefDirection);

    ar.WriteInt(TagEmboss);
    ar.WriteInt(EmbossStrength);

    ar.WriteInt(TagGlass);
    for (int32_t v : GlassParams) ar.WriteInt(v);

    ar.WriteInt(TagSteps);
    StepColors.Store(ar);

    ar.WriteInt(TagPresetName);
    // The shared name is written here; the object's own PresetName is not.
    ar.WriteString(CurrentPresetName());

    // Load returns 1 only when it reaches this tag.
    ar.WriteInt(TagEnd);
    return 1;
}

// Returns 1 when the end tag was reached, and 0 when an unknown tag or a gradient cut short
// stopped the reading. Fields read before the stop are kept in both cases. A group absent from the
// stream leaves its fields as they were, so what the object held before the call shows through.
int EffectParam::Load(Archive& ar) {
    int result = 0;
    for (bool reading = true; reading;) {
        int32_t tag = ar.ReadInt();
        switch (tag) {
        case TagMain:
            Kind = ar.ReadInt();
            Reserved8 = ar.ReadInt();
            Text = ar.ReadString();
            FontName = ar.ReadString();
            CharSet = ar.ReadInt();
            Size = ar.ReadInt();
            Italic = ar.ReadInt();
            Bold = ar.ReadInt();
            LetterSpacing = ar.ReadInt();
            LineSpacing = ar.ReadInt();
            Reserved56 = ar.ReadInt();
            Alignment = ar.ReadInt();
            UseColor = ar.ReadInt();
            TextColor = ar.ReadUInt();
            Color2 = ar.ReadUInt();
            TextAlpha = ar.ReadInt();
            break;
        case TagShadow:
            ShadowType = ar.ReadInt();
            ShadowColor = ar.ReadUInt();
            ShadowAlpha = ar.ReadInt();
            ShadowAngle = ar.ReadFloat();
            ShadowDistance = ar.ReadInt();
            break;
        case TagShadowBlur:
            ShadowBlur = ar.ReadInt();
            break;
        case TagEdge:
            EdgeColor = ar.ReadUInt();
            EdgeWidth = ar.ReadFloat();
            break;
        case TagEdgeRaised:
            EdgeRaised = ar.ReadInt();
            break;
        case TagDoubleEdge:
            DoubleLine = ar.ReadInt();
            Edge2Reserved1 = ar.ReadInt();
            Edge2Reserved2 = ar.ReadInt();
            Edge2Color2 = ar.ReadUInt();
            Edge2Ratio = ar.ReadInt();
            Edge2UseTextColor = ar.ReadInt();
            break;
        case TagEdgeJoin:
            EdgeJoin = ar.ReadInt();
            break;
        case TagTexture:
            UseTexture = ar.ReadInt();
            TexturePath = ar.ReadString();
            TexturePath2 = ar.ReadString();
            Reserved184 = ar.ReadInt();
            TextureScale = ar.ReadInt();
            UseExtra = ar.ReadInt();
            break;
        case TagExtra:
            for (int32_t& v : Extra) v = ar.ReadInt();
            break;
        case TagReserved:
            Reserved328 = ar.ReadInt();
            Reserved336 = ar.ReadString();
            break;
        case TagGradationFlags:
            UseGradation = ar.ReadInt();
            GradationIndex = ar.ReadInt();
            break;
        // Both gradient groups start with the fill kind and a presence flag; only the gradient
        // body differs, so the tag selects the reader.
        case TagOldGradation:
        case TagGradation: {
            // Released before the flag is read, so a flag of 0 leaves no gradient behind and a
            // repeated group does not leak the first one.
            ReleaseGradation();
            FillKind = ar.ReadInt();
            if (ar.ReadInt() != 0) {
                // The smart pointer frees the item if reading it throws; Gradation stays null
                // until the item is handed over.
                auto item = std::make_unique<GradationItem>();
                // A gradient ended by a tag it does not know: what follows is not a group tag.
                if (tag == TagGradation && !item->Load(ar)) reading = false;
                if (tag == TagOldGradation) item->LoadV1(ar);
                // The item is kept even if its Load returned false. In that case the loop ends and
                // the result stays 0.
                Gradation = item.release();
            }
            break;
        }
        case TagPlate:
            PlateColor = ar.ReadUInt();
            PlateAlpha = ar.ReadInt();
            break;
        case TagVersion:
            // Only recorded here. The conversion waits until the loop ends, because Store writes
            // this group after the main and edge groups it depends on.
            FormatVersion = ar.ReadInt();
            break;
        case TagMetal:
            MetalKind = ar.ReadInt();
            break;
        case TagRock:
            RockTextureFile = ar.ReadString();
            break;
        case TagRelief:
            ReliefLight = ar.ReadInt();
            ReliefStrength = ar.ReadInt();
            ReliefDirection = ar.ReadInt();
            break;
        case TagEmboss:
            EmbossStrength = ar.ReadInt();
            break;
        case TagGlass:
            for (int32_t& v : GlassParams) v = ar.ReadInt();
            break;
        case TagSteps:
            StepColors.Load(ar);
            break;
        case TagPresetName:
            // This changes the name for the whole process, not just for this object.
            CurrentPresetName() = ar.ReadString();
            break;
        case TagEnd:
            result = 1;
            reading = false;
            break;
        default:
            // Groups carry no length, so an unknown one cannot be stepped over to find the next
            // tag.
            reading = false;  // unknown tag: nothing after it is read
            break;
        }
    }

    // Old edge records kept the edge colour in Color2 and a wider width scale.
    if (Kind == KindEdge && FormatVersion == 1) {
        // Overwrites the colour read from the edge group, so EdgeColor and Color2 end up the same.
        EdgeColor = Color2;
        // A stored width of 10.0 gives 3.5 and becomes 3.0; 4.0 gives 0.5 and becomes 0.
        EdgeWidth = std::trunc((EdgeWidth - 3.0f) / 2.0f);  // toward zero: 1.0 becomes -1.0
    }
    // The two old kinds become one metal kind with a variant, 0 for gold and 1 for silver,
    // replacing any MetalKind read from the stream. No version test is needed, as the old kind
    // itself identifies the record.
    if (Kind == KindOldGold || Kind == KindOldSilver) {
        // MetalKind is set first because it depends on the old Kind, which the next line replaces.
        MetalKind = Kind == KindOldGold ? 0 : 1;
        Kind = KindMetal;
    }
    // The conversions above have run even when this is 0.
    return result;
}
