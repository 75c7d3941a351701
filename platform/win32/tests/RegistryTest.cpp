/*
 * Exercises the registry calls of windows.h against a registry kept in one file, whose path comes
 * from the KAX_REGISTRY environment variable. The fixture points that variable at a new folder
 * before each test, and its two helpers open and close their own handle per call, so a value
 * passes from one to the other through the registry alone. The first tests go through the API for
 * round trips, missing names, buffer sizes and handles. Others put raw bytes, a fifo or a folder
 * at the path, or let the kaxreg program write, and then read through the same API.
 */
#include "windows.h"
#include "win32TestSupport.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

const char kInstallKey[] = "SOFTWARE\\Orvel\\Stellarix+2.5";

// Every test gets its own registry file.
class Win32Registry : public ::testing::Test {
protected:
    // The test framework calls this before each test body. The registry file itself is not
    // created, so a test starts with a path where nothing exists yet. The last argument of setenv
    // must be 1, or the path set by an earlier test in the same process would stay in force.
    void SetUp() override
    {
        dir_ = kaxtest::freshFolder();
        file_ = dir_ / "registry";
        setenv("KAX_REGISTRY", file_.c_str(), 1);
    }

    // Creates the key if it is missing, stores one string and returns the first error code met.
    // The length passed includes the terminator, so "/x" is stored as 3 bytes.
    LONG setString(HKEY root, const char* key, const char* name, const std::string& text)
    {
        HKEY k = nullptr;
        LONG rc = RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr);
        // No key was opened, so there is no handle to close on this path.
        if (rc != ERROR_SUCCESS)
            return rc;
        rc = RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>(text.size() + 1));
        // Closed whether or not the value was stored; rc still holds the result of the store.
        RegCloseKey(k);
        return rc;
    }

    // The value as the kernel reads it: open for reading, query into a 260-byte buffer.
    LONG query(HKEY root, const char* key, const char* name, std::string& text, DWORD& type)
    {
        HKEY k = nullptr;
        LONG rc = RegOpenKeyExA(root, key, 0, KEY_READ, &k);
        if (rc != ERROR_SUCCESS)
            return rc;
        char buf[260] = {};
        // Goes in as the room in buf and comes back as the number of bytes of the value.
        DWORD size = sizeof buf;
        rc = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
        RegCloseKey(k);
        // On failure text keeps whatever the caller had in it, so the return code has to be
        // checked first. On success it includes the terminator: "/kept" arrives as 6 bytes, which
        // is why several tests compare through c_str().
        if (rc == ERROR_SUCCESS)
            text.assign(buf, size);
        return rc;
    }

    std::filesystem::path dir_;
    std::filesystem::path file_;
};

TEST_F(Win32Registry, StringRoundTripIgnoresCaseOfNames)
{
    ASSERT_EQ(setString(HKEY_LOCAL_MACHINE, kInstallKey, "INSTALLDIR", "/opt/stellarix"), ERROR_SUCCESS);
    std::string text;
    DWORD type = 0;
    // Both the key path and the value name differ in case from what was written, so an exact
    // comparison of either would fail here.
    ASSERT_EQ(query(HKEY_LOCAL_MACHINE, "software\\orvel\\STELLARIX+2.5", "installdir", text, type), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(text, std::string("/opt/stellarix", 15)); // the size counts the terminator
    // The two roots are separate trees.
    EXPECT_EQ(query(HKEY_CURRENT_USER, kInstallKey, "INSTALLDIR", text, type), ERROR_FILE_NOT_FOUND);
}

TEST_F(Win32Registry, ValuesOfEveryKindSurviveTheFile)
{
    HKEY k = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orvel\\Kinds", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &k, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    // The text contains characters that the file's own syntax uses, such as quotes, brackets, the
    // equals sign and line breaks, plus a control byte and multi-byte letters. Written without
    // escaping, it would break the line it stands on.
    const std::string awkward = "line1\nline2\t\"quoted\" \\back\\ \x01 end ]=[ 한글";
    const DWORD number = 0xdeadbeef;
    // Starts with a zero and has a line break and a quote inside, so code that treats the bytes as
    // text would cut it short.
    const BYTE blob[] = {0, 1, 2, 0xff, '\n', '"'};
    ASSERT_EQ(RegSetValueExA(k, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(awkward.c_str()),
                             static_cast<DWORD>(awkward.size() + 1)),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(k, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(k, "Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
    // The empty name is the key's default value, read back below with a null name. The length 8 is
    // the seven letters plus the terminator.
    ASSERT_EQ(RegSetValueExA(k, "", 0, REG_SZ, reinterpret_cast<const BYTE*>("default"), 8), ERROR_SUCCESS);
    // Stored without its terminator, a string still comes back terminated.
    ASSERT_EQ(RegSetValueExA(k, "Unterminated", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3), ERROR_SUCCESS);
    RegCloseKey(k);

    // Reopened under another case after the writing handle was closed, so the reads below do not
    // lean on that handle's state.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\ORVEL\\KINDS", 0, KEY_READ, &k), ERROR_SUCCESS);
    BYTE buf[256];
    DWORD type = 0, size = sizeof buf;
    ASSERT_EQ(RegQueryValueExA(k, "text", nullptr, &type, buf, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf)), awkward);
    // The previous query overwrote size with the length of its value. Without this reset the next
    // query would be told that the buffer is only that large.
    size = sizeof buf;
    ASSERT_EQ(RegQueryValueExA(k, "NUMBER", nullptr, &type, buf, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    ASSERT_EQ(size, 4u);
    DWORD got;
    // Copied out instead of read through a cast pointer, because buf is a byte array with no
    // promise of alignment for a DWORD.
    memcpy(&got, buf, 4);
    EXPECT_EQ(got, number);
    size = sizeof buf;
    ASSERT_EQ(RegQueryValueExA(k, "Blob", nullptr, &type, buf, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    // Both strings are built with explicit lengths, since the blob's first byte is zero and a
    // plain C string would be empty.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), size), std::string(reinterpret_cast<const char*>(blob), 6));
    size = sizeof buf;
    ASSERT_EQ(RegQueryValueExA(k, nullptr, nullptr, &type, buf, &size), ERROR_SUCCESS);
    EXPECT_STREQ(reinterpret_cast<char*>(buf), "default");
    size = sizeof buf;
    ASSERT_EQ(RegQueryValueExA(k, "Unterminated", nullptr, &type, buf, &size), ERROR_SUCCESS);
    // Three bytes were stored, and the terminator added on reading makes four.
    EXPECT_EQ(size, 4u);
    EXPECT_STREQ(reinterpret_cast<char*>(buf), "abc");
    RegCloseKey(k);
}

TEST_F(Win32Registry, MissingKeysAndValues)
{
    // Starts out non-null so that the check for nullptr proves the failed open cleared it.
    HKEY k = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kInstallKey, 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(k, nullptr);
    // From here on the key exists, so the first query below fails on the value name and the second
    // on the sub-key.
    ASSERT_EQ(setString(HKEY_LOCAL_MACHINE, kInstallKey, "INSTALLDIR", "/x"), ERROR_SUCCESS);
    std::string text;
    DWORD type;
    EXPECT_EQ(query(HKEY_LOCAL_MACHINE, kInstallKey, "Projection", text, type), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(query(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvel\\Stellarix+2.5\\Font", "Name", text, type),
              ERROR_FILE_NOT_FOUND);
    // A parent of a written key exists; a sibling does not.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvel", 0, KEY_READ, &k), ERROR_SUCCESS);
    RegCloseKey(k);
    // The name begins with that of an existing key, so a lookup that compared just the prefix
    // would find it by mistake.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvelx", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
}

TEST_F(Win32Registry, SmallBufferAnswersSizeNeeded)
{
    ASSERT_EQ(setString(HKEY_LOCAL_MACHINE, kInstallKey, "INSTALLDIR", "0123456789"), ERROR_SUCCESS);
    HKEY k;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kInstallKey, 0, KEY_READ, &k), ERROR_SUCCESS);
    DWORD size = 0;
    // A null buffer asks for the size alone and counts as success: ten digits plus the terminator
    // give 11.
    EXPECT_EQ(RegQueryValueExA(k, "INSTALLDIR", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 11u);
    // Filled with a known letter so that a partial copy would show. Four bytes are too few for the
    // 11 needed, so the call must report the full size and leave the first byte as it was.
    char small[4] = {'x', 'x', 'x', 'x'};
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(k, "INSTALLDIR", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 11u);
    EXPECT_EQ(small[0], 'x');
    RegCloseKey(k);
}

TEST_F(Win32Registry, StaleAndForgedHandlesAreRefused)
{
    ASSERT_EQ(setString(HKEY_LOCAL_MACHINE, kInstallKey, "INSTALLDIR", "/x"), ERROR_SUCCESS);
    HKEY k;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kInstallKey, 0, KEY_READ, &k), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    // The handle value is unchanged in k, but it stopped being valid with the first close. Closing
    // or querying it again must give an error, not reach a released key.
    EXPECT_EQ(RegCloseKey(k), ERROR_INVALID_HANDLE);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(k, "INSTALLDIR", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(reinterpret_cast<HKEY>(0x1234567), "x", nullptr, nullptr, nullptr, &size),
              ERROR_INVALID_HANDLE);
}

// Damaged files read as missing keys and never crash; writing keeps the damaged file aside.
TEST_F(Win32Registry, DamagedFileReadsAsMissingKeys)
{
    // Four kinds of damage: a binary header, a first line with version 2, no version line at all,
    // and a very long run of brackets. The first needs its explicit length of 17, because the
    // literal contains zero bytes.
    const std::string damaged[] = {
        std::string("\x7f" "ELF\x02\x01\x01\0\0\0garbage", 17),
        "KAXREG 2\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvel\\Stellarix+2.5]\n\"INSTALLDIR\"=sz:\"/x\"\n",
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvel\\Stellarix+2.5]\n\"INSTALLDIR\"=sz:\"/x\"\n",
        std::string(100000, '['),
    };
    for (const std::string& bytes : damaged) {
        kaxtest::writeBytes(file_, bytes);
        std::string text;
        DWORD type;
        EXPECT_EQ(query(HKEY_LOCAL_MACHINE, kInstallKey, "INSTALLDIR", text, type), ERROR_FILE_NOT_FOUND);
    }
    // A write over a damaged file succeeds, and the old bytes move to a name ending in ".damaged".
    // They equal the last entry, as that is what the loop's final pass left in the file.
    ASSERT_EQ(setString(HKEY_LOCAL_MACHINE, kInstallKey, "INSTALLDIR", "/new"), ERROR_SUCCESS);
    EXPECT_EQ(kaxtest::readBytes(file_.string() + ".damaged"), damaged[3]);
}

TEST_F(Win32Registry, PathThatIsNoFileReadsEmptyAndRefusesWrites)
{
    const std::filesystem::path fifo = dir_ / "fifo";
    // Opening a fifo for reading normally blocks until a writer appears, so a reader that simply
    // opened the path would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path folder = dir_ / "folder";
    std::filesystem::create_directory(folder);
    for (const auto& path : {fifo, folder}) {
        setenv("KAX_REGISTRY", path.c_str(), 1);
        std::string text;
        DWORD type;
        EXPECT_EQ(query(HKEY_LOCAL_MACHINE, kInstallKey, "INSTALLDIR", text, type), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(setString(HKEY_LOCAL_MACHINE, kInstallKey, "INSTALLDIR", "/x"), ERROR_CANTWRITE);
    }
    // Renaming a new file over the path would have replaced the fifo, so both objects must still
    // be what they were after the refused writes.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(Win32Registry, DamagedLinesAreSkippedOthersKept)
{
    // One good value sits among bad lines: a value before any key, a missing end quote, a letter
    // that is no hex digit, nine digits for a dword, and an unknown root. The good line ends in a
    // carriage return and must still be accepted.
    kaxtest::writeBytes(file_, "KAXREG 1\n"
                               "\"Orphan\"=sz:\"before any key\"\n"
                               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvel\\Stellarix+2.5]\n"
                               "\"Broken\"=sz:\"no end quote\n"
                               "\"BadHex\"=hex(3):0g\n"
                               "\"BadDword\"=dword:123456789\n"
                               "\"INSTALLDIR\"=sz:\"/kept\"\r\n"
                               "[NOT_A_ROOT\\x]\n"
                               "\"Lost\"=dword:00000001\n"
                               "[HKEY_LOCAL_MACHINE\\%zz]\n");
    std::string text;
    DWORD type;
    ASSERT_EQ(query(HKEY_LOCAL_MACHINE, kInstallKey, "INSTALLDIR", text, type), ERROR_SUCCESS);
    EXPECT_STREQ(text.c_str(), "/kept");
    // "Lost" is looked up under the install key because it follows a bad header. If that header
    // were merely ignored, the value would land in the key before it.
    for (const char* name : {"Orphan", "Broken", "BadHex", "BadDword", "Lost"})
        EXPECT_EQ(query(HKEY_LOCAL_MACHINE, kInstallKey, name, text, type), ERROR_FILE_NOT_FOUND) << name;
}

TEST_F(Win32Registry, WritesLeaveNoTemporaryFiles)
{
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(setString(HKEY_CURRENT_USER, "Software\\Orvel\\Many", ("v" + std::to_string(i)).c_str(), "x"),
                  ERROR_SUCCESS);
    // After twenty writes the folder may hold the registry and its lock file, and nothing else.
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
        std::string name = e.path().filename().string();
        EXPECT_TRUE(name == "registry" || name == "registry.lock") << name;
    }
}

TEST_F(Win32Registry, DeleteAndEnumerate)
{
    // "B" is created first and has the smaller byte value (66 against 97 for 'a'), yet "a" must
    // come out first below. The order is therefore by name without regard to case.
    ASSERT_EQ(setString(HKEY_CURRENT_USER, "Software\\Orvel\\B", "x", "1"), ERROR_SUCCESS);
    ASSERT_EQ(setString(HKEY_CURRENT_USER, "Software\\Orvel\\a", "y", "2"), ERROR_SUCCESS);
    ASSERT_EQ(setString(HKEY_CURRENT_USER, "Software\\Orvel\\a\\Deep", "z", "3"), ERROR_SUCCESS);
    HKEY k;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Orvel", 0, KEY_READ, &k), ERROR_SUCCESS);
    char name[64];
    DWORD len = sizeof name;
    ASSERT_EQ(RegEnumKeyExA(k, 0, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "a");
    len = sizeof name;
    ASSERT_EQ(RegEnumKeyExA(k, 1, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "B");
    len = sizeof name;
    // "Deep" lies one level further down and is not counted, so index 2 is already past the end.
    EXPECT_EQ(RegEnumKeyExA(k, 2, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

    EXPECT_EQ(RegDeleteKeyA(k, "a"), ERROR_ACCESS_DENIED); // still has a sub-key
    EXPECT_EQ(RegDeleteKeyA(k, "A\\DEEP"), ERROR_SUCCESS);
    // Works now that "Deep" is gone, although the key still holds the value "y": sub-keys block a
    // delete, values do not.
    EXPECT_EQ(RegDeleteKeyA(k, "a"), ERROR_SUCCESS);
    HKEY gone;
    EXPECT_EQ(RegOpenKeyExA(k, "a", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);

    HKEY b;
    ASSERT_EQ(RegOpenKeyExA(k, "b", 0, KEY_ALL_ACCESS, &b), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(b, "X"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(b, "X"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(b);
    RegCloseKey(k);
}

// The install step writes through kaxreg; the programs then read the value.
TEST_F(Win32Registry, KaxregToolSetsAndGets)
{
    const std::string tool = std::string(KAX_STAGE_DIR) + "/bin/kaxreg";
    // The child inherits KAX_REGISTRY and so writes this test's file. No shell is involved, so the
    // path with a space stays one argument.
    EXPECT_EQ(kaxtest::runProgram({tool, "set", "HKLM", kInstallKey, "INSTALLDIR", "/srv/with space"}), 0);
    std::string text;
    DWORD type;
    ASSERT_EQ(query(HKEY_LOCAL_MACHINE, kInstallKey, "INSTALLDIR", text, type), ERROR_SUCCESS);
    EXPECT_STREQ(text.c_str(), "/srv/with space");
    // Another process's write is seen by the next read, even at the same length.
    EXPECT_EQ(kaxtest::runProgram({tool, "set", "HKLM", kInstallKey, "INSTALLDIR", "/srv/with SPACE"}), 0);
    ASSERT_EQ(query(HKEY_LOCAL_MACHINE, kInstallKey, "INSTALLDIR", text, type), ERROR_SUCCESS);
    EXPECT_STREQ(text.c_str(), "/srv/with SPACE");
    EXPECT_EQ(kaxtest::runProgram({tool, "get", "HKEY_LOCAL_MACHINE", kInstallKey, "installdir"}), 0);
    // The exit status separates the cases: 0 for success, 1 for a value that is not there, 2 for
    // an unknown root name.
    EXPECT_EQ(kaxtest::runProgram({tool, "get", "HKLM", kInstallKey, "Missing"}), 1);
    EXPECT_EQ(kaxtest::runProgram({tool, "set", "HKXX", kInstallKey, "A", "b"}), 2);
}

} // namespace
