// The import's input type detection over one file's bytes under every name whose type depends on
// the content (XML, containers, names without a known extension) and under a few whose type the
// name alone gives: whatever the bytes, the answer is one of the types that name may give, the
// same when asked twice, and a container is answered only when it is whole.
#include <string>

#include "foundation/files/XErrHandler.h"
#include "importlib/api/TxImportData.h"
#include "importlib/wizard/TxFileType.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"

namespace fuzz {

namespace {

bool oneOf(int type, std::initializer_list<int> allowed) {
    for (int a : allowed)
        if (type == a) return true;
    return false;
}

}  // namespace

void fuzzInputType(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    using T = CTxImportData;
    const struct {
        const char* name;
        std::initializer_list<int> allowed;
    } cases[] = {
        {"input.xml", {-1, T::eTxXml, T::eTxTvxXml, T::eTxXmlLegal}},
        {"input.XmL", {-1, T::eTxXml, T::eTxTvxXml, T::eTxXmlLegal}},
        {"input", {-1, T::eTxAscii}},
        {"input.dat", {-1, T::eTxAscii}},
        {"input.ptx", {-1, T::eTxBinary}},
        {"input.exe", {-1, T::eTxBinary}},
        {"bundle.xml", {T::eTxBundleXml}},
        {"input.tvx", {T::eTxTvxPackage}},
        {"input.txt", {T::eTxAscii}},
        {"input.mdb", {T::eTxSanction}},
    };
    for (const auto& c : cases) {
        const std::string path = workspace.writeInput(c.name, data, size);
        const int type = CTxFileTypes::_TxFileType(path.c_str());
        FUZZ_CHECK(oneOf(type, c.allowed));
        // Asked again (a container's answer is remembered), the answer stays.
        FUZZ_CHECK(CTxFileTypes::_TxFileType(path.c_str()) == type);
        if (type == T::eTxAscii && std::string(c.name).find('.') == std::string::npos)
            FUZZ_CHECK(CTxFileTypes::IsTextFile(path.c_str()));
    }
    XErrClearError();
}

}  // namespace fuzz
