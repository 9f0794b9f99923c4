/* Host interface of Velmora2.dll: the exported functions and the records a host hands in.
   Plain C; the byte layouts are fixed and checked below.

   Threads: the exports share the library's state and are not to be called concurrently. Call them
   from one thread at a time (normally the host's window thread). While one thread is inside an
   export, a call from another thread fails at once as that export fails (0 or null; records,
   blocks and QuickParam untouched; Qx3DString_SetDialogMode stores nothing and returns 0,
   Qx3DString_GetErrorCode returns 0) and can simply be retried later. Calls made on the same
   thread from inside a running export (a handler or chooser callback of a dialog) work as usual. */
#ifndef VELMORA2_H
#define VELMORA2_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifdef _WIN32
typedef wchar_t VmChar; /* UTF-16 */
#define VELMORA_CALL __cdecl
#else
typedef uint16_t VmChar; /* UTF-16 when pure code is built off Windows */
#define VELMORA_CALL
#endif
typedef uint32_t VmColor; /* COLORREF: red in the low byte */

typedef int(VELMORA_CALL* VmFileChooser)(VmChar* path, const VmChar* filter, void* owner, int mode);
typedef int(VELMORA_CALL* VmColorChooser)(VmColor* colour, void* owner);

/* One per logo, kept by the host. Bytes not named belong to the host. */
typedef struct LogoRecord {
    uint8_t HostReserved0[8];
    void* Data;            /* LogoData block from GlobalAlloc, or null */
    int32_t BoxWidth;      /* output box; 0 or less: no box */
    int32_t BoxHeight;
    int32_t ResetOnOk1;    /* set to 0 when a dialog stores a new block */
    int32_t ResetOnOk2;
    uint8_t HostReserved32[16];
    VmColor BackgroundColor;
    uint8_t HostReserved52[4];
    VmFileChooser FileChooser;  /* optional */
    uint8_t HostReserved64[8];
    VmColorChooser ColorChooser; /* optional */
} LogoRecord;

/* Initial values of the third dialog export and the head of QuickParam. The two strings are read as
   the zero-terminated UTF-16 text their pointer points at; null is an empty text. */
typedef struct InitValues {
    int32_t UseText;
    uint8_t Pad4[4];
    const VmChar* Text;
    int32_t UseFont;
    uint8_t Pad20[4];
    const VmChar* FontName;
    int32_t UseColor;
    VmColor Color;
    int32_t UseAlignment;
    int32_t Alignment; /* 0 left, 1 centre, 2 right */
} InitValues;

#pragma pack(push, 1)
/* ANSI parameter record (system code page), strings zero-terminated within their fields. */
typedef struct ParamA {
    int32_t Kind;
    char Text[42];
    char FontName[262];
    int32_t Size;
    VmColor TextColor;
    VmColor Color2;
    char TexturePath[260];
    int32_t FillKind;
    int32_t Italic;
} ParamA;
#pragma pack(pop)

/* UTF-16 parameter record. */
typedef struct ParamW {
    uint32_t Flags;      /* SetParam2: which fields to apply */
    int32_t Kind;
    int32_t TextLength;  /* GetParam2 with Text null: length + 1 */
    uint8_t Pad12[4];
    VmChar* Text;
    VmChar FontName[260];
    int32_t Size;
    VmColor TextColor;
    VmColor Color2;
    VmChar TexturePath[260];
    int32_t FillKind;
    int32_t Italic;
    int32_t Bold;
} ParamW;

enum {
    VM_PARAM_KIND = 0x001,
    VM_PARAM_TEXT = 0x002,
    VM_PARAM_FONT = 0x004,
    VM_PARAM_SIZE = 0x008,
    VM_PARAM_TEXTCOLOR = 0x010,
    VM_PARAM_COLOR2 = 0x020,
    VM_PARAM_FILL = 0x040, /* FillKind and TexturePath together */
    VM_PARAM_ITALIC = 0x080,
    VM_PARAM_BOLD = 0x100
};

/* Quick render of a plain text with the edge kind. */
typedef struct QuickParam {
    InitValues Init;
    float FitMode;        /* > 0: narrow fit */
    int32_t UseEdgeColor;
    VmColor EdgeColor;
    int32_t UseEdgeWidth;
    float EdgeWidth;
    int32_t UseWidthRatio;
    float WidthRatio;
    float MinHalfWidth;
    int32_t ShadowType;
    int32_t ShadowDistance;
    VmColor ShadowColor;
    int32_t ShadowAlpha;
    int32_t DefaultWidth;
    int32_t DefaultHeight;
    int32_t Width;   /* out */
    int32_t Height;  /* out */
    void* Pixels;    /* out: owned by the library until the next quick render or unload */
} QuickParam;

#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 199901L)
#define VM_INLINE static inline
#else
#define VM_INLINE static __inline /* C89 compilers know it by this name */
#endif

/* The defaults a host starts from: no field applied, white text, centred (InitValues); the same
   head and every other field 0 (QuickParam). */
VM_INLINE void VmDefaultInitValues(InitValues* init) {
    memset(init, 0, sizeof *init);
    init->Color = 0xFFFFFFu;
    init->Alignment = 1;
}
VM_INLINE void VmDefaultQuickParam(QuickParam* quick) {
    memset(quick, 0, sizeof *quick);
    VmDefaultInitValues(&quick->Init);
}
#undef VM_INLINE

#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L)
#ifdef __cplusplus
#define VM_ASSERT(c, m) static_assert(c, m)
#else
#define VM_ASSERT(c, m) _Static_assert(c, m)
#endif
VM_ASSERT(offsetof(LogoRecord, Data) == 8, "LogoRecord.Data");
VM_ASSERT(offsetof(LogoRecord, BoxWidth) == 16, "LogoRecord.BoxWidth");
VM_ASSERT(offsetof(LogoRecord, BoxHeight) == 20, "LogoRecord.BoxHeight");
VM_ASSERT(offsetof(LogoRecord, ResetOnOk1) == 24, "LogoRecord.ResetOnOk1");
VM_ASSERT(offsetof(LogoRecord, ResetOnOk2) == 28, "LogoRecord.ResetOnOk2");
VM_ASSERT(offsetof(LogoRecord, BackgroundColor) == 48, "LogoRecord.BackgroundColor");
VM_ASSERT(offsetof(LogoRecord, FileChooser) == 56, "LogoRecord.FileChooser");
VM_ASSERT(offsetof(LogoRecord, ColorChooser) == 72, "LogoRecord.ColorChooser");
VM_ASSERT(sizeof(InitValues) == 48, "InitValues size");
VM_ASSERT(offsetof(InitValues, Text) == 8, "InitValues.Text");
VM_ASSERT(offsetof(InitValues, UseFont) == 16, "InitValues.UseFont");
VM_ASSERT(offsetof(InitValues, FontName) == 24, "InitValues.FontName");
VM_ASSERT(offsetof(InitValues, UseColor) == 32, "InitValues.UseColor");
VM_ASSERT(offsetof(InitValues, Color) == 36, "InitValues.Color");
VM_ASSERT(offsetof(InitValues, UseAlignment) == 40, "InitValues.UseAlignment");
VM_ASSERT(offsetof(InitValues, Alignment) == 44, "InitValues.Alignment");
VM_ASSERT(sizeof(ParamA) == 588, "ParamA size");
VM_ASSERT(offsetof(ParamA, Text) == 4, "ParamA.Text");
VM_ASSERT(offsetof(ParamA, FontName) == 46, "ParamA.FontName");
VM_ASSERT(offsetof(ParamA, Size) == 308, "ParamA.Size");
VM_ASSERT(offsetof(ParamA, TextColor) == 312, "ParamA.TextColor");
VM_ASSERT(offsetof(ParamA, Color2) == 316, "ParamA.Color2");
VM_ASSERT(offsetof(ParamA, TexturePath) == 320, "ParamA.TexturePath");
VM_ASSERT(offsetof(ParamA, FillKind) == 580, "ParamA.FillKind");
VM_ASSERT(offsetof(ParamA, Italic) == 584, "ParamA.Italic");
VM_ASSERT(sizeof(ParamW) == 1088, "ParamW size");
VM_ASSERT(offsetof(ParamW, Kind) == 4, "ParamW.Kind");
VM_ASSERT(offsetof(ParamW, TextLength) == 8, "ParamW.TextLength");
VM_ASSERT(offsetof(ParamW, Text) == 16, "ParamW.Text");
VM_ASSERT(offsetof(ParamW, FontName) == 24, "ParamW.FontName");
VM_ASSERT(offsetof(ParamW, Size) == 544, "ParamW.Size");
VM_ASSERT(offsetof(ParamW, TextColor) == 548, "ParamW.TextColor");
VM_ASSERT(offsetof(ParamW, Color2) == 552, "ParamW.Color2");
VM_ASSERT(offsetof(ParamW, TexturePath) == 556, "ParamW.TexturePath");
VM_ASSERT(offsetof(ParamW, FillKind) == 1076, "ParamW.FillKind");
VM_ASSERT(offsetof(ParamW, Italic) == 1080, "ParamW.Italic");
VM_ASSERT(offsetof(ParamW, Bold) == 1084, "ParamW.Bold");
VM_ASSERT(sizeof(QuickParam) == 120, "QuickParam size");
VM_ASSERT(offsetof(QuickParam, FitMode) == 48, "QuickParam.FitMode");
VM_ASSERT(offsetof(QuickParam, ShadowType) == 80, "QuickParam.ShadowType");
VM_ASSERT(offsetof(QuickParam, DefaultWidth) == 96, "QuickParam.DefaultWidth");
VM_ASSERT(offsetof(QuickParam, Width) == 104, "QuickParam.Width");
VM_ASSERT(offsetof(QuickParam, Pixels) == 112, "QuickParam.Pixels");
#undef VM_ASSERT
#endif

#ifdef _WIN32
#define VELMORA_API __declspec(dllimport)
#ifdef VELMORA_BUILDING_DLL
#undef VELMORA_API
#define VELMORA_API
#endif
VELMORA_API int VELMORA_CALL Qx3DString_PropertyDialog(LogoRecord* record);
VELMORA_API void* VELMORA_CALL Qx3DString_GetImage(LogoRecord* record, int* width, int* height);
VELMORA_API int VELMORA_CALL Qx3DString_GetParam(const void* block, ParamA* out);
VELMORA_API void* VELMORA_CALL Qx3DString_SetParam(const void* block, const ParamA* in);
VELMORA_API int VELMORA_CALL Qx3DString_SetDialogMode(int mode);
VELMORA_API int VELMORA_CALL Qx3DString_GetErrorCode(void);
VELMORA_API int VELMORA_CALL Qx3DString_GetParam2(const void* block, ParamW* out);
VELMORA_API void* VELMORA_CALL Qx3DString_SetParam2(const void* block, const ParamW* in);
VELMORA_API int VELMORA_CALL Qx3DString_PropertyDialog2(LogoRecord* record, int autoAccept);
VELMORA_API int VELMORA_CALL Qx3DString_PropertyDialog3(LogoRecord* record, InitValues* init, int autoAccept);
VELMORA_API int VELMORA_CALL Qx3DString_PropertyDialog4(LogoRecord* record, QuickParam* quick, int quickMode);

/* Types for hosts that load the library with GetProcAddress. */
typedef int(VELMORA_CALL* PFN_Qx3DString_PropertyDialog)(LogoRecord*);
typedef void*(VELMORA_CALL* PFN_Qx3DString_GetImage)(LogoRecord*, int*, int*);
typedef int(VELMORA_CALL* PFN_Qx3DString_GetParam)(const void*, ParamA*);
typedef void*(VELMORA_CALL* PFN_Qx3DString_SetParam)(const void*, const ParamA*);
typedef int(VELMORA_CALL* PFN_Qx3DString_SetDialogMode)(int);
typedef int(VELMORA_CALL* PFN_Qx3DString_GetErrorCode)(void);
typedef int(VELMORA_CALL* PFN_Qx3DString_GetParam2)(const void*, ParamW*);
typedef void*(VELMORA_CALL* PFN_Qx3DString_SetParam2)(const void*, const ParamW*);
typedef int(VELMORA_CALL* PFN_Qx3DString_PropertyDialog2)(LogoRecord*, int);
typedef int(VELMORA_CALL* PFN_Qx3DString_PropertyDialog3)(LogoRecord*, InitValues*, int);
typedef int(VELMORA_CALL* PFN_Qx3DString_PropertyDialog4)(LogoRecord*, QuickParam*, int);
#endif

#ifdef __cplusplus
}
#endif
#endif
