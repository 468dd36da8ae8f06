#pragma once
#include "platform/sys/Guid.h"

using GUID = plat::sys::Guid;

// Writes "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (upper case, no braces); text holds 37.
void GuidToString(const GUID& id, char* text);
// Reads that form; false unless the text has exactly 36 characters of hexadecimal groups.
bool GuidFromString(const char* text, GUID& id);
