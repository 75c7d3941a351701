#pragma once
// The rules by which the editor tells scene files apart, names its window after the scene, checks
// its command line and takes a path handed over by a second instance.
#include <string>
#include <vector>

#include "windows.h"

// The name of the single-instance marks (mutex and window property) for the program on a display:
// the program's name, '@' and the display without its screen number (":0.1" counts as ":0");
// the program's name alone without a display. One instance runs per user and display.
std::string InstanceName(std::string const &program, char const *display);

// The copy-data word a second instance sends its path with.
constexpr ULONG_PTR kHandOverData = 33882;

// Whether the name's last three characters are "kax" (any letter case): saved enciphered.
bool IsCipherName(std::string const &path);
// Whether the name's last three characters are "kac" or "kax" (any letter case).
bool IsSceneName(std::string const &path);

enum class CommandLineKind { Empty, Scene, Refused };
// Takes the raw command line; removes a pair of enclosing double quotes from it. Refused when a
// non-empty line does not end in "kac" or "kax" (any letter case).
CommandLineKind CheckCommandLine(std::string &line);

// The window title for a scene path: the part after the last '\', else after the last '/', else
// the whole path.
std::string TitleForPath(std::string const &path);

// The three-letter extensions of a file-dialog filter, one per "|*." entry.
std::vector<std::string> CollectExtensions(char const *filter);
// The file name with the extension of the current filter (index from 1) in place of its own;
// false when the name keeps what it was (no '.' inside it, no extensions or index 0).
bool NameWithFilterExtension(std::string const &name, std::vector<std::string> const &extensions,
                             unsigned filterIndex, std::string &result);

// Every extension the filter's patterns name, in order: "*.wrl;*.wrl.gz" gives "wrl" and "wrl.gz".
std::vector<std::string> CollectPatternExtensions(char const *filter);
// Whether the name ends in '.' and one of the list's extensions (any letter case); a listed
// double extension such as "wrl.gz" counts whole.
bool HasListedExtension(std::string const &name, std::vector<std::string> const &extensions);

// A path as a message box shows it: on lines of at most `width` characters (UTF-8), broken after
// its separators where it can be, so that a long path does not widen the box past the screen and
// the file's name, which ends it, always shows whole (a part wider than a line is broken at the
// width).
constexpr size_t kMessagePathWidth = 64;
std::string PathForMessage(std::string const &path, size_t width = kMessagePathWidth);

// The record a second instance sends: the path with its terminating zero.
COPYDATASTRUCT MakeHandOver(std::string const &path);
// The path of a hand-over record. Only a record with the hand-over word whose bytes hold a zero
// is taken; anything else another program may send is refused.
bool PathFromHandOver(COPYDATASTRUCT const *record, std::string &path);
