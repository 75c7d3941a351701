// The fixture of the XVL3 read tests: a kernel world per case and reads of hand-written
// documents held in memory.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "brError.h"
#include "brFileXVL3SaxRead.h"
#include "brKernelObj.h"
#include "brModel.h"
#include "brPropOp.h"
#include "brTopo.h"
#include "brWorld.h"

class SaxRead : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(brStartKernel(), 0);
    ASSERT_TRUE(brPropOp::Cur());
  }
  void TearDown() override {
    brWorld::Cleanup(brCurWorld);
    brWorld::Close();
  }
  // The model read, or null when the read failed (the world keeps no model then).
  // Into the given model when one is given, else into a new one.
  brModel *Read(std::string const &doc, int flags = 1, int *content = nullptr, brModel *into = nullptr) {
    brFileXVL3SaxRead ctx(nullptr, nullptr);
    try {
      return ctx.ParseMemory(into, doc.data(), static_cast<long>(doc.size()), flags, nullptr,
                             content);
    } catch (brError const &e) {
      lastError = e.ErrName() ? e.ErrName() : "";
      lastSite = std::string(e.File() ? e.File() : "") + ":" + std::to_string(e.Line());
      return nullptr;
    }
  }
  int Models() const { return brCurWorld->AllMdl().Size(); }
  static int Count(brShell *s, int what) {
    int n = 0;
    if (what == 0)
      for (brFace *f = s->TopFc(); f; f = f->NextFc()) n++;
    else if (what == 1)
      for (brEdge *e = s->TopEd(); e; e = e->NextEd()) n++;
    else
      for (brVertex *v = s->TopVx(); v; v = v->NextVx()) n++;
    return n;
  }
  // The whole read with the assembly after the parse, from memory.
  brModel *ReadAll(std::string const &doc, int flags = 1, brModel *into = nullptr,
                   brGroup *group = nullptr) {
    brFileXVL3SaxRead ctx(&userNums, &userTexts);
    try {
      return ctx.ReadMemory(into, group, doc.data(), static_cast<long>(doc.size()), flags,
                            nullptr, nullptr);
    } catch (brError const &e) {
      lastError = e.ErrName() ? e.ErrName() : "";
      lastSite = std::string(e.File() ? e.File() : "") + ":" + std::to_string(e.Line());
      return nullptr;
    }
  }
  std::string lastError;
  std::string lastSite;  // module and line of the last failure
  brArray<int> userNums;
  brArray<brArray<char>> userTexts;
};

