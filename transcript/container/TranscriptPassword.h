#pragma once

// The password of transcripts that were enciphered without a user password. Existing files
// depend on it, so it cannot change; it is never logged or shown.
const char* BuiltInTranscriptPassword();
