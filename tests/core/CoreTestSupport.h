// Shared helpers of the core tests: a world whose data directory is a scratch folder.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ScratchDir.h"
#include "support/WorldFixture.h"

namespace orbit::test {

// A world whose data directory is a scratch folder.
class CoreTest : public WorldTest {
protected:
  void SetUp() override { ResetWorld(); }
  void ResetWorld() {
    WorldOptions o;
    o.dataDir = dir.path();
    Reset(o);
  }
  ScratchDir dir;
};

}  // namespace orbit::test
