// FLTK's own options (visible focus, tooltips, text drag and drop) set to their built-in values
// without FLTK reading them from its preference files; nothing else of the toolkit is touched.
#pragma once

namespace quindo::fltk {

// FLTK 1.3 reads its options from /etc/fltk and ~/.fltk the first time any option is asked
// for, and rewrites both files each time. Called before that first time, this gives every
// option FLTK's default and marks the options as read, so those files are never opened.
void UseBuiltInToolkitOptions();

}  // namespace quindo::fltk
