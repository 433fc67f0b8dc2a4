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

// Returns the path's allocation count. Each run gets a fresh FIXTURE, whose
// Firmware member is the firmware the failure goes to.
template <typename FIXTURE, typename RUN, typename CHECK>
unsigned SweepFixtureAllocationFailures(RUN Run, CHECK Check) {
  using OUTCOME = decltype(Run(std::declval<FIXTURE &>()));
  unsigned Count = 0;
  OUTCOME Reference{};
  {
    FIXTURE Fixture;
    Reference = Run(Fixture);
    Count = Fixture.Firmware.Calls(Service::AllocatePool);
    EXPECT_TRUE(Fixture.Firmware.PoolBalanced()) << "with nothing failing";
  }
  for (unsigned Nth = 1; Nth <= Count + 1; Nth++) {
    SCOPED_TRACE("allocation " + std::to_string(Nth) + " of " + std::to_string(Count) + " fails");
    FIXTURE Fixture;
    Fixture.Firmware.FailAllocation(Nth);
    OUTCOME Got = Run(Fixture);
    EXPECT_TRUE(Fixture.Firmware.PoolBalanced());
    Check(Reference, Got, Nth > Count);
  }
  return Count;
}

struct FIRMWARE_ALONE {
  FakeFirmware Firmware;
};

template <typename RUN, typename CHECK>
unsigned SweepAllocationFailures(RUN Run, CHECK Check) {
  return SweepFixtureAllocationFailures<FIRMWARE_ALONE>([&](FIRMWARE_ALONE &Alone) { return Run(Alone.Firmware); },
                                                        Check);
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
