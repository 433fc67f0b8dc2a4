// WildcardMatch and the built-in collation's MetaiMatch on any string and
// pattern, each at the very end of its own block. Short inputs are compared
// with the rules read literally; every input must come back within the
// fuzzer's time limit per input.
#include "fuzz/FuzzSupport.h"
#include "runtime/BuiltinCollation.h"
#include "runtime/WildcardMatch.h"
#include "tests/runtime/WildcardReference.h"

namespace {

// The literal rules cost a power of the string length per '*'.
bool SmallEnoughForTheReference(const std::u16string &String, const std::u16string &Pattern) {
  size_t Stars = 0;
  for (char16_t Unit : Pattern) Stars += Unit == u'*';
  return String.size() <= 12 && Stars <= 4;
}

// A pattern that names every unit of Text as an ordinary character.
std::u16string Escaped(const std::u16string &Text) {
  std::u16string Pattern;
  for (char16_t Unit : Text) {
    Pattern += WildcardEscape;
    Pattern += Unit;
  }
  return Pattern;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::FuzzInput Input(Data, Size);
  // Units up to a 0 byte are the string, the rest the pattern; no zero unit
  // can stand inside either.
  std::u16string String = Input.Field16(0, 4096);
  std::u16string Pattern = Input.Field16(0, 4096);
  String = String.substr(0, String.find(u'\0'));
  Pattern = Pattern.substr(0, Pattern.find(u'\0'));

  fuzz::ExactBlock StringBlock = fuzz::ExactBlock::Terminated(String);
  fuzz::ExactBlock PatternBlock = fuzz::ExactBlock::Terminated(Pattern);
  CHAR16 *S = StringBlock.As<CHAR16>();
  CHAR16 *P = PatternBlock.As<CHAR16>();

  BOOLEAN Result = WildcardMatch(S, P);
  FUZZ_CHECK(Result == TRUE || Result == FALSE, "a BOOLEAN");
  FUZZ_CHECK(BuiltinMetaiMatch(nullptr, S, P) == Result, "MetaiMatch is WildcardMatch");
  if (SmallEnoughForTheReference(String, Pattern)) {
    FUZZ_CHECK((Result == TRUE) == wildcard_reference::Match(S, P),
               "string " + fuzz::Show(String) + " pattern " + fuzz::Show(Pattern));
  }

  // Every string matches itself escaped, and a pattern of '*' alone.
  std::u16string Self = Escaped(String);
  fuzz::ExactBlock SelfBlock = fuzz::ExactBlock::Terminated(Self);
  FUZZ_CHECK(WildcardMatch(S, SelfBlock.As<CHAR16>()) == TRUE, "the escaped string " + fuzz::Show(String));
  std::u16string Star = u"*";
  FUZZ_CHECK(WildcardMatch(S, Star.data()) == TRUE, "'*' matches anything");
  // A '*' in front of the pattern only widens it.
  std::u16string Wider = u"*" + Pattern;
  fuzz::ExactBlock WiderBlock = fuzz::ExactBlock::Terminated(Wider);
  FUZZ_CHECK(!Result || WildcardMatch(S, WiderBlock.As<CHAR16>()), "a leading '*' loses a match");
  return 0;
}
