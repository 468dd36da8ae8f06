#pragma once

// Marks what the Kelvra library exports. The library is built with hidden visibility,
// so only classes and functions carrying this mark are visible to other modules.
#define KELVRA_API __attribute__((visibility("default")))
