// The named object: memory of the process alone, or the guard file shared by the user's
// processes (platform/named_object.h), and the views of it that are written back on a flush.
#include "platform/fltk/fltk_backend_impl.h"

#include <algorithm>

#include "platform/text_encoding.h"

namespace quindo::fltk {

HANDLE FltkBackend::CreateFileMappingA(HANDLE file, void*, DWORD protect, DWORD sizeHigh,
                                       DWORD sizeLow, const char* name) {
  state_.lastError = emulation::RefusedMapping(file, protect, sizeHigh, sizeLow);
  if (state_.lastError != ERROR_SUCCESS) return nullptr;
  auto mapping = std::make_unique<MappingRecord>();
  mapping->size = sizeLow;
  if (!emulation::NamesAnObject(name)) {
    mapping->anonymous.assign(mapping->size, 0);
  } else {
    mapping->named = true;
    mapping->name = Cp932ToUtf8(name);
    for (const auto& [key, open] : state_.mappings) {
      if (open->object && open->name == mapping->name) mapping->object = open->object;
    }
    if (mapping->object) {
      state_.lastError = ERROR_ALREADY_EXISTS;
    } else {
      NamedObject opened;
      const std::string directory = NamedObjectDirectory();
      const NamedObjectOutcome outcome =
          directory.empty() ? NamedObjectOutcome::Failed
                            : OpenNamedObject(directory, mapping->name, mapping->size, &opened);
      if (outcome == NamedObjectOutcome::Failed) {
        state_.lastError = ERROR_ACCESS_DENIED;
        return nullptr;
      }
      if (outcome == NamedObjectOutcome::Existed) state_.lastError = ERROR_ALREADY_EXISTS;
      mapping->object = std::shared_ptr<NamedObject>(new NamedObject(opened), [](NamedObject* o) {
        CloseNamedObject(o);
        delete o;
      });
    }
  }
  const HANDLE handle = reinterpret_cast<HANDLE>(mapping.get());
  state_.mappings.emplace(mapping.get(), std::move(mapping));
  return handle;
}

DWORD FltkBackend::GetLastError() { return state_.lastError; }

MappingRecord* FltkBackend::FindMapping(HANDLE handle) const {
  const auto it = state_.mappings.find(reinterpret_cast<MappingRecord*>(handle));
  return it != state_.mappings.end() && !it->second->handleClosed ? it->second.get() : nullptr;
}

void FltkBackend::ReleaseIfUnused(MappingRecord& mapping) {
  if (!mapping.handleClosed) return;
  for (const auto& [address, view] : state_.views) {
    if (view.mapping == &mapping) return;
  }
  state_.mappings.erase(&mapping);
}

void* FltkBackend::MapViewOfFile(HANDLE handle, DWORD, DWORD offsetHigh, DWORD offsetLow,
                                 std::size_t bytes) {
  MappingRecord* found = FindMapping(handle);
  if (found == nullptr) {
    state_.lastError = ERROR_INVALID_HANDLE;
    return nullptr;
  }
  MappingRecord& mapping = *found;
  const emulation::ViewRange range = emulation::ViewOf(mapping.size, offsetHigh, offsetLow, bytes);
  if (range.error != ERROR_SUCCESS) {
    state_.lastError = range.error;
    return nullptr;
  }
  const std::size_t count = range.bytes;
  ViewRecord view;
  view.mapping = &mapping;
  view.bytes.assign(count, 0);
  if (mapping.named) {
    ReadNamedObject(*mapping.object, view.bytes.data(), count);
  } else {
    std::copy_n(mapping.anonymous.begin(), count, view.bytes.begin());
  }
  unsigned char* base = view.bytes.data();
  state_.views.emplace(base, std::move(view));
  return base;
}

BOOL FltkBackend::FlushViewOfFile(const void* address, std::size_t) {
  const auto* byte = static_cast<const unsigned char*>(address);
  auto it = state_.views.upper_bound(byte);
  if (it == state_.views.begin()) return 0;
  --it;
  ViewRecord& view = it->second;
  if (byte >= it->first + view.bytes.size()) return 0;
  MappingRecord& mapping = *view.mapping;
  // A view whose handle is closed writes nothing: here the object is the guard file, which the
  // last handle of its name closes (and unlocks), as the name goes with it on Windows. The
  // program unmaps its views before it closes a handle.
  if (mapping.handleClosed) return 1;
  if (mapping.named)
    return WriteNamedObject(*mapping.object, view.bytes.data(), view.bytes.size()) ? 1 : 0;
  std::copy(view.bytes.begin(), view.bytes.end(), mapping.anonymous.begin());
  return 1;
}

BOOL FltkBackend::UnmapViewOfFile(const void* address) {
  const auto it = state_.views.find(static_cast<const unsigned char*>(address));
  if (it == state_.views.end()) return 0;
  FlushViewOfFile(address, 0);
  MappingRecord& mapping = *it->second.mapping;
  state_.views.erase(it);
  ReleaseIfUnused(mapping);
  return 1;
}

BOOL FltkBackend::CloseHandle(HANDLE handle) {
  MappingRecord* mapping = FindMapping(handle);
  if (mapping == nullptr) {
    state_.lastError = ERROR_INVALID_HANDLE;
    return 0;
  }
  mapping->handleClosed = true;
  mapping->object.reset();
  ReleaseIfUnused(*mapping);
  return 1;
}

}  // namespace quindo::fltk
