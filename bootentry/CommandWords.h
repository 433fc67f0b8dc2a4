// The tool's command line, taken from an image's load options: UCS-2 text,
// words separated by blanks. A firmware boot entry hands over its optional
// data alone; the UEFI Shell hands over the line as typed, image name first.
#pragma once

#include "platform/EfiStatus.h"

// Why load options are not UCS-2 text.
enum LOAD_OPTIONS_FAULT {
  LoadOptionsAreText,
  LoadOptionsOddSize,
  LoadOptionsNoTerminator,
  LoadOptionsBinary,
};

struct LOAD_OPTIONS_CHECK {
  LOAD_OPTIONS_FAULT Fault;
  UINTN Size;      // of the options, in bytes
  UINTN Position;  // LoadOptionsBinary: the offending unit's index
  CHAR16 Unit;     // LoadOptionsBinary: the offending unit
};

// Argv and its strings share one pool block, Argv itself; Argv[0] is the
// command's name and Argv[Argc] is null.
struct COMMAND_WORDS {
  CHAR16 **Argv;
  UINTN Argc;
};

// Blanks part the words: spaces and tabs.
BOOLEAN IsBlank(CHAR16 Unit);

// Text here means printable ASCII and blanks.
BOOLEAN IsTextUnit(CHAR16 Unit);

// TRUE when the zero-ended Text holds exactly the words from Argv[First] on,
// in any case (the tool reads its letters and digits in either), parted by
// any run of blanks.
BOOLEAN TextHasWords(const CHAR16 *Text, const COMMAND_WORDS *Words, UINTN First);

// Looks at no byte outside the Size bytes at Options; null options or a size
// of 0 are text without words.
LOAD_OPTIONS_CHECK CheckLoadOptions(const VOID *Options, UINTN Size);

// The words of options that CheckLoadOptions accepts. A first word naming an
// .efi file is the image's own name and becomes Argv[0]. EFI_INVALID_PARAMETER
// for options that are not text (Check says why), EFI_OUT_OF_RESOURCES
// without pool; Words->Argv is null on any error.
EFI_STATUS CommandWordsFromOptions(const VOID *Options, UINTN Size, COMMAND_WORDS *Words,
                                   LOAD_OPTIONS_CHECK *Check);

// Frees what CommandWordsFromOptions gave; a null Argv is left alone.
VOID FreeCommandWords(COMMAND_WORDS *Words);
