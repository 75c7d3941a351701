// Helpers of the second-reader tests: the verdicts of Coin3D and of this runtime on one file.
#pragma once

#include <gtest/gtest.h>

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/errors/SoDebugError.h>
#include <Inventor/errors/SoReadError.h>
#include <Inventor/nodes/SoSeparator.h>

#include <string>

#include "SgPartition.h"

namespace coin_test {

inline void Quiet(const SoError*, void*) {}

// Starts Coin3D with its read-error reports silenced: Coin reports its errors itself, and the verdict
// is what counts here.
inline void InitQuietly()
{
    SoDB::init();
    SoReadError::setHandlerCallback(Quiet, nullptr);
    SoDebugError::setHandlerCallback(Quiet, nullptr);
}

inline bool CoinReads(const std::string& path)
{
    SoInput in;
    if (!in.openFile(path.c_str()))
        return false;
    SoSeparator* root = SoDB::readAll(&in);
    if (!root)
        return false;
    root->ref();
    root->unref();
    return true;
}

// Our verdict: the file loads, has nodes, and no statement of it was refused.
inline bool WeAccept(const std::string& path)
{
    SgPartition p;
    testing::internal::CaptureStderr();
    int status = p.Load(path.c_str());
    std::string err = testing::internal::GetCapturedStderr();
    return status == 0 && err.empty() && !p.LoadError()[0] && p.NumRootNodes() > 0;
}

}  // namespace coin_test
