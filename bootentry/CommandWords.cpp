#include "bootentry/CommandWords.h"

#include "bootentry/UnalignedText.h"
#include "runtime/CharCase.h"
#include "runtime/Pool.h"

namespace {

// Argv[0] when the options do not start with the image's name.
CHAR16 DefaultCommandName[] = u"Kelmtrax";

bool EndsWithEfi(const CHAR16 *Word) {
  constexpr CHAR16 Suffix[] = u".efi";
  constexpr UINTN SuffixLength = 4;
  UINTN Length = 0;
  while (Word[Length] != 0) {
    Length++;
  }
  if (Length < SuffixLength) {
    return false;
  }
  for (UINTN Index = 0; Index < SuffixLength; Index++) {
    if (CharToLower(Word[Length - SuffixLength + Index]) != Suffix[Index]) {
      return false;
    }
  }
  return true;
}

UINTN CountWords(const CHAR16 *Text, UINTN Length) {
  UINTN Count = 0;
  for (UINTN Index = 0; Index < Length; Index++) {
    if (!IsBlank(Text[Index]) && (Index == 0 || IsBlank(Text[Index - 1]))) {
      Count++;
    }
  }
  return Count;
}

// Ends every word in place and points Argv[1] on at them.
VOID CutWords(CHAR16 *Text, UINTN Length, CHAR16 **Argv) {
  UINTN Next = 1;
  for (UINTN Index = 0; Index < Length; Index++) {
    if (IsBlank(Text[Index])) {
      Text[Index] = 0;
    } else if (Index == 0 || Text[Index - 1] == 0) {
      Argv[Next++] = &Text[Index];
    }
  }
}

}  // namespace

BOOLEAN IsBlank(CHAR16 Unit) { return Unit == u' ' || Unit == u'\t'; }

// Every command the tool takes is written in printable ASCII, while 8-bit
// text stored without efibootmgr's -u reads as units far above it and
// binary records (a GUID, a boot manager's own data) almost always hold a
// unit outside it.
BOOLEAN IsTextUnit(CHAR16 Unit) { return IsBlank(Unit) || (Unit >= 0x20 && Unit <= 0x7E); }

BOOLEAN TextHasWords(const CHAR16 *Text, const COMMAND_WORDS *Words, UINTN First) {
  for (UINTN Index = First; Index < Words->Argc; Index++) {
    while (IsBlank(*Text)) {
      Text++;
    }
    for (const CHAR16 *Word = Words->Argv[Index]; *Word != 0; Word++, Text++) {
      if (CharToLower(*Text) != CharToLower(*Word)) {
        return FALSE;
      }
    }
    if (*Text != 0 && !IsBlank(*Text)) {
      return FALSE;
    }
  }
  while (IsBlank(*Text)) {
    Text++;
  }
  return *Text == 0;
}

LOAD_OPTIONS_CHECK CheckLoadOptions(const VOID *Options, UINTN Size) {
  LOAD_OPTIONS_CHECK Check = {LoadOptionsAreText, Size, 0, 0};
  if (Options == nullptr || Size == 0) {
    return Check;
  }
  if (Size % sizeof(CHAR16) != 0) {
    Check.Fault = LoadOptionsOddSize;
    return Check;
  }
  const UINT8 *Bytes = static_cast<const UINT8 *>(Options);
  for (UINTN Index = 0; Index < Size / sizeof(CHAR16); Index++) {
    CHAR16 Unit = UnitAt(Bytes, Index);
    if (Unit == 0) {
      return Check;
    }
    if (!IsTextUnit(Unit)) {
      Check.Fault = LoadOptionsBinary;
      Check.Position = Index;
      Check.Unit = Unit;
      return Check;
    }
  }
  Check.Fault = LoadOptionsNoTerminator;
  return Check;
}

EFI_STATUS CommandWordsFromOptions(const VOID *Options, UINTN Size, COMMAND_WORDS *Words,
                                   LOAD_OPTIONS_CHECK *Check) {
  Words->Argv = nullptr;
  Words->Argc = 0;
  *Check = CheckLoadOptions(Options, Size);
  if (Check->Fault != LoadOptionsAreText) {
    return EFI_INVALID_PARAMETER;
  }
  // Checked text: a terminator lies within Size whenever Size is not 0.
  const UINT8 *Bytes = static_cast<const UINT8 *>(Options);
  UINTN Length = 0;
  while (Size != 0 && UnitAt(Bytes, Length) != 0) {
    Length++;
  }

  // One block: Argv[0], a pointer per word, the null after them, then the
  // text with its terminator. Words are never more than half the text.
  UINTN PointerCount = Length / 2 + 3;
  UINTN TextOffset = PointerCount * sizeof(CHAR16 *);
  auto *Block = static_cast<UINT8 *>(PoolAllocateZero(TextOffset + (Length + 1) * sizeof(CHAR16)));
  if (Block == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  CHAR16 **Argv = reinterpret_cast<CHAR16 **>(Block);
  CHAR16 *Text = reinterpret_cast<CHAR16 *>(Block + TextOffset);
  for (UINTN Index = 0; Index < Length; Index++) {
    Text[Index] = UnitAt(Bytes, Index);
  }
  UINTN Count = CountWords(Text, Length);
  CutWords(Text, Length, Argv);

  Argv[0] = DefaultCommandName;
  UINTN First = 1;
  if (Count > 0 && EndsWithEfi(Argv[1])) {
    Argv[0] = Argv[1];
    First = 2;
  }
  // Close the gap the name left; the pointer after the last word is null.
  UINTN Argc = 1;
  for (UINTN Index = First; Index <= Count; Index++) {
    Argv[Argc++] = Argv[Index];
  }
  Argv[Argc] = nullptr;
  Words->Argv = Argv;
  Words->Argc = Argc;
  return EFI_SUCCESS;
}

VOID FreeCommandWords(COMMAND_WORDS *Words) {
  if (Words->Argv != nullptr) {
    PoolFree(Words->Argv);
  }
  Words->Argv = nullptr;
  Words->Argc = 0;
}
