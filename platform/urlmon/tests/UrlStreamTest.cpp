// Blocking URL streams: local files only.
#include "kaxTestFolder.h"
#include "urlmon.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// A failed read marks the test as failed but does not stop it; the caller still gets whatever text
// was collected.
std::string readAll(IStream* s)
{
    std::string out;
    EXPECT_TRUE(kaxcom::ReadRest(s, 1 << 20, out));
    return out;
}

// Opens one file through four spellings of its URL, so each accepted form must lead to the same
// text.
TEST(UrlStream, OpensLocalFilesByFileUrl)
{
    std::filesystem::path dir = kaxtest::TestFolder() / "my scenes";
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the text is on file before any
    // URL is opened.
    std::ofstream(dir / "hull 50%.kac", std::ios::binary) << "scene text";
    const std::string folder = dir.string();
    std::string escaped; // the folder with its space written as %20
    for (char c : folder)
        escaped += c == ' ' ? std::string("%20") : std::string(1, c);

    // In "hull%2050%25" the first escape is %20, a space, followed by a literal "50", then %25
    // gives the percent sign. The second URL has an upper-case scheme, no host part and raw
    // spaces; the last two end in a fragment and a query that must be dropped.
    for (const std::string& url : {"file://" + escaped + "/hull%2050%25.kac", "FILE:" + folder + "/hull 50%25.kac",
                                   "file://localhost" + escaped + "/hull%2050%25.kac#view",
                                   "file://" + escaped + "/hull%2050%25%2Ekac?x=1"}) {
        IStream* s = nullptr;
        // Stops the test on failure, because the lines below use the stream.
        ASSERT_EQ(URLOpenBlockingStreamA(nullptr, url.c_str(), &s, 0, nullptr), S_OK) << url;
        EXPECT_EQ(readAll(s), "scene text") << url;
        // A count of 0 shows that the caller held the only reference.
        EXPECT_EQ(s->Release(), 0u);
    }
}

TEST(UrlStream, RefusesOtherSchemesDamagedUrlsAndMissingFiles)
{
    std::filesystem::path dir = kaxtest::TestFolder();
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "a.kac") << "x";
    const std::string d = dir.string();
    // The first URL names a file that exists, so its refusal comes from the scheme alone; "files"
    // checks that a mere prefix match with "file" is not enough.
    struct Case {
        std::string url;
        HRESULT hr;
    } cases[] = {
        {"http://localhost" + d + "/a.kac", INET_E_UNKNOWN_PROTOCOL},
        {"https://example.com/a.kac", INET_E_UNKNOWN_PROTOCOL},
        {"ftp://example.com/a.kac", INET_E_UNKNOWN_PROTOCOL},
        {"files://" + d + "/a.kac", INET_E_UNKNOWN_PROTOCOL},
        {d + "/a.kac", INET_E_INVALID_URL},                    // a path, not a URL
        {"file://server/share/a.kac", INET_E_INVALID_URL},     // another machine
        {"file:a.kac", INET_E_INVALID_URL},                    // relative
        {"file://" + d + "/a%2", INET_E_INVALID_URL},          // cut escape
        {"file://" + d + "/a%zz.kac", INET_E_INVALID_URL},     // not hex
        {"file://" + d + "/a.kac%00.txt", INET_E_INVALID_URL}, // would cut the name
        {"file://" + d + "/missing.kac", INET_E_RESOURCE_NOT_FOUND},
        {"file://" + d, INET_E_DOWNLOAD_FAILURE}, // a folder
    };
    for (const Case& c : cases) {
        // A non-null dummy that is never dereferenced: finding null afterwards proves that the
        // failing call cleared it.
        IStream* s = reinterpret_cast<IStream*>(1);
        EXPECT_EQ(URLOpenBlockingStreamA(nullptr, c.url.c_str(), &s, 0, nullptr), c.hr) << c.url;
        EXPECT_EQ(s, nullptr) << c.url;
    }
    // With both pointers null, the missing output pointer is reported first.
    EXPECT_EQ(URLOpenBlockingStreamA(nullptr, nullptr, nullptr, 0, nullptr), E_POINTER);
    IStream* s = nullptr;
    EXPECT_EQ(URLOpenBlockingStreamA(nullptr, nullptr, &s, 0, nullptr), E_INVALIDARG);
}

// Tries both sides of the bound: 268435456 bytes must open and 268435457 must be refused.
TEST(UrlStream, RefusesFilesAboveTheBound)
{
    std::filesystem::path dir = kaxtest::TestFolder();
    std::filesystem::create_directories(dir);
    // Sparse files: the size counts, not the blocks on disk.
    for (uint64_t size : {KAX_URL_STREAM_LIMIT, KAX_URL_STREAM_LIMIT + 1}) {
        std::filesystem::path file = dir / ("big" + std::to_string(size));
        // Creates the empty file first, since resize_file works only on an existing one.
        std::ofstream(file).close();
        std::filesystem::resize_file(file, size);
        IStream* s = nullptr;
        HRESULT hr = URLOpenBlockingStreamA(nullptr, ("file://" + file.string()).c_str(), &s, 0, nullptr);
        if (size > KAX_URL_STREAM_LIMIT) {
            EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE));
            EXPECT_EQ(s, nullptr);
        } else {
            ASSERT_EQ(hr, S_OK);
            s->Release();
        }
        std::filesystem::remove(file);
    }
}

} // namespace
