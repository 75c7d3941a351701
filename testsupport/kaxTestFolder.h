// A folder of the running test case's own for the files it writes. CTest runs every case as a
// process of its own, side by side, so two cases (or two runs of one) never share a file name.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace kaxtest {

namespace detail {

// Remembers the current case's folder and removes it when the case passes; a failing case leaves
// its files for a look.
class FolderKeeper : public testing::EmptyTestEventListener {
public:
    std::filesystem::path folder;

    void OnTestEnd(testing::TestInfo const &info) override
    {
        if (!folder.empty() && info.result()->Passed()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
        folder.clear();
    }
};

inline FolderKeeper &Keeper()
{
    // gtest owns and deletes the listener once it is appended.
    static FolderKeeper *keeper = [] {
        auto *k = new FolderKeeper;
        testing::UnitTest::GetInstance()->listeners().Append(k);
        return k;
    }();
    return *keeper;
}

} // namespace detail

// The case's folder below the build's test-data folder, named after the case and the process; empty
// when first asked for in a case.
inline std::filesystem::path TestFolder()
{
    detail::FolderKeeper &keeper = detail::Keeper();
    if (keeper.folder.empty()) {
        testing::TestInfo const *info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "no-case";
        for (char &c : name)
            if (c == '/')
                c = '_';
        name += "." + std::to_string(getpid());
        keeper.folder = std::filesystem::path(KAX_TEST_DATA_DIR) / name;
        std::filesystem::remove_all(keeper.folder);
        std::filesystem::create_directories(keeper.folder);
    }
    return keeper.folder;
}

// A file name in the case's folder.
inline std::string TestPath(std::string const &name)
{
    return (TestFolder() / name).string();
}

} // namespace kaxtest
