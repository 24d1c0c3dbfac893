// Runs a program with a home folder and data folders of its own, made for the run and
// removed after it. Build steps that load the plug-in (JUCE writes the LV2 manifest by
// instantiating it) would otherwise read the user's presets and settings and write the
// user's log before anything is installed.
//
//     sublane-temporary-home [--system-data FOLDER] PROGRAM [ARGUMENTS...]
//
// --system-data names the folder the plug-in takes its factory presets from; without it
// the plug-in finds none. Built with SUBLANE_WRAPPED_PROGRAM, that program is run and
// every argument is passed on to it. The exit status is the program's.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    std::vector<std::string> command;
    std::string systemData;
    int first = 1;

#ifdef SUBLANE_WRAPPED_PROGRAM
    command.emplace_back(SUBLANE_WRAPPED_PROGRAM);
#else
    if (argc > 2 && std::string(argv[1]) == "--system-data")
    {
        systemData = fs::absolute(argv[2]).string();
        first = 3;
    }
#endif

    for (int i = first; i < argc; ++i)
        command.emplace_back(argv[i]);

    if (command.empty())
    {
        std::fprintf(stderr, "usage: %s [--system-data FOLDER] PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }

    auto pattern = (fs::temp_directory_path() / "sublane-home-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
    {
        std::perror("sublane-temporary-home: mkdtemp");
        return 1;
    }

    const fs::path root = pattern;
    const auto folder = [&root](const char* name)
    {
        fs::create_directories(root / name);
        return (root / name).string();
    };

    setenv("HOME", folder("home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", folder("config").c_str(), 1);
    setenv("XDG_DATA_HOME", folder("data").c_str(), 1);
    setenv("XDG_CACHE_HOME", folder("cache").c_str(), 1);
    setenv("XDG_DATA_DIRS", folder("data-dirs").c_str(), 1);
    setenv("SUBLANE_SYSTEM_DATA_DIR", systemData.empty() ? folder("system").c_str() : systemData.c_str(), 1);

    std::vector<char*> arguments;
    for (auto& argument : command)
        arguments.push_back(argument.data());
    arguments.push_back(nullptr);

    int status = 1;
    if (const auto pid = fork(); pid == 0)
    {
        execvp(arguments[0], arguments.data());
        std::perror(arguments[0]);
        _exit(127);
    }
    else if (pid > 0 && waitpid(pid, &status, 0) == pid)
    {
        status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    else
    {
        std::perror("sublane-temporary-home: fork");
        status = 1;
    }

    std::error_code ignored;
    fs::remove_all(root, ignored);
    return status;
}
