// The wildcard rules read literally, as a reference for the library's
// matcher: each '*' tries every remaining position of the string
// recursively. Exponential in the number of stars, so only for short inputs.
#pragma once

#include <vector>

#include "runtime/CharCase.h"
#include "runtime/WildcardMatch.h"

namespace wildcard_reference {

// One pattern element after escape handling; Next points just past the units it used.
struct Element {
  CHAR16 Unit;
  bool Escaped;
  const CHAR16 *Next;
};

// At the terminator Next stays on it, so reading again stays at the end. An escape before the
// terminator yields unit 0, marked escaped. Any other escape consumes two units.
inline Element Read(const CHAR16 *P) {
  if (P[0] != WildcardEscape) {
    return {P[0], false, P[0] == 0 ? P : P + 1};
  }
  if (P[1] == 0) {
    return {0, true, P + 1};
  }
  return {P[1], true, P + 2};
}

inline bool Is(const Element &E, CHAR16 Unit) { return !E.Escaped && E.Unit == Unit; }

// Returns the first unescaped ']', which can come at once: "[]" gives an empty set, and in "[x]]"
// the second ']' is ordinary. Returns null if the pattern ends first.
inline const CHAR16 *SetEnd(const CHAR16 *P) {
  while (*P != 0) {
    Element E = Read(P);
    if (Is(E, u']')) {
      return P;
    }
    if (E.Unit == 0) {
      return nullptr;
    }
    P = E.Next;
  }
  return nullptr;
}

// Exactly three members with an unescaped middle '-' form a range compared upper-cased. Anything
// else is an exact set, so "[a-]" holds 'a' and '-', and "[a\3-z]" holds three members.
inline bool InSet(const CHAR16 *Text, const CHAR16 *End, CHAR16 Unit) {
  std::vector<Element> Members;
  for (const CHAR16 *P = Text; P < End; P = Members.back().Next) {
    Members.push_back(Read(P));
  }
  if (Members.size() == 3 && Is(Members[1], u'-')) {
    return CharToUpper(Unit) >= CharToUpper(Members[0].Unit) && CharToUpper(Unit) <= CharToUpper(Members[2].Unit);
  }
  for (const Element &M : Members) {
    if (M.Unit == Unit) {
      return true;
    }
  }
  return false;
}

inline bool Match(const CHAR16 *S, const CHAR16 *P) {
  while (true) {
    Element E = Read(P);
    // Unit 0 covers both the terminator and a lone escape at the end; either way, a match needs
    // the string to be used up.
    if (E.Unit == 0) {
      return *S == 0;
    }
    if (Is(E, u'*')) {
      // Tries every suffix that still holds a unit. If none matches, the empty suffix is tried by
      // carrying on with S at its end.
      for (; *S != 0; S++) {
        if (Match(S, E.Next)) {
          return true;
        }
      }
      P = E.Next;
      continue;
    }
    if (Is(E, u'?')) {
      if (*S == 0) {
        return false;
      }
      S++;
      P = E.Next;
      continue;
    }
    if (Is(E, u'[')) {
      if (*S == 0) {
        return false;
      }
      const CHAR16 *End = SetEnd(E.Next);
      // With no closing bracket, '[' matches only a literal '['.
      if (End == nullptr) {
        if (*S != u'[') {
          return false;
        }
        S++;
        P = E.Next;
        continue;
      }
      if (!InSet(E.Next, End, *S)) {
        return false;
      }
      S++;
      P = End + 1;
      continue;
    }
    if (CharToUpper(E.Unit) != CharToUpper(*S)) {
      return false;
    }
    S++;
    P = E.Next;
  }
}

}  // namespace wildcard_reference
