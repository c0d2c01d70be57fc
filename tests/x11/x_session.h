// The X harness lives in tests/support/x_session.h (library quindo_x_session); this path stays
// so that code written against it keeps building. Nothing is declared here.
#pragma once

#include "tests/support/x_session.h"
