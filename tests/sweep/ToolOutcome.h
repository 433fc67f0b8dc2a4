// What a run of the tool left behind, and how a run with one allocation
// failing may differ from the reference: it may lose the one line whose
// print could not get its blocks, or, when the root bridge list could not
// be had, end with EFI_OUT_OF_RESOURCES having sent nothing and shown only
// lines that say so.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fake/AllocationSweep.h"
#include "tests/fake/FakeFirmware.h"

namespace fake {

struct ToolOutcome {
  std::vector<std::u16string> Pieces;
  std::string Log;
  EFI_STATUS Status = EFI_SUCCESS;
  bool Exited = false;
  bool operator==(const ToolOutcome &) const = default;
};

// The pieces in one line, for a failure's message.
inline std::string Joined(const std::vector<std::u16string> &Pieces) {
  std::string Text;
  for (const std::u16string &Piece : Pieces) Text += "\"" + Narrow(Piece) + "\"";
  return Text;
}

inline ToolOutcome ToolOutcomeOf(FakeFirmware &Firmware, const RunResult &Result) {
  return {Firmware.ConOut.Pieces(), Describe(Firmware.Ec.Log), Result.Status, Result.Exited};
}

// OutOfResourcesLines: every line that may report the failed allocation, in
// the order they would come.
inline void ExpectToolOutcome(const ToolOutcome &Want, const ToolOutcome &Got, bool Last,
                              const std::vector<std::u16string> &OutOfResourcesLines) {
  if (Last) {
    EXPECT_EQ(Got, Want);
    return;
  }
  EXPECT_EQ(Got.Exited, Want.Exited);
  if (Got.Status == EFI_OUT_OF_RESOURCES && Want.Status != EFI_OUT_OF_RESOURCES) {
    EXPECT_EQ(Got.Log, "");
    EXPECT_TRUE(IsSubsequence(Got.Pieces, OutOfResourcesLines)) << Joined(Got.Pieces);
    return;
  }
  EXPECT_EQ(Got.Status, Want.Status);
  EXPECT_EQ(Got.Log, Want.Log);
  EXPECT_TRUE(IsSubsequence(Got.Pieces, Want.Pieces)) << Joined(Got.Pieces) << " from " << Joined(Want.Pieces);
  EXPECT_GE(Got.Pieces.size() + 1, Want.Pieces.size()) << "more than one line lost";
}

}  // namespace fake
