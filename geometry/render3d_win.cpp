/*
 * Gives the renderer a function that reports a memory failure in a modal message box.
 */
#include <windows.h>

#include "geometry/render3d.h"
#include "geometry/render3d_win.h"

namespace {

int ShowMemoryAlert() {
    return MessageBoxW(nullptr, L"処理に必要なメモリが確保できません。\n処理を中止します。", L"riro", MB_OK);
}

}  // namespace

void InstallRender3DWin32Hooks() { SetRender3DMemoryAlert(&ShowMemoryAlert); }
