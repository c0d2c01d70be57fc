// Not a test itself: another program that holds a shared-memory section named "AppName" with a
// word of its own (0x12345678) in its first four bytes, as any program may, for
// tests/wine/exe_window_test.cpp. It says "holding" once the section exists and keeps it for
// the seconds given (60 by default), or until it is ended.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const DWORD seconds = argc > 1 ? static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10)) : 60;
  const HANDLE section =
      CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, "AppName");
  if (section == nullptr) return 2;
  auto* bytes = static_cast<unsigned char*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 0));
  if (bytes == nullptr) return 3;
  const unsigned char word[4] = {0x78, 0x56, 0x34, 0x12};
  for (int i = 0; i < 4; ++i) bytes[i] = word[i];
  FlushViewOfFile(bytes, 4);
  std::puts("holding");
  std::fflush(stdout);
  Sleep(seconds * 1000);
  return 0;
}
