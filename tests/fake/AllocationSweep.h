// Fails each allocation of a path in turn. One run with nothing failing is
// the reference and counts the path's allocations; then, for every N from 1
// to one past that count, a run on a fresh firmware fails the Nth. Every run
// must give back each pool block exactly once; Check judges a run's outcome
// against the reference's (Last: the failure fell past the path's end, so
// the outcome must be the reference's).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/fake/FakeFirmware.h"

namespace fake {

// Returns the path's allocation count.
template <typename RUN, typename CHECK>
unsigned SweepAllocationFailures(RUN Run, CHECK Check) {
  using OUTCOME = decltype(Run(std::declval<FakeFirmware &>()));
  unsigned Count = 0;
  OUTCOME Reference{};
  {
    FakeFirmware Firmware;
    Reference = Run(Firmware);
    Count = Firmware.Calls(Service::AllocatePool);
    EXPECT_TRUE(Firmware.PoolBalanced()) << "with nothing failing";
  }
  for (unsigned Nth = 1; Nth <= Count + 1; Nth++) {
    SCOPED_TRACE("allocation " + std::to_string(Nth) + " of " + std::to_string(Count) + " fails");
    FakeFirmware Firmware;
    Firmware.FailAllocation(Nth);
    OUTCOME Got = Run(Firmware);
    EXPECT_TRUE(Firmware.PoolBalanced());
    Check(Reference, Got, Nth > Count);
  }
  return Count;
}

// Whether Got is Want with some of its pieces missing and nothing added.
template <typename PIECE>
bool IsSubsequence(const std::vector<PIECE> &Got, const std::vector<PIECE> &Want) {
  size_t At = 0;
  for (const PIECE &Piece : Got) {
    while (At < Want.size() && !(Want[At] == Piece)) At++;
    if (At == Want.size()) return false;
    At++;
  }
  return true;
}

}  // namespace fake
