// Named objects shared by the instances of one named-object space, as processes of one user
// share them: who created an object, its bytes and the views of it.
#include "platform/headless/headless_state.h"

namespace quindo::headless {
namespace {

// Win32 values that the shell does not name but a window answers to.
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr std::size_t kLargestNamedObject = 1 << 20;

}  // namespace

std::shared_ptr<NamedObject> HeadlessBackend::State::MappedObject(HANDLE mapping) const {
  for (const Mapping& m : mappings) {
    if (m.handle == mapping) return m.object;
  }
  return nullptr;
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
  if (file != INVALID_HANDLE_VALUE) {
    s.lastError = ERROR_INVALID_HANDLE;
    return nullptr;
  }
  if (protect != PAGE_READWRITE || sizeHigh != 0 || sizeLow == 0 || sizeLow > kLargestNamedObject) {
    s.lastError = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  std::shared_ptr<NamedObject> object;
  if (name != nullptr && name[0] != '\0') {
    std::weak_ptr<NamedObject>& entry = s.space->objects[name];
    object = entry.lock();
    if (object) {
      s.lastError = ERROR_ALREADY_EXISTS;
    } else {
      object = std::make_shared<NamedObject>();
      object->bytes.assign(sizeLow, 0);
      entry = object;
      s.lastError = ERROR_SUCCESS;
    }
  } else {
    object = std::make_shared<NamedObject>();
    object->bytes.assign(sizeLow, 0);
    s.lastError = ERROR_SUCCESS;
  }
  const HANDLE handle = NewHandle<HANDLE>();
  s.mappings.push_back(State::Mapping{handle, std::move(object)});
  return handle;
}

DWORD HeadlessBackend::GetLastError() { return state_->lastError; }

void* HeadlessBackend::MapViewOfFile(HANDLE mapping, DWORD, DWORD offsetHigh, DWORD offsetLow,
                                     std::size_t bytes) {
  State& s = *state_;
  if (s.options.failMapView) return nullptr;
  std::shared_ptr<NamedObject> object = s.MappedObject(mapping);
  if (!object || offsetHigh != 0 || offsetLow >= object->bytes.size()) return nullptr;
  const std::size_t available = object->bytes.size() - offsetLow;
  if (bytes > available) return nullptr;
  State::View view;
  view.data = object->bytes.data() + offsetLow;
  view.size = bytes == 0 ? available : bytes;
  view.object = std::move(object);
  s.views.push_back(view);
  return view.data;
}

BOOL HeadlessBackend::FlushViewOfFile(const void* view, std::size_t) {
  return state_->ViewHolding(view) != nullptr ? 1 : 0;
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
