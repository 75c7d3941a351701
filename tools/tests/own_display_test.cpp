// tools/own-display.sh, run as CTest runs a window test program through it: what the program
// finds (its own server, no session bus), how its end is passed on, and the report of a case that
// runs long. Nothing of a run may outlive it: its folder goes, and its output ends when it does.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Outcome {
    std::string output;
    int status = -1; // as waitpid gives it
};

// Runs the wrapper with the given arguments through the shell, output and errors together.
Outcome wrapper(std::string const& arguments)
{
    std::string command = "exec " + std::string(KAX_SOURCE_DIR) + "/tools/own-display.sh " + arguments + " 2>&1";
    Outcome run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, got);
    run.status = ::pclose(pipe);
    return run;
}

// The text after "key=" up to the end of its line.
std::string valueOf(std::string const& output, std::string const& key)
{
    size_t at = output.find(key + "=");
    if (at == std::string::npos)
        return {};
    at += key.size() + 1;
    return output.substr(at, output.find('\n', at) - at);
}

bool exists(std::string const& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

TEST(OwnDisplay, TheProgramGetsAServerOfItsOwnAndNoSessionBus)
{
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/0/bus", 1);
    Outcome run = wrapper("-- sh -c 'echo display=$DISPLAY; echo bus=$DBUS_SESSION_BUS_ADDRESS; "
                      "echo runtime=$XDG_RUNTIME_DIR; xprop -root >/dev/null && echo server=answers'");
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
    std::string const display = valueOf(run.output, "display");
    EXPECT_NE(display, std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") << run.output;
    EXPECT_EQ(display.rfind(':', 0), 0u) << run.output;
    EXPECT_EQ(valueOf(run.output, "server"), "answers") << run.output;
    // The bus's address names a socket in the program's runtime folder that nobody serves.
    std::string const runtime = valueOf(run.output, "runtime");
    ASSERT_FALSE(runtime.empty()) << run.output;
    EXPECT_EQ(valueOf(run.output, "bus"), "unix:path=" + runtime + "/no-bus") << run.output;
    EXPECT_FALSE(exists(runtime)) << "the run's folder outlived it: " << runtime;
}

TEST(OwnDisplay, TheProgramsEndIsTheWrappers)
{
    struct Case {
        const char* program;
        bool signalled;
        int code; // exit status or signal
    } const cases[] = {
        {"true", false, 0},
        {"sh -c 'exit 3'", false, 3},
        {"sh -c 'kill -TERM $$'", true, SIGTERM},
        {"sh -c 'kill -ABRT $$'", true, SIGABRT},
    };
    for (Case const& c : cases) {
        Outcome run = wrapper(std::string("-- ") + c.program);
        SCOPED_TRACE(c.program);
        if (c.signalled) {
            ASSERT_TRUE(WIFSIGNALED(run.status)) << run.output;
            EXPECT_EQ(WTERMSIG(run.status), c.code);
        } else {
            ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
            EXPECT_EQ(WEXITSTATUS(run.status), c.code);
        }
    }
}

// A case still running at two thirds of its limit tells what it is doing; one that ends before
// says nothing, and the watch ends with the case (the output's end is read here only once every
// process that held it has gone).
TEST(OwnDisplay, ACaseThatRunsLongSaysWhatItsProcessesAreDoing)
{
    Outcome quick = wrapper("--time-limit 15 -- true");
    EXPECT_EQ(quick.output.find("still runs"), std::string::npos) << quick.output;

    Outcome slow = wrapper("--time-limit 15 -- sh -c 'echo runtime=$XDG_RUNTIME_DIR; sleep 12'");
    ASSERT_TRUE(WIFEXITED(slow.status)) << slow.output;
    EXPECT_EQ(WEXITSTATUS(slow.status), 0) << slow.output;
    EXPECT_NE(slow.output.find("own-display.sh: the case still runs after 10 s (its limit is 15 s): running sh"),
              std::string::npos)
        << slow.output;
    // The processes' states: the server and the program's sleep.
    EXPECT_NE(slow.output.find("Xvfb -displayfd"), std::string::npos) << slow.output;
    EXPECT_NE(slow.output.find("sleep 12"), std::string::npos) << slow.output;
    EXPECT_FALSE(exists(valueOf(slow.output, "runtime")));
}

} // namespace
