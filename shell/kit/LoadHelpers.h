#pragma once

// Loads a shared library by path. On failure shows "Failed to load <path>" with the system's
// reason and throws the int 0 for the caller to catch.
void* LoadLibraryOrThrow(const char* path);
// Looks a function up in a loaded library; on failure shows "Failed to import DLL function
// <name>" with the reason and throws the int 0.
void* GetProcAddressOrThrow(void* module, const char* name);
