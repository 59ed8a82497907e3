// Test helper for the Windows smoke test: plays the GUI's part in how the
// engine's standard input is connected. It starts the program named by its
// arguments with standard input from a Windows anonymous pipe, as WinBoard
// does, copies its own standard input into that pipe, and ends with the
// program's exit status as soon as the program ends. (Under wine a pipe from
// a Linux process cannot be peeked, so the engine would not see input
// waiting while it thinks.) Built only by tools/wine-smoke.sh.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

HANDLE pipeWriteEnd;

DWORD WINAPI copyInput(void*) {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    char buffer[4096];
    DWORD got = 0, written = 0;
    while (ReadFile(in, buffer, sizeof buffer, &got, nullptr) && got > 0)
        if (!WriteFile(pipeWriteEnd, buffer, got, &written, nullptr)) break;
    CloseHandle(pipeWriteEnd);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: gui-pipe <program> [arguments]\n");
        return 2;
    }
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE pipeReadEnd;
    if (!CreatePipe(&pipeReadEnd, &pipeWriteEnd, &inherit, 0)) return 2;
    SetHandleInformation(pipeWriteEnd, HANDLE_FLAG_INHERIT, 0);

    std::string commandLine;
    for (int i = 1; i < argc; ++i) commandLine += std::string(i > 1 ? " \"" : "\"") + argv[i] + "\"";
    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = pipeReadEnd;
    start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child;
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &child)) {
        std::fprintf(stderr, "gui-pipe: cannot start %s (error %lu)\n", argv[1], GetLastError());
        return 2;
    }
    CloseHandle(pipeReadEnd);
    CreateThread(nullptr, 0, copyInput, nullptr, 0, nullptr);
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(child.hProcess, &status);
    return int(status);
}
