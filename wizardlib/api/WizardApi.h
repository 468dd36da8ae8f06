#pragma once

// Marks what the wizard library exports. The library is built with hidden visibility and keeps
// the static libraries it links out of its dynamic symbol table, so only names carrying this
// mark are visible to a host.
#define WIZARD_API __attribute__((visibility("default")))
