#include "runtime/WildcardMatch.h"

#include "runtime/CharCase.h"

namespace {

// One pattern element: a code unit, or the escape code and the unit after it.
struct PATTERN_ELEMENT {
  CHAR16 Unit;
  bool Escaped;
  const CHAR16 *Next;  // the element after this one
};

PATTERN_ELEMENT ReadElement(const CHAR16 *Pattern) {
  if (Pattern[0] != WildcardEscape) {
    return {Pattern[0], false, Pattern[0] == 0 ? Pattern : Pattern + 1};
  }
  // A lone escape code at the end escapes the terminator: the pattern ends.
  if (Pattern[1] == 0) {
    return {0, true, Pattern + 1};
  }
  return {Pattern[1], true, Pattern + 2};
}

bool IsUnescaped(const PATTERN_ELEMENT &Element, CHAR16 Unit) { return !Element.Escaped && Element.Unit == Unit; }

// The set's closing ']' for the '[' at Bracket, or null when there is none.
// An escaped ']' does not close the set. Every element lies on one chain read
// from the pattern's start, so once a '[' is known to have no closing bracket
// neither has any '[' after it; *Unclosed keeps the first such '[' so that no
// scan runs to the pattern's end twice.
const CHAR16 *FindSetEnd(const CHAR16 *Bracket, const CHAR16 **Unclosed) {
  if (*Unclosed != nullptr && Bracket >= *Unclosed) {
    return nullptr;
  }
  const CHAR16 *Cursor = Bracket + 1;
  while (*Cursor != 0 && Cursor != *Unclosed) {
    PATTERN_ELEMENT Element = ReadElement(Cursor);
    if (IsUnescaped(Element, u']')) {
      return Cursor;
    }
    Cursor = Element.Next;
  }
  *Unclosed = Bracket;
  return nullptr;
}

// Three elements with an unescaped '-' in the middle form a range, compared
// upper-cased; any other set text lists its members, compared exactly.
bool SetContains(const CHAR16 *SetText, const CHAR16 *SetEnd, CHAR16 Unit) {
  PATTERN_ELEMENT Elements[3];
  UINTN Count = 0;
  for (const CHAR16 *Cursor = SetText; Cursor < SetEnd && Count <= 3; Count++) {
    PATTERN_ELEMENT Element = ReadElement(Cursor);
    if (Count < 3) {
      Elements[Count] = Element;
    }
    Cursor = Element.Next;
  }
  if (Count == 3 && IsUnescaped(Elements[1], u'-')) {
    CHAR16 Upper = CharToUpper(Unit);
    return Upper >= CharToUpper(Elements[0].Unit) && Upper <= CharToUpper(Elements[2].Unit);
  }
  for (const CHAR16 *Cursor = SetText; Cursor < SetEnd;) {
    PATTERN_ELEMENT Element = ReadElement(Cursor);
    if (Element.Unit == Unit) {
      return true;
    }
    Cursor = Element.Next;
  }
  return false;
}

// Matches one element that is neither '*' nor the end against one unit of
// the string (its terminator included): the element after it, or null when
// the unit does not match.
const CHAR16 *MatchOneUnit(const PATTERN_ELEMENT &Element, const CHAR16 *Start, CHAR16 Unit,
                           const CHAR16 **Unclosed) {
  if (IsUnescaped(Element, u'?')) {
    return Unit != 0 ? Element.Next : nullptr;
  }
  if (IsUnescaped(Element, u'[')) {
    if (Unit == 0) {
      return nullptr;
    }
    const CHAR16 *SetEnd = FindSetEnd(Start, Unclosed);
    if (SetEnd == nullptr) {
      // Without a closing bracket the '[' is an ordinary unit, compared exactly.
      return Unit == u'[' ? Element.Next : nullptr;
    }
    return SetContains(Element.Next, SetEnd, Unit) ? SetEnd + 1 : nullptr;
  }
  // Escaped '*', '?' and '[' land here too. The element is never 0, so the
  // string's terminator never matches.
  return CharToUpper(Element.Unit) == CharToUpper(Unit) ? Element.Next : nullptr;
}

}  // namespace

// Every element other than '*' takes exactly one unit of the string, so on a
// mismatch only the last '*' seen needs another try, taking one unit more:
// letting an earlier '*' take more units instead lands the last one's pattern
// on string positions it tries anyway. Each try advances that '*' by one
// unit and reads the pattern at most once, so the time is bounded by the
// product of the two lengths, with no recursion and no memory.
BOOLEAN WildcardMatch(const CHAR16 *String, const CHAR16 *Pattern) {
  const CHAR16 *StarPattern = nullptr;  // the pattern after the last '*'
  const CHAR16 *StarString = nullptr;   // where the units after that '*' begin
  const CHAR16 *Unclosed = nullptr;     // see FindSetEnd
  while (true) {
    PATTERN_ELEMENT Element = ReadElement(Pattern);
    if (IsUnescaped(Element, u'*')) {
      Pattern = Element.Next;
      StarPattern = Pattern;
      StarString = String;
      continue;
    }
    if (Element.Unit == 0) {
      if (*String == 0) {
        return TRUE;
      }
    } else if (const CHAR16 *Next = MatchOneUnit(Element, Pattern, *String, &Unclosed)) {
      String++;
      Pattern = Next;
      continue;
    }
    if (StarPattern == nullptr || *StarString == 0) {
      return FALSE;
    }
    StarString++;
    String = StarString;
    Pattern = StarPattern;
  }
}
