#pragma once

#include <cstdint>

constexpr int SW_SHOWNOACTIVATE = 4;
constexpr std::intptr_t SE_ERR_NOASSOC = 31;
constexpr std::intptr_t ShellSuccess = 42; // anything above 32 means success

// Opens a file or URL with the desktop's default program through
// QDesktopServices (xdg-open): no shell and no command line is ever built
// from the text. Strings are UTF-8; `verb`, `parameters` and `directory`
// have no meaning there and are not used. Returns a value above 32 when
// the desktop took the file or URL.
std::intptr_t ShellExecuteA(void* owner, const char* verb, const char* file, const char* parameters,
                            const char* directory, int showCommand);
