// The signature service's replies as the validation client decodes them.
#include <string>

#include "tools/fuzz/targets/FuzzTargets.h"
#include "transcript/signature/KvoCertify.h"

namespace fuzz {

namespace {
// Whether a decoded text came from the reply: every field is the content of one of its elements.
bool fromReply(const std::string& reply, const std::string& value) {
    return value.empty() || reply.find(value) != std::string::npos;
}
}  // namespace

void fuzzSignReply(const std::uint8_t* data, std::size_t size) {
    // The client reads the reply as a zero-terminated text: bytes after a zero are never seen.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string reply = bytes.substr(0, bytes.find('\0'));
    CKvoCertify client;
    SValidateHashResult result;
    client.ParseValidateReply(bytes.c_str(), result);
    FUZZ_CHECK(fromReply(reply, result.Signer));
    FUZZ_CHECK(fromReply(reply, result.FullName));
    FUZZ_CHECK(fromReply(reply, result.Locality));
    FUZZ_CHECK(fromReply(reply, result.VORDANum));
    FUZZ_CHECK(result.Version == "1.0" || fromReply(reply, result.Version));
    // A reply is a confirmation (no error text) only when it names the signer.
    FUZZ_CHECK(!result.ErrorText.empty() || !result.Signer.empty());
    // The same reply decodes the same way again into a used result.
    SValidateHashResult again = result;
    client.ParseValidateReply(bytes.c_str(), again);
    FUZZ_CHECK(again.ErrorText == result.ErrorText && again.Signer == result.Signer &&
               again.ErrorCode == result.ErrorCode);
    client.ParseValidateReply(nullptr, again);
    FUZZ_CHECK(!again.ErrorText.empty());
}

}  // namespace fuzz
