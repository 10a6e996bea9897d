/*
 * neogrid-hold-file: holds a file open as an upload agent reading it would
 * (shared for reading only: no other program may replace or delete it), for
 * the given number of seconds.
 *
 *   neogrid-hold-file PATH SECONDS
 */
#include <windows.h>

#include <stdio.h>

int main(void)
{
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 3) {
        fprintf(stderr, "usage: neogrid-hold-file PATH SECONDS\n");
        return 2;
    }
    HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "neogrid-hold-file: cannot open the file (Windows error %lu)\n", GetLastError());
        return 1;
    }
    printf("held\n");
    fflush(stdout);
    Sleep((DWORD)_wtoi(argv[2]) * 1000);
    CloseHandle(file);
    return 0;
}
