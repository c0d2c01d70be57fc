// What the system half of the Windows backend keeps while a backend runs, in the system's own
// types, and what its files share; included by those files alone (with <windows.h>, never
// platform/platform.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/win32/win32_system.h"

namespace quindo::win32 {

struct RegisteredClass {
  ATOM atom = 0;
  std::wstring name;
  HINSTANCE instance = nullptr;
  Procedure procedure = 0;
};

// What StartSystem made for the backend, until the backend ends it.
struct SystemState {
  // Where a message of a window of the program's classes goes (the backend's Deliver); null
  // while the state ends, so that the windows destroyed then get the default handling only.
  MessageSink sink = nullptr;
  std::vector<RegisteredClass> classes;
  // The real PAINTSTRUCT of each BeginPaint until its EndPaint (a paint inside a paint nests).
  std::map<HWND, std::vector<PAINTSTRUCT>> paints;
  // The size each mapping was asked for: a view may not reach beyond it (Windows itself would
  // map the rest of the page).
  std::map<HANDLE, std::uint64_t> mappingSizes;
};

// The state of the running backend, of which there is one at a time: Windows' callbacks (the
// class's procedure, the edits' filter) carry no pointer of ours. Every call of win32_system.h
// comes from the backend while it runs, between StartSystem and the end of what it returned.
SystemState& Running();
// Whether a backend runs (a callback may come after its end, from another program's message).
bool IsRunning();

inline HWND AsWindow(Handle h) { return reinterpret_cast<HWND>(h); }
inline Handle AsHandle(const void* p) { return reinterpret_cast<Handle>(p); }

// Of win32_windows.cpp: whether `window` is of the class `name`, and the end of the windows and
// classes of the state (see SystemEnd).
bool IsClass(HWND window, const wchar_t* name);
void ReleaseProgramWindows(SystemState& state);

}  // namespace quindo::win32
