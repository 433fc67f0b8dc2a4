// Language selection in both modes: a fuzzer-made supported list and
// language code, each at the very end of its own block, and a language
// variable of any size that may lack its terminator; one allocation may
// fail. The choice is compared with the matching rules written over
// std::string; binding a collation instance must bind exactly the instance
// those rules pick.
#include <optional>

#include "fuzz/FuzzSupport.h"
#include "platform/RuntimeServices.h"
#include "platform/UnicodeCollation.h"
#include "runtime/BuiltinCollation.h"
#include "runtime/Language.h"
#include "runtime/Pool.h"

namespace {

using Code = std::optional<std::string>;

// The first supported entry a candidate selects: candidates in order, longer
// prefixes before shorter ones, then list order.
Code ModelMatch(const std::string &List, bool Iso639, const std::vector<std::string> &Candidates) {
  std::vector<std::string> Entries;
  if (Iso639) {
    for (size_t At = 0; At + 3 <= List.size(); At += 3) Entries.push_back(List.substr(At, 3));
  } else {
    for (size_t At = 0; At <= List.size();) {
      size_t End = std::min(List.find(';', At), List.size());
      if (End > At) Entries.push_back(List.substr(At, End - At));
      At = End + 1;
    }
  }
  for (const std::string &Candidate : Candidates) {
    size_t Prefix = Iso639 ? std::min<size_t>(Candidate.size(), 3) : std::min(Candidate.find(';'), Candidate.size());
    while (Prefix > 0) {
      for (const std::string &Entry : Entries) {
        if (Entry.size() >= Prefix && Entry.compare(0, Prefix, Candidate, 0, Prefix) == 0) return Entry;
      }
      if (Iso639) break;
      // Drop the last subtag.
      do Prefix--;
      while (Prefix > 0 && Candidate[Prefix] != '-');
    }
  }
  return std::nullopt;
}

std::string UpToZero(const std::string &Bytes) { return Bytes.substr(0, Bytes.find('\0')); }

// A returned code: a pool block of the caller's, terminated inside it. Frees it.
Code TakeCode(fuzz::Rig &Rig, CHAR8 *Result) {
  if (Result == nullptr) return std::nullopt;
  auto Block = Rig.Firmware.OutstandingBlocks().find(Result);
  FUZZ_CHECK(Block != Rig.Firmware.OutstandingBlocks().end(), "a code is a pool block");
  size_t Length = strnlen(reinterpret_cast<char *>(Result), Block->second.Size);
  FUZZ_CHECK(Length < Block->second.Size, "a code is terminated inside its block");
  std::string Text(reinterpret_cast<char *>(Result), Length);
  PoolFree(Result);
  return Text;
}

std::string Describe(const Code &Value) { return Value ? "\"" + *Value + "\"" : "null"; }

void CheckOneOf(const Code &Got, std::initializer_list<Code> Allowed, const std::string &What) {
  for (const Code &Want : Allowed) {
    if (Got == Want) return;
  }
  fuzz::Fail(What + ": got " + Describe(Got) + ", want " + Describe(*Allowed.begin()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::FuzzInput Input(Data, Size);
  uint8_t Choices = Input.Byte();
  const bool Iso639 = Choices & 1;
  const bool HasVariable = Choices & 2;
  const bool InstallInstance = Choices & 4;
  const unsigned FailNth = Input.Byte() % 8;  // 0: every allocation succeeds
  std::string List = UpToZero(Input.Field('\n', 256));
  std::string Language = UpToZero(Input.Field('\n', 64));
  std::string Variable = Input.Field('\n', 300);  // raw bytes: zeros, no terminator, any size

  fuzz::ExactBlock ListBlock = fuzz::ExactBlock::Terminated(List);
  fuzz::ExactBlock LanguageBlock = fuzz::ExactBlock::Terminated(Language);
  const CHAR8 *SupportedLanguages = ListBlock.As<CHAR8>();
  const std::string Default = Iso639 ? "eng" : "en-US";
  const std::string VariableCandidate = HasVariable ? UpToZero(Variable) : "";
  const Code Want = ModelMatch(List, Iso639, {VariableCandidate, Default});
  const bool Failing = FailNth != 0;

  // Each step on a fresh firmware, with the chosen allocation failing within it.
  auto Step = [&](auto &&Body) {
    fuzz::Rig Rig;
    Rig.Attach();
    if (HasVariable) {
      Rig.Firmware.SetVariable(Iso639 ? u"Lang" : u"PlatformLang", EfiGlobalVariableGuid, Variable);
    }
    Rig.FailAllocationAfterNow(FailNth);
    Body(Rig);
  };

  // The platform's language, then the default. Under a failure the variable
  // may be unreadable and the copy may fail.
  Step([&](fuzz::Rig &Rig) {
    Code Selected = TakeCode(Rig, SelectLanguage(SupportedLanguages, Iso639, nullptr));
    if (!Failing) {
      CheckOneOf(Selected, {Want}, "SelectLanguage of the variable " + Describe(VariableCandidate));
    } else {
      CheckOneOf(Selected, {Want, ModelMatch(List, Iso639, {Default}), std::nullopt}, "SelectLanguage under a failure");
    }
  });

  // A given code counts only when it is well formed for the mode.
  BOOLEAN Valid = ValidateLanguageCode(LanguageBlock.As<CHAR8>(), Iso639);
  if (Iso639 && Valid) {
    FUZZ_CHECK(Language.size() == 3 && std::all_of(Language.begin(), Language.end(), [](char C) {
                 return C >= 'a' && C <= 'z';
               }), "an ISO 639-2 code is three lowercase letters");
  }
  Step([&](fuzz::Rig &Rig) {
    Code Given = TakeCode(Rig, SelectLanguage(SupportedLanguages, Iso639, LanguageBlock.As<CHAR8>()));
    Code WantGiven = Valid ? ModelMatch(List, Iso639, {Language}) : std::nullopt;
    if (Failing) {
      CheckOneOf(Given, {WantGiven, std::nullopt}, "SelectLanguage of a code under a failure");
    } else {
      CheckOneOf(Given, {WantGiven}, "SelectLanguage of a code");
    }
  });
  Step([&](fuzz::Rig &Rig) {
    const CHAR8 *const Candidates[] = {LanguageBlock.As<CHAR8>(), Default.c_str(), nullptr};
    Code Matched = TakeCode(Rig, MatchLanguage(SupportedLanguages, Iso639, Candidates));
    Code WantMatched = ModelMatch(List, Iso639, {Language, Default});
    if (Failing) {
      CheckOneOf(Matched, {WantMatched, std::nullopt}, "MatchLanguage under a failure");
    } else {
      CheckOneOf(Matched, {WantMatched}, "MatchLanguage");
    }
  });

  // Binding: an instance of the mode's protocol with this list is bound
  // exactly when the list selects a code; without one, nothing is bound.
  EFI_UNICODE_COLLATION_PROTOCOL Instance = {};
  Instance.SupportedLanguages = const_cast<CHAR8 *>(SupportedLanguages);
  Step([&](fuzz::Rig &Rig) {
    if (InstallInstance) {
      Rig.Firmware.Install(Rig.Firmware.NewHandle(),
                           Iso639 ? EfiUnicodeCollationProtocolGuid : EfiUnicodeCollation2ProtocolGuid, &Instance);
    }
    RuntimeContext.Collation = &BuiltinCollation;
    Rig.Attach();
    bool Bound = RuntimeContext.Collation == &Instance;
    FUZZ_CHECK(Bound || RuntimeContext.Collation == &BuiltinCollation, "only the fuzzer's instance can be bound");
    if (!Failing) {
      FUZZ_CHECK(Bound == (InstallInstance && Want.has_value()),
                 "bound " + std::to_string(Bound) + ", selected " + Describe(Want));
    }
  });
  return 0;
}
