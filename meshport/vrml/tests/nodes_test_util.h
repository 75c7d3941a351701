// Helpers of the node tests: scenes read from text through the partition, output into a string, and a
// small probe node that records the events it receives.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "SgNode.h"
#include "SgPartition.h"
#include "SgRouter.h"
#include "SgStream.h"
#include "kaxTestFolder.h"

namespace nodes_test {

// A new file name in the case's own folder.
inline std::string UniqueDataPath()
{
    static int serial = 0;
    return kaxtest::TestPath("nodes_" + std::to_string(++serial) + ".wrl");
}

// A partition loaded from a file, with what the load printed.
struct LoadedFile {
    explicit LoadedFile(std::string file)
        : path(std::move(file))
    {
        testing::internal::CaptureStderr();
        status = partition.Load(path.c_str());
        err = testing::internal::GetCapturedStderr();
    }
    template <class T>
    T* Def(const char* label)
    {
        return static_cast<T*>(partition.FindLabel(label));
    }
    std::string path;
    SgPartition partition;
    int status = -1;
    std::string err;
};

// Writes the text to a file of the test data folder that no other case uses; its path.
inline std::string WriteScene(const std::string& text)
{
    std::string path = UniqueDataPath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    return path;
}

// A scene read from text (written to a file of the test data folder first), with what it printed.
struct Scene : LoadedFile {
    explicit Scene(const std::string& text)
        : LoadedFile(WriteScene(text))
    {
    }
    template <class T>
    T* Root(int i) const
    {
        return static_cast<T*>(partition.RootNode(i));
    }
};

// A scene fixture file of tests/data, read as it stands.
struct Fixture : LoadedFile {
    explicit Fixture(const std::string& file)
        : LoadedFile(std::string(VRML_NODES_DATA) + "/" + file)
    {
    }
};

class StringStream : public SgOutStream {
public:
    int Output(const char* text) override
    {
        text_ += text;
        return 0;
    }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// Runs the call with standard error captured and returns what it printed.
template <class F>
std::string Stderr(F&& call)
{
    testing::internal::CaptureStderr();
    call();
    return testing::internal::GetCapturedStderr();
}

// Exposed members x (SFVec3f), f (SFFloat), b (SFBool), t (SFTime) and r (SFRotation), a plain field p
// (SFInt32), the special eventIn ping; records every OwnerMemberChanged and ExecSpecialEvent.
class Probe : public SgNode {
public:
    Probe()
    {
        RegisterMember("x", &x, 0);
        RegisterMember("f", &f, 0);
        RegisterMember("p", &p, 1);
        RegisterMember("b", &b, 0);
        RegisterMember("t", &t, 0);
        RegisterMember("r", &r, 0);
        RegisterMember("v", &v, 0);
        RegisterEventIn("ping");
        RegisterDone();
    }
    ~Probe() override { ReleaseMemberNodes(); }
    const char* ClassName() const override { return "Probe"; }
    int ExecSpecialEvent(const char* name, SgField*, SgRouter*) override
    {
        specials.push_back(name);
        return specialResult;
    }
    int OwnerMemberChanged(const char* name, SgField*) override
    {
        changes.push_back(name ? name : "");
        return 0;
    }

    SgSFVec3f x;
    SgSFFloat f;
    SgSFInt p;
    SgSFBool b;
    SgSFTime t;
    SgSFRotation r;
    SgMFVec3f v;
    std::vector<std::string> specials;
    std::vector<std::string> changes;
    int specialResult = 0;
};

inline void ExpectVec(const SgVec3f& v, float x, float y, float z, float tol = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

}  // namespace nodes_test
