// E-mail messages (.eml, MIME .msg) through the message reader and the page made of them.
#include "platform/docview/MailReader.h"
#include "tools/fuzz/targets/FuzzTargets.h"

namespace fuzz {

void fuzzMail(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const plat::docview::MailMessage message = plat::docview::readMail(bytes);
    const std::string page = plat::docview::mailToHtml(message);
    FUZZ_CHECK(page.rfind("<html>", 0) == 0);
    FUZZ_CHECK(!message.bodyIsHtml || !message.body.empty());
}

}  // namespace fuzz
