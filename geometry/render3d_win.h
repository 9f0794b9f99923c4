// The Win32 side of the 3D renderer: the message box shown when a render's depth buffer is
// refused.
#pragma once

// Installs the message box as the renderer's memory alert; the library calls it once at load.
void InstallRender3DWin32Hooks();
