#include "platform/fltk/toolkit_options.h"

#include <FL/Fl.H>

namespace quindo::fltk {
namespace {

struct ToolkitOptionStore {
  unsigned char* read;
  unsigned char* values;
};

ToolkitOptionStore OptionStore();

// Fl keeps its option values and their "read" flag private. Names used in an explicit
// instantiation are not access-checked, so this instantiation hands their addresses to
// OptionStore(); nothing else of Fl is reached this way.
template <unsigned char* Read, unsigned char (*Values)[Fl::OPTION_LAST]>
struct OptionStoreAccess {
  friend ToolkitOptionStore OptionStore() { return {Read, *Values}; }
};
template struct OptionStoreAccess<&Fl::options_read_, &Fl::options_>;

}  // namespace

void UseBuiltInToolkitOptions() {
  const ToolkitOptionStore store = OptionStore();
  if (*store.read != 0) return;
  // FLTK's defaults when no preference file says otherwise.
  store.values[Fl::OPTION_ARROW_FOCUS] = 0;
  store.values[Fl::OPTION_VISIBLE_FOCUS] = 1;
  store.values[Fl::OPTION_DND_TEXT] = 1;
  store.values[Fl::OPTION_SHOW_TOOLTIPS] = 1;
  store.values[Fl::OPTION_FNFC_USES_GTK] = 1;
  *store.read = 1;
}

}  // namespace quindo::fltk
