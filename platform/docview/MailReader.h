#pragma once
#include <string>
#include <vector>

namespace plat::docview {

// An Internet message as the view shows it. Texts are UTF-8.
struct MailMessage {
    std::string from, to, cc, date, subject;
    std::string body;  // the first text/plain part, else the text of the first text/html part
    bool bodyIsHtml = false;  // the body is an HTML part's text
    std::vector<std::string> attachments;  // names only: attachments are never opened
};

// Reads a MIME message: headers with encoded words, multipart bodies, quoted-printable and
// base64 transfer encodings, charsets (unknown ones read as Windows-1252).
MailMessage readMail(const std::string& bytes);

// The message as one UTF-8 HTML page: the headers, the body's text, the attachments' names.
std::string mailToHtml(const MailMessage& message);

}  // namespace plat::docview
