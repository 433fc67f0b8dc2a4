// A count of the text the format engine has lost for want of pool: a run
// that could not get its two blocks (also a renderer's nested run, whose
// item then shows no text) and a pool string dropped by a failed growth.
// The print results cannot always show it: an append whose run had no
// blocks returns the string unchanged. A caller that builds one text from
// several prints compares the count before and after.
#pragma once

#include "platform/EfiTypes.h"

UINTN TextLosses();
VOID NoteTextLoss();
