// Named objects shared by the instances of one named-object space, as processes of one user
// share them: who created an object, its bytes and the views of it.
#include "platform/emulation.h"
#include "platform/headless/headless_state.h"

namespace quindo::headless {

std::shared_ptr<NamedObject> HeadlessBackend::State::MappedObject(HANDLE mapping) const {
  for (const Mapping& m : mappings) {
    if (m.handle == mapping) return m.object;
  }
  return nullptr;
}

void HeadlessBackend::State::ReleaseHandle(const Mapping& mapping) {
  NamedObject& object = *mapping.object;
  if (--object.handles > 0 || object.name.empty() || !space) return;
  const auto entry = space->objects.find(object.name);
  if (entry != space->objects.end() && entry->second.lock() == mapping.object) {
    space->objects.erase(entry);
  }
}

const HeadlessBackend::State::View* HeadlessBackend::State::ViewHolding(const void* address) const {
  const auto* p = static_cast<const unsigned char*>(address);
  for (const View& v : views) {
    if (p >= v.data && p < v.data + v.size) return &v;
  }
  return nullptr;
}

void HeadlessBackend::State::JoinSpace(std::shared_ptr<NamedObjectSpace> next) {
  if (space) space->Leave(self);
  space = std::move(next);
  space->members.push_back(self);
}

std::uint32_t HeadlessBackend::NamedObjectWord(const std::string& name) const {
  const auto found = state_->space->objects.find(name);
  if (found == state_->space->objects.end()) return 0;
  const std::shared_ptr<NamedObject> object = found->second.lock();
  if (!object) return 0;
  std::uint32_t word = 0;
  for (std::size_t i = 0; i < 4 && i < object->bytes.size(); ++i) {
    word |= static_cast<std::uint32_t>(object->bytes[i]) << (8 * i);
  }
  return word;
}

void HeadlessBackend::ShareNamedObjectsWith(HeadlessBackend& other) {
  if (&other == this) return;
  state_->JoinSpace(other.state_->space);
}

HANDLE HeadlessBackend::CreateFileMappingA(HANDLE file, void*, DWORD protect, DWORD sizeHigh,
                                           DWORD sizeLow, const char* name) {
  State& s = *state_;
  if (s.options.failNamedObjects) {
    s.lastError = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  s.lastError = emulation::RefusedMapping(file, protect, sizeHigh, sizeLow);
  if (s.lastError != ERROR_SUCCESS) return nullptr;
  std::shared_ptr<NamedObject> object;
  if (emulation::NamesAnObject(name)) {
    std::weak_ptr<NamedObject>& entry = s.space->objects[name];
    object = entry.lock();
    if (object) {
      s.lastError = ERROR_ALREADY_EXISTS;
    } else {
      object = std::make_shared<NamedObject>();
      object->bytes.assign(sizeLow, 0);
      object->name = name;
      entry = object;
      s.lastError = ERROR_SUCCESS;
    }
  } else {
    object = std::make_shared<NamedObject>();
    object->bytes.assign(sizeLow, 0);
    s.lastError = ERROR_SUCCESS;
  }
  const HANDLE handle = NewHandle<HANDLE>();
  ++object->handles;
  s.mappings.push_back(State::Mapping{handle, std::move(object)});
  return handle;
}

DWORD HeadlessBackend::GetLastError() { return state_->lastError; }

void* HeadlessBackend::MapViewOfFile(HANDLE mapping, DWORD, DWORD offsetHigh, DWORD offsetLow,
                                     std::size_t bytes) {
  State& s = *state_;
  if (s.options.failMapView) return nullptr;
  std::shared_ptr<NamedObject> object = s.MappedObject(mapping);
  if (!object) {
    s.lastError = ERROR_INVALID_HANDLE;
    return nullptr;
  }
  const emulation::ViewRange range =
      emulation::ViewOf(object->bytes.size(), offsetHigh, offsetLow, bytes);
  if (range.error != ERROR_SUCCESS) {
    s.lastError = range.error;
    return nullptr;
  }
  State::View view;
  view.data = object->bytes.data();
  view.size = range.bytes;
  view.object = std::move(object);
  s.views.push_back(view);
  return view.data;
}

BOOL HeadlessBackend::FlushViewOfFile(const void* view, std::size_t) {
  return state_->ViewHolding(view) != nullptr ? 1 : 0;
}

BOOL HeadlessBackend::CloseHandle(HANDLE object) {
  State& s = *state_;
  const auto found = std::find_if(s.mappings.begin(), s.mappings.end(),
                                  [&](const State::Mapping& m) { return m.handle == object; });
  if (found == s.mappings.end()) {
    s.lastError = ERROR_INVALID_HANDLE;
    return 0;
  }
  s.ReleaseHandle(*found);
  s.mappings.erase(found);
  return 1;
}

BOOL HeadlessBackend::UnmapViewOfFile(const void* view) {
  State& s = *state_;
  const auto found = std::find_if(s.views.begin(), s.views.end(),
                                  [&](const State::View& v) { return v.data == view; });
  if (found == s.views.end()) return 0;
  s.views.erase(found);
  return 1;
}

}  // namespace quindo::headless
