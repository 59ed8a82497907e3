// Runs brennik-tool as a user would and collects its standard output and
// exit status (standard error is discarded).
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace brennik::test {

struct ToolRun {
    std::string out;
    int status;
};

inline ToolRun runTool(const std::string& args) {
    std::string cmd = std::string(BRENNIK_TOOL_PATH) + " " + args + " 2>/dev/null";
    ToolRun r{"", -1};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace brennik::test
