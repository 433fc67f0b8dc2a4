// Wildcard matching: every pattern element and its escapes, as one table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "runtime/WildcardMatch.h"
#include "tests/runtime/WildcardReference.h"

namespace {

struct Case {
  std::u16string String, Pattern;
  bool Want;
};

// "\3" is the escape code in these patterns.
const Case Cases[] = {
    // Ordinary units, compared upper-cased.
    {u"", u"", true},
    {u"a", u"", false},
    {u"", u"a", false},
    {u"Abc", u"aBC", true},
    {u"\u00E9", u"\u00C9", false},  // no folding beyond ASCII
    {u"\u00E9", u"\u00E9", true},
    // '?'
    {u"abc", u"a?c", true},
    {u"", u"?", false},
    {u"ab", u"ab?", false},
    // '*'
    {u"HELLO.TXT", u"*.txt", true},
    {u"a.txt.bak", u"*.txt", false},
    {u"", u"*", true},
    {u"", u"**", true},
    {u"abc", u"*", true},
    {u"abc", u"*b", false},
    {u"abc", u"a*b*c", true},
    {u"abcbd", u"a*b?", true},
    // Ranges: bounds included, all three upper-cased.
    {u"B", u"[a-c]", true},
    {u"b", u"[A-C]", true},
    {u"c", u"[a-c]", true},
    {u"d", u"[a-c]", false},
    {u"b", u"[c-a]", false},
    {u"\u00E9", u"[a-z]", false},
    {u"x1", u"[a-z][0-9]", true},
    // Sets: members compared exactly.
    {u"b", u"[abc]", true},
    {u"B", u"[abc]", false},
    {u"-", u"[a-]", true},
    {u"a", u"[a-]", true},
    {u"m", u"[a\3-z]", false},  // an escaped '-' makes three members
    {u"-", u"[a\3-z]", true},
    {u"x]", u"[x]]", true},
    {u"]", u"[\3]]", true},  // an escaped ']' does not close the set
    {u"a", u"[]", false},
    {u"", u"[]", false},
    {u"", u"[abc]", false},
    // No closing bracket: '[' is an ordinary unit, matched exactly.
    {u"[abc", u"[abc", true},
    {u"xabc", u"[abc", false},
    {u"[a", u"[a\3", true},
    {u"[a]", u"[a\3]", true},  // the escaped ']' is an ordinary unit
    // Escaped '*', '?' and '[' are ordinary, still compared upper-cased.
    {u"a*c", u"a\3*c", true},
    {u"A*C", u"a\3*c", true},
    {u"abc", u"a\3*c", false},
    {u"?", u"\3?", true},
    {u"a", u"\3?", false},
    {u"[ab]", u"\3[ab]", true},
    {u"a", u"[ab]", true},
    // A lone escape code at the end ends the pattern.
    {u"ab", u"ab\3", true},
    {u"abc", u"ab\3", false},
};

TEST(WildcardMatch, FollowsEveryElementRule) {
  for (const Case &C : Cases) {
    EXPECT_EQ(WildcardMatch(C.String.c_str(), C.Pattern.c_str()), C.Want ? TRUE : FALSE)
        << "case " << &C - Cases << ": string of " << C.String.size() << " units";
  }
}


// A small deterministic generator, so a failure names a case that comes back.
struct Generator {
  uint64_t State;
  uint32_t Below(uint32_t Limit) {
    State = State * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(State >> 33) % Limit;
  }
  std::u16string Text(const std::u16string &Alphabet, uint32_t MaxLength) {
    std::u16string Out(Below(MaxLength + 1), u' ');
    for (CHAR16 &Unit : Out) {
      Unit = Alphabet[Below(static_cast<uint32_t>(Alphabet.size()))];
    }
    return Out;
  }
};

std::string Show(const std::u16string &Text) {
  std::string Out;
  for (CHAR16 Unit : Text) {
    Out += Unit == WildcardEscape ? std::string("\\3") : std::string(1, static_cast<char>(Unit));
  }
  return "\"" + Out + "\"";
}

// Small alphabets full of metacharacters, so that runs of stars, sets,
// ranges, escaped units, lone escapes and unclosed brackets all come up; the
// strings hold the same units, in both cases.
TEST(WildcardMatch, AgreesWithTheRecursiveRuleOnGeneratedCases) {
  const std::u16string PatternUnits = u"aAb*?[]-\3";
  const std::u16string StringUnits = u"aAbB[]-*\3";
  Generator Random{0x4B454C4D};
  for (int Round = 0; Round < 200000; Round++) {
    std::u16string Pattern = Random.Text(PatternUnits, 10);
    std::u16string String = Random.Text(StringUnits, 7);
    bool Want = wildcard_reference::Match(String.c_str(), Pattern.c_str());
    ASSERT_EQ(WildcardMatch(String.c_str(), Pattern.c_str()), Want ? TRUE : FALSE)
        << "string " << Show(String) << " pattern " << Show(Pattern);
  }
}

// Inputs whose cost explodes under the recursive rule (seconds to hours) or
// under a '[' scan repeated for every position; they must come back at once.
TEST(WildcardMatch, ManyStarsAndUnclosedBracketsFinishAtOnce) {
  struct {
    std::u16string String, Pattern;
    bool Want;
  } const Cases[] = {
      {std::u16string(30, u'a'), std::u16string(10, u'*') + u"b", false},
      {std::u16string(20, u'a'), std::u16string(16, u'*') + u"b", false},
      {std::u16string(5000, u'a'), [] {
         std::u16string P;
         for (int I = 0; I < 60; I++) P += u"*a";
         return P + u"b";
       }(), false},
      {std::u16string(5000, u'a'), std::u16string(300, u'*') + u"?" + std::u16string(300, u'*'), true},
      {std::u16string(3000, u'['), u"*" + std::u16string(2000, u'[') + u"x", false},
      {std::u16string(3000, u'['), u"*" + std::u16string(2000, u'[') + u"[", true},
  };
  for (const auto &Case : Cases) {
    EXPECT_EQ(WildcardMatch(Case.String.c_str(), Case.Pattern.c_str()), Case.Want ? TRUE : FALSE)
        << "pattern of " << Case.Pattern.size() << " units";
  }
}

}  // namespace
