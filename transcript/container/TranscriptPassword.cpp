/*
 * Returns a pointer to one constant string; callers must not free it.
 */
#include "transcript/container/TranscriptPassword.h"

namespace {
constexpr char kBuiltInTranscriptPassword[] = "K7QW3MXT9BNA";
}

const char* BuiltInTranscriptPassword() {
    return kBuiltInTranscriptPassword;
}
