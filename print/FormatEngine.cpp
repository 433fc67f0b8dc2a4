// The run of the format engine: the format string, its directives and the
// writing of an item as a field.
#include "print/FormatOutput.h"
#include "print/FormatState.h"
#include "print/ItemRenderers.h"
#include "print/NumberText.h"
#include "print/TextLoss.h"
#include "print/UnitScan.h"
#include "runtime/Memory.h"
#include "runtime/Pool.h"

namespace {

constexpr CHAR8 NullText8[] = "(null)";
constexpr CHAR16 NullText[] = u"(null)";

enum DIRECTIVE_STEP {
  DirectiveGoesOn,           // a flag: read the next character of the directive
  DirectiveEndsWithItem,     // the item text is ready for EmitItem
  DirectiveEndsWithoutItem,  // a lasting attribute letter
};

struct DIRECTIVE_ROW;
typedef DIRECTIVE_STEP (*DIRECTIVE_ACTION)(FORMAT_STATE *State, const DIRECTIVE_ROW &Row);

struct DIRECTIVE_ROW {
  CHAR16 Letter;
  DIRECTIVE_ACTION Act;
  UINTN FORMAT_ATTRIBUTES::*Attribute;  // the attribute letters only
};

UINT64 TakeValue(FORMAT_STATE *State) {
  if (State->Args.Next == State->Args.End) {
    return 0;
  }
  return *State->Args.Next++;
}

DIRECTIVE_STEP ScratchItem(FORMAT_STATE *State) {
  State->Item->Reader.Text = State->Item->Scratch;
  return DirectiveEndsWithItem;
}

DIRECTIVE_STEP SingleCharacterItem(FORMAT_STATE *State, CHAR16 Character) {
  State->Item->Scratch[0] = Character;
  State->Item->Scratch[1] = 0;
  return ScratchItem(State);
}

DIRECTIVE_STEP WideStringItem(FORMAT_STATE *State, const CHAR16 *String) {
  State->Item->Reader.Text = String != nullptr ? String : NullText;
  State->Item->RightAlign = FALSE;
  return DirectiveEndsWithItem;
}

DIRECTIVE_STEP UnknownLetter(FORMAT_STATE *State, const DIRECTIVE_ROW &) { return SingleCharacterItem(State, u'?'); }

DIRECTIVE_STEP PercentItem(FORMAT_STATE *State, const DIRECTIVE_ROW &) { return SingleCharacterItem(State, u'%'); }

DIRECTIVE_STEP NumberFromValue(FORMAT_STATE *State, const DIRECTIVE_ROW &) {
  *State->Item->NumberTarget = TakeValue(State);
  return DirectiveGoesOn;
}

DIRECTIVE_STEP CommaFlag(FORMAT_STATE *State, const DIRECTIVE_ROW &) {
  State->Item->Comma = TRUE;
  return DirectiveGoesOn;
}

DIRECTIVE_STEP LeftAlignFlag(FORMAT_STATE *State, const DIRECTIVE_ROW &) {
  State->Item->RightAlign = FALSE;
  return DirectiveGoesOn;
}

DIRECTIVE_STEP PrecisionFlag(FORMAT_STATE *State, const DIRECTIVE_ROW &) {
  State->Item->NumberTarget = &State->Item->Precision;
  return DirectiveGoesOn;
}

// A '0' never begins a number: ".0" is zero fill, not a precision of zero.
DIRECTIVE_STEP ZeroFillFlag(FORMAT_STATE *State, const DIRECTIVE_ROW &) {
  State->Item->Pad = u'0';
  return DirectiveGoesOn;
}

DIRECTIVE_STEP LongFlag(FORMAT_STATE *State, const DIRECTIVE_ROW &) {
  State->Item->Long = TRUE;
  return DirectiveGoesOn;
}

DIRECTIVE_STEP AsciiStringItem(FORMAT_STATE *State, const DIRECTIVE_ROW &) {
  const CHAR8 *String = reinterpret_cast<const CHAR8 *>(TakeValue(State));
  State->Item->Reader.Text = String != nullptr ? String : NullText8;
  State->Item->Reader.Is8Bit = TRUE;
  State->Item->RightAlign = FALSE;
  return DirectiveEndsWithItem;
}

DIRECTIVE_STEP StringItem(FORMAT_STATE *State, const DIRECTIVE_ROW &) {
  return WideStringItem(State, reinterpret_cast<const CHAR16 *>(TakeValue(State)));
}

// A control character is left to be measured: a terminator is a text of no
// characters, and a line feed takes the steps that add its CR.
DIRECTIVE_STEP CharacterItem(FORMAT_STATE *State, const DIRECTIVE_ROW &) {
  CHAR16 Character = static_cast<CHAR16>(TakeValue(State));
  if (Character >= u' ') {
    State->Item->KnownLength = 1;
  }
  return SingleCharacterItem(State, Character);
}

DIRECTIVE_STEP DecimalItem(FORMAT_STATE *State, const DIRECTIVE_ROW &) {
  State->Item->KnownLength =
      DecimalToText(State->Item->Scratch, State->Item->Comma, static_cast<INT64>(TakeValue(State)));
  return ScratchItem(State);
}

DIRECTIVE_STEP HexItem(FORMAT_STATE *State, const DIRECTIVE_ROW &) {
  State->Item->KnownLength = HexToText(State->Item->Scratch, TakeValue(State));
  return ScratchItem(State);
}

// Replaces any width given before it.
DIRECTIVE_STEP FixedWidthHexItem(FORMAT_STATE *State, const DIRECTIVE_ROW &Row) {
  State->Item->Pad = u'0';
  State->Item->Width = State->Item->Long ? 16 : 8;
  return HexItem(State, Row);
}

// A null pointer prints "(null)" in the field, as 's' does: there is no GUID
// to render.
DIRECTIVE_STEP GuidItem(FORMAT_STATE *State, const DIRECTIVE_ROW &Row) {
  const EFI_GUID *Value = reinterpret_cast<const EFI_GUID *>(TakeValue(State));
  if (Value == nullptr) {
    return WideStringItem(State, nullptr);
  }
  if (ItemRenderers.Guid == nullptr) {
    return UnknownLetter(State, Row);
  }
  ItemRenderers.Guid(State->Item->Scratch, Value);
  return ScratchItem(State);
}

DIRECTIVE_STEP TimeItem(FORMAT_STATE *State, const DIRECTIVE_ROW &Row) {
  if (ItemRenderers.Time == nullptr) {
    return UnknownLetter(State, Row);
  }
  ItemRenderers.Time(State->Item->Scratch, reinterpret_cast<const EFI_TIME *>(TakeValue(State)));
  return ScratchItem(State);
}

DIRECTIVE_STEP StatusItem(FORMAT_STATE *State, const DIRECTIVE_ROW &Row) {
  if (ItemRenderers.Status == nullptr) {
    return UnknownLetter(State, Row);
  }
  ItemRenderers.Status(State->Item->Scratch, TakeValue(State));
  return ScratchItem(State);
}

UINTN LetterAttribute(const FORMAT_STATE *State, const DIRECTIVE_ROW &Row) {
  return State->Destination.Attributes->*Row.Attribute;
}

// The attribute lasts for the item that ends this directive; the one it
// replaced comes back after it.
DIRECTIVE_STEP ItemAttribute(FORMAT_STATE *State, const DIRECTIVE_ROW &Row) {
  ChangeAttribute(State, LetterAttribute(State, Row));
  return DirectiveGoesOn;
}

// Holds for the rest of the output. The buffer destinations have no
// attributes, and there the letter does nothing.
DIRECTIVE_STEP LastingAttribute(FORMAT_STATE *State, const DIRECTIVE_ROW &Row) {
  UINTN Attribute = LetterAttribute(State, Row);
  if (Attribute == 0) {
    return DirectiveGoesOn;
  }
  ChangeAttribute(State, Attribute);
  State->RestoreAttribute = 0;
  return DirectiveEndsWithoutItem;
}

constexpr DIRECTIVE_ROW DirectiveTable[] = {
    {u'%', PercentItem, nullptr},
    {u'*', NumberFromValue, nullptr},
    {u',', CommaFlag, nullptr},
    {u'-', LeftAlignFlag, nullptr},
    {u'.', PrecisionFlag, nullptr},
    {u'0', ZeroFillFlag, nullptr},
    {u'l', LongFlag, nullptr},
    {u'a', AsciiStringItem, nullptr},
    {u's', StringItem, nullptr},
    {u'c', CharacterItem, nullptr},
    {u'd', DecimalItem, nullptr},
    {u'x', HexItem, nullptr},
    {u'X', FixedWidthHexItem, nullptr},
    {u'g', GuidItem, nullptr},
    {u't', TimeItem, nullptr},
    {u'r', StatusItem, nullptr},
    {u'n', ItemAttribute, &FORMAT_ATTRIBUTES::Normal},
    {u'h', ItemAttribute, &FORMAT_ATTRIBUTES::Highlight},
    {u'e', ItemAttribute, &FORMAT_ATTRIBUTES::Error},
    {u'b', ItemAttribute, &FORMAT_ATTRIBUTES::Blue},
    {u'v', ItemAttribute, &FORMAT_ATTRIBUTES::Green},
    {u'N', LastingAttribute, &FORMAT_ATTRIBUTES::Normal},
    {u'H', LastingAttribute, &FORMAT_ATTRIBUTES::Highlight},
    {u'E', LastingAttribute, &FORMAT_ATTRIBUTES::Error},
    {u'B', LastingAttribute, &FORMAT_ATTRIBUTES::Blue},
    {u'V', LastingAttribute, &FORMAT_ATTRIBUTES::Green},
    // Last: any other letter.
    {0, UnknownLetter, nullptr},
};

constexpr UINTN DirectiveRows = sizeof(DirectiveTable) / sizeof(DirectiveTable[0]);
constexpr UINT8 UnknownLetterRow = DirectiveRows - 1;
constexpr UINTN IndexedLetters = 128;  // every letter of the table is below
static_assert(DirectiveRows < 0xFF);

// The table's row for each letter below 128, worked out when the image is
// built, so that a directive letter costs one look-up instead of a search.
struct DIRECTIVE_INDEX {
  UINT8 Row[IndexedLetters];
};

constexpr DIRECTIVE_INDEX IndexDirectiveTable() {
  DIRECTIVE_INDEX Index = {};
  for (UINT8 &Row : Index.Row) {
    Row = UnknownLetterRow;
  }
  for (UINTN Row = 0; Row < UnknownLetterRow; Row++) {
    Index.Row[DirectiveTable[Row].Letter] = static_cast<UINT8>(Row);
  }
  return Index;
}

constexpr DIRECTIVE_INDEX DirectiveIndex = IndexDirectiveTable();

const DIRECTIVE_ROW &FindDirective(CHAR16 Letter) {
  return DirectiveTable[Letter < IndexedLetters ? DirectiveIndex.Row[Letter] : UnknownLetterRow];
}

bool IsDigit(CHAR16 Character) { return Character >= u'0' && Character <= u'9'; }

// The digits from First on set the number at NumberTarget. The character
// after them is read again as the directive's next. Too many digits wrap
// the number modulo 2^64, as unsigned arithmetic does.
VOID ReadNumber(FORMAT_ITEM *Item, TEXT_READER *Format, CHAR16 First) {
  UINTN Number = 0;
  CHAR16 Character = First;
  do {
    Number = Number * 10 + static_cast<UINTN>(Character - u'0');
    Character = ReadNextChar(Format);
  } while (IsDigit(Character));
  Format->Position--;
  *Item->NumberTarget = Number;
}

VOID ResetItem(FORMAT_STATE *State) {
  FORMAT_ITEM *Item = State->Item;
  Item->Width = 0;
  Item->Precision = PrecisionNotGiven;
  Item->NumberTarget = &Item->Width;
  Item->RightAlign = TRUE;
  Item->Comma = FALSE;
  Item->Long = FALSE;
  Item->Reader.Is8Bit = FALSE;
  Item->Pad = u' ';
  Item->Reader.Text = nullptr;
  Item->KnownLength = LengthNotKnown;
  State->RestoreAttribute = 0;
}

// A text of known length, cut to the precision.
UINTN KnownTextLength(const FORMAT_ITEM *Item) {
  return Item->KnownLength < Item->Precision ? Item->KnownLength : Item->Precision;
}

// The characters of a text up to its terminator, at most Limit.
}  // namespace

UINTN MeasureText(TEXT_READER *Reader, UINTN Limit) {
  if (!Reader->Is8Bit) {
    return FindUnit(static_cast<const CHAR16 *>(Reader->Text), Limit, 0, 0);
  }
  UINTN Length = 0;
  Reader->Position = 0;
  while (Length < Limit && ReadNextChar(Reader) != 0) {
    Length++;
  }
  return Length;
}

namespace {

// An item text's length and its first stretch, the characters before its
// first line feed (all of them when it has none): one search finds both
// for a text without a line feed.
struct ITEM_TEXT {
  UINTN Length;
  UINTN Stretch;
};

ITEM_TEXT MeasureItemText(FORMAT_ITEM *Item) {
  if (Item->Reader.Is8Bit) {
    UINTN Length = MeasureText(&Item->Reader, Item->Precision);
    return {Length, Length};
  }
  const CHAR16 *Text = static_cast<const CHAR16 *>(Item->Reader.Text);
  UINTN Stretch = FindUnit(Text, Item->Precision, u'\n', u'\n');
  if (Stretch == Item->Precision || Text[Stretch] == 0) {
    return {Stretch, Stretch};
  }
  UINTN Rest = Item->Precision - Stretch - 1;
  return {Stretch + 1 + FindUnit(Text + Stretch + 1, Rest, 0, 0), Stretch};
}

// 8-bit text is widened one character at a time.
VOID EmitItemText(FORMAT_STATE *State, ITEM_TEXT Text) {
  FORMAT_ITEM *Item = State->Item;
  if (!Item->Reader.Is8Bit) {
    EmitText(State, static_cast<const CHAR16 *>(Item->Reader.Text), Text.Length, Text.Stretch);
    return;
  }
  Item->Reader.Position = 0;
  for (UINTN Index = 0; Index < Text.Length; Index++) {
    EmitChar(State, ReadNextChar(&Item->Reader));
  }
}

// The parts of an item's field, in the order they are written: the
// precision's space fill goes on the side the alignment names, the width's
// fill always stands in front of the text.
struct ITEM_FIELD {
  UINTN LeadingSpaces;
  UINTN Fill;  // copies of the item's Pad
  UINTN TrailingSpaces;
};

ITEM_FIELD LayOutField(const FORMAT_ITEM *Item, UINTN Length) {
  UINTN Precision = Item->Precision == PrecisionNotGiven ? Length : Item->Precision;
  UINTN Width = Item->Width < Length ? Length : Item->Width;
  UINTN SpaceFill = Precision > Width ? Precision - Width : 0;
  ITEM_FIELD Field = {0, Width - Length, 0};
  if (Item->RightAlign) {
    Field.LeadingSpaces = SpaceFill;
  } else {
    Field.TrailingSpaces = SpaceFill;
  }
  return Field;
}

// Writes the current item as a field: measure its text, lay the field out,
// write its parts. A number's text comes with its length and holds no line
// feed, so it is not measured again.
VOID EmitItem(FORMAT_STATE *State) {
  FORMAT_ITEM *Item = State->Item;
  ITEM_TEXT Text;
  if (Item->KnownLength != LengthNotKnown) {
    Text.Length = Text.Stretch = KnownTextLength(Item);
  } else {
    Text = MeasureItemText(Item);
    NoteReadOfWrittenMemory(State, Item->Reader.Text, BytesRead(&Item->Reader, Text.Length, Item->Precision));
  }
  ITEM_FIELD Field = LayOutField(Item, Text.Length);
  EmitCopies(State, u' ', Field.LeadingSpaces);
  EmitCopies(State, Item->Pad, Field.Fill);
  EmitItemText(State, Text);
  EmitCopies(State, u' ', Field.TrailingSpaces);
}

// Reads one directive after its '%'. False when the format ended inside it,
// which ends the formatting as well.
bool ReadDirective(FORMAT_STATE *State, TEXT_READER *Format) {
  ResetItem(State);
  DIRECTIVE_STEP Step = DirectiveGoesOn;
  bool FormatEnded = false;
  while (Step == DirectiveGoesOn) {
    CHAR16 Character = ReadNextChar(Format);
    if (Character == 0) {
      FormatEnded = true;
      break;
    }
    if (Character >= u'1' && Character <= u'9') {
      ReadNumber(State->Item, Format, Character);
      continue;
    }
    const DIRECTIVE_ROW &Row = FindDirective(Character);
    Step = Row.Act(State, Row);
  }
  if (Step == DirectiveEndsWithItem) {
    EmitItem(State);
  }
  if (State->RestoreAttribute != 0) {
    ChangeAttribute(State, State->RestoreAttribute);
  }
  return !FormatEnded;
}

bool IsPlainUnit(CHAR16 Unit) { return Unit != 0 && Unit != u'%' && Unit != u'\n'; }

// A plain stretch of the format that begins with First, the character just
// read: measured up to the next '%', line feed or terminator, then written.
// A stretch of one unit, as between two directives, is known without a
// search. False, with nothing taken, when First needs care of its own (a
// line feed), and for 8-bit formats, which go one character at a time.
bool EmitPlainStretch(FORMAT_STATE *State, TEXT_READER *Format, CHAR16 First) {
  if (First == u'\n' || Format->Is8Bit) {
    return false;
  }
  const CHAR16 *Text = static_cast<const CHAR16 *>(Format->Text) + Format->Position - 1;
  UINTN Units = 1;
  if (IsPlainUnit(Text[1])) {
    Units += FindUnit(Text + 1, NoUnitLimit, u'%', u'\n');
  }
  Format->Position += Units - 1;
  EmitUnits(State, Text, Units);
  return true;
}

// The run's text: the format read from its start, each plain stretch and
// each directive written in turn, then the last piece handed over. The
// format is read through a reader of the run's own, which nothing else
// touches, so that it can stay in registers across the calls the run makes.
// Not inlined into RunFormat: reached through a pointer rather than in
// RunFormat's frame, the state's fields take fewer bytes of code to address
// in the image, which is built for size.
__attribute__((noinline)) VOID FormatText(FORMAT_STATE *State) {
  TEXT_READER Reader = {State->FormatIs8Bit, 0, State->Format};
  for (;;) {
    CHAR16 Character = ReadNextChar(&Reader);
    if (Character == 0) {
      break;
    }
    if (Character == u'%') {
      if (!ReadDirective(State, &Reader)) {
        break;
      }
    } else if (!EmitPlainStretch(State, &Reader, Character)) {
      EmitChar(State, Character);
    }
  }
  // Read to its end, the format's bytes are known without a measure; no flush
  // before this one wrote over them, or it would have measured first.
  NoteReadOfWrittenMemory(State, State->Format, Reader.Position * (Reader.Is8Bit ? sizeof(CHAR8) : sizeof(CHAR16)));
  State->FormatChecked = TRUE;
  FlushOutput(State);
}

}  // namespace

CHAR16 ReadNextChar(TEXT_READER *Reader) {
  UINTN Position = Reader->Position++;
  if (Reader->Is8Bit) {
    return static_cast<UINT8>(static_cast<const CHAR8 *>(Reader->Text)[Position]);
  }
  return static_cast<const CHAR16 *>(Reader->Text)[Position];
}

UINTN RunFormat(const VOID *Format, BOOLEAN FormatIs8Bit, PRINT_ARGS Args, const FORMAT_DESTINATION *Destination) {
  if (OutputQuit(Destination)) {
    return 0;
  }
  CHAR16 *Scratch = static_cast<CHAR16 *>(PoolAllocateZero(FormatScratchBytes));
  // Nothing past the cursor is ever read: only the look-behind needs a value,
  // no character before the run's first.
  CHAR16 *Block =
      Scratch != nullptr ? static_cast<CHAR16 *>(PoolAllocate(FormatBufferUnits * sizeof(CHAR16))) : nullptr;
  if (Block == nullptr) {
    if (Scratch != nullptr) {
      PoolFree(Scratch);
    }
    NoteTextLoss();
    return EFI_OUT_OF_RESOURCES;
  }
  CHAR16 *BufferStart = Block + FormatBufferStartUnit;
  BufferStart[-2] = BufferStart[-1] = 0;
  FORMAT_ITEM Item = {.Reader = {},
                      .Scratch = Scratch,
                      .KnownLength = 0,
                      .Width = 0,
                      .Precision = 0,
                      .NumberTarget = nullptr,
                      .Pad = 0,
                      .RightAlign = FALSE,
                      .Comma = FALSE,
                      .Long = FALSE};
  FORMAT_STATE State = {.Destination = *Destination,
                        .Format = Format,
                        .Args = Args,
                        .BufferStart = BufferStart,
                        .BufferEnd = Block + FormatBufferEndUnit,
                        .Cursor = BufferStart,
                        .Item = &Item,
                        .Count = 0,
                        .Attribute = Destination->Attributes->Current,
                        .RestoreAttribute = 0,
                        .FormatIs8Bit = FormatIs8Bit,
                        .FormatChecked = FALSE};
  FormatText(&State);
  PoolFree(Scratch);
  PoolFree(Block);
  return State.Count;
}
