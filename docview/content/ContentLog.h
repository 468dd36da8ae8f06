#pragma once

// One printf-form line to the program's log at a level (0 debug ... 4 fatal), built only when
// the logger writes that level.
void ContentLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
