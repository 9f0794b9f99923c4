/*
 * Gives the process-wide values their storage, each starting at zero.
 */
#include "host/host_state.h"

int32_t ErrorCode = 0;
int32_t DialogMode = 0;
int32_t AutoAccept = 0;
