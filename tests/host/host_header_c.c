/* The host header compiled as C: a C host starts its records from the library's defaults. */
#include "host/velmora2.h"

void DefaultsFromC(InitValues* init, QuickParam* quick) {
    VmDefaultInitValues(init);
    VmDefaultQuickParam(quick);
}
