// The tool keeps its own exit status when the EC does not answer, as a shell
// command must. The shell-less images run where nobody may watch (an
// every-boot command has no other way to tell that it never reached the
// EC), so they report how the EC layer's last transaction ended.
#pragma once

#include "platform/EfiStatus.h"

// The status a shell-less run ends with: EFI_TIMEOUT when the last
// transaction was given up (EFI_ACCESS_DENIED when the platform inhibits EC
// access), with the line that says at which step in *Line; otherwise the
// tool's own status and a null *Line.
EFI_STATUS StatusWithEcOutcome(EFI_STATUS ToolStatus, const CHAR16 **Line);
