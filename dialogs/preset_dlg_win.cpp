#include "dialogs/preset_dlg.h"
#include "host/folders.h"

void PresetDlg::BuildFolderPaths() { ::BuildFolderPaths(); }
