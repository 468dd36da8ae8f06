#pragma once
#include <string>
#include <utility>
#include <vector>

namespace ziptest {

// One member of a test archive. A non-empty password encrypts it with the traditional PKWARE
// cipher; `dataDescriptor` sets the flag that moves the check byte to the time's high byte.
struct TestZipMember {
    TestZipMember(std::string memberName, std::string memberData, bool deflate = true, std::string key = {},
                  bool descriptor = false)
        : name(std::move(memberName)),
          data(std::move(memberData)),
          deflated(deflate),
          password(std::move(key)),
          dataDescriptor(descriptor) {}
    std::string name;
    std::string data;
    bool deflated = true;
    std::string password;
    bool dataDescriptor = false;
};

// The bytes of a zip archive holding the members in order (no archive comment, offsets from
// the archive's own start).
std::string MakeTestZip(const std::vector<TestZipMember>& members);

// The data as a raw deflate stream (no header), as zip members hold it.
std::string RawDeflate(const std::string& data);

}  // namespace ziptest
