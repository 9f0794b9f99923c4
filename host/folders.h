// Where the library finds its data and keeps per-user files, and the process-wide values the
// settings file sets.
#pragma once
#include <cstdint>

#include "framework/wstring.h"

// Process-wide folder and file paths; empty until the folder paths are built.
WString& ModuleFolder();         // folder of the library file, with a trailing backslash
WString& DataFolder();           // "vidudud" next to the library
WString& PresetFolder();         // preset files and their thumbnails
WString& GradFolder();           // the default gradient file
WString& RockFolder();           // rock textures
WString& MetalFolder();          // metal textures
WString& UserFolder();           // per-user folder in the application-data folder
WString& UserGradationFile();    // gradients the user registered
WString& SystemGradationFile();  // the user's changes to the system gradients
WString SettingsFile();          // "Velmora.ini" in the data folder ("" while DataFolder is unknown)

// Sets every path from the library's own file (an absolute path) and the user's application-data
// folder without a trailing backslash. An empty application-data folder (the shell could not name
// it) leaves the per-user paths empty rather than pointing them at the root of a drive, which
// would be shared by every user of the machine.
void SetFolderPaths(const WString& moduleFilePath, const WString& appDataFolder);
// Empties every path (tests; a library that is loaded afresh starts so).
void ClearFolderPaths();

// Process-wide values from the settings file and the registry.
extern int32_t maxTextNum;      // length limit of the text edit fields [100]
extern int32_t edgeMul;         // edge pen factor in percent [300]
extern int32_t SelectedKindId;  // logo kind listed by the main dialog, -1 for all [-1]
// Filter index of the texture file dialog, kept in the registry [6].
extern int32_t TextureFilterIndex;
// The preset the main dialog starts with; set from CurrentPresetName() by the start-up.
WString& StartPresetName();

// File-name parts of a path with '\\' or '/' separators and an optional drive ("C:"): the
// extension is the last '.' of the last part and what follows it.
WString PathExtension(const WString& path);   // ".PNG", or "" when there is none
WString PathFileTitle(const WString& path);   // name without folder and extension
WString PresetFileTitle(const WString& path); // same as PathFileTitle: the name of a preset
WString PathFileName(const WString& path);    // name and extension without folder

#ifdef _WIN32
// The library's own file: the module that holds this code (the DLL, or a test program that links
// it statically), as an absolute path.
WString LibraryModulePath();
// The user's application-data folder without a trailing backslash; false (and out unchanged) when
// the shell cannot name it.
bool GetAppDataFolder(WString& out);
// SetFolderPaths from the library's file and the application-data folder.
void BuildFolderPaths();
// 1 when UserFolder exists as a directory afterwards (it is created with its missing parents,
// with ownerWindow, an HWND or null, as the owner of any shell message), else 0.
int EnsureUserFolder(void* ownerWindow);
#endif
