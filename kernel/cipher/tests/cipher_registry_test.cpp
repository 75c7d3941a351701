// Registry text lookup: string values come back, everything else is the empty string.
#include "kaxCipherRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Run by hand, the program must not write into the user's own registry.
void UseTestRegistry()
{
    // A path already set in KAX_REGISTRY is kept, so a test runner can choose its own file.
    if (!std::getenv("KAX_REGISTRY"))
        setenv("KAX_REGISTRY", KAX_TEST_DATA_DIR "/cipher_tests.registry", 1);
}

// Stores exactly the bytes given, so a value has a zero terminator only if the caller put one in
// the string. ASSERT_EQ leaves just this function: after a failed write the test still goes on to
// its expectations.
void SetValue(const char *key, const char *name, DWORD type, const std::string &bytes)
{
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(h, name, 0, type, reinterpret_cast<const BYTE *>(bytes.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(h);
}

TEST(CipherRegistry, StringValuesOnly)
{
    UseTestRegistry();
    const char *key = "SOFTWARE\\Orvel\\Stellarix+2.5";
    // Fourteen characters plus the literal's terminator make 15.
    SetValue(key, "INSTALLDIR", REG_SZ, std::string("/opt/stellarix", 15));
    SetValue(key, "Unterminated", REG_SZ, "abc");
    // The length is spelled out because a plain literal would end at its first zero byte.
    SetValue(key, "Number", REG_DWORD, std::string("\x01\x00\x00\x00", 4));
    SetValue(key, "Long", REG_SZ, std::string(300, 'x') + '\0');
    // 259 characters and a terminator make 260 bytes, which must come back whole; the 301 bytes of
    // Long must give the empty string.
    SetValue(key, "Longest", REG_SZ, std::string(259, 'y') + '\0');

    EXPECT_TRUE(gGetStringFromRegistry(HKEY_LOCAL_MACHINE, key, "INSTALLDIR") == "/opt/stellarix");
    // Key and value name in another case must find the same value.
    EXPECT_TRUE(gGetStringFromRegistry(HKEY_LOCAL_MACHINE, "software\\orvel\\stellarix+2.5", "installdir") ==
                "/opt/stellarix");
    EXPECT_TRUE(gGetStringFromRegistry(HKEY_LOCAL_MACHINE, key, "Unterminated") == "abc");
    EXPECT_TRUE(gGetStringFromRegistry(HKEY_LOCAL_MACHINE, key, "Longest") == std::string(259, 'y').c_str());
    EXPECT_TRUE(gGetStringFromRegistry(HKEY_LOCAL_MACHINE, key, "Number") == "");
    EXPECT_TRUE(gGetStringFromRegistry(HKEY_LOCAL_MACHINE, key, "Long") == "");
    EXPECT_TRUE(gGetStringFromRegistry(HKEY_LOCAL_MACHINE, key, "Missing") == "");
    EXPECT_TRUE(gGetStringFromRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nobody", "INSTALLDIR") == "");
}

} // namespace
