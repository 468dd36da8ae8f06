// Plain transcript text through the import tokenizer, line by line as the readers take it, once
// as it is and once as DOS text.
#include <cstring>
#include <string>
#include <vector>

#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFile.h"
#include "importlib/readers/TxTokenizer.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"

namespace fuzz {

void fuzzImportText(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const std::string path = workspace.writeInput("input.txt", data, size);
    for (bool dos : {false, true}) {
        XFile file;
        FUZZ_CHECK(file.Open(path.c_str(), 0));
        CTxTokenizer tokenizer;
        FUZZ_CHECK(tokenizer.AttachInput(file, dos));
        std::vector<STxToken> tokens;
        std::uint64_t position = 0;
        std::size_t total = 0;
        bool ended = false;
        for (;;) {
            int count = 0, words = 0;
            tokenizer.ReadTokenLine(tokens, count, words);
            if (count == 0) break;
            FUZZ_CHECK(static_cast<std::size_t>(count) == tokens.size() && words <= count);
            for (const STxToken& token : tokens) {
                FUZZ_CHECK(!ended);
                FUZZ_CHECK(token.m_nKind >= 0 && token.m_nKind <= 21 && token.m_nKind != 10 &&
                           token.m_nKind != 18);
                FUZZ_CHECK(token.m_sText.size() <= 8192);
                FUZZ_CHECK(token.m_sText.empty() == (token.m_nKind == eTokEnd));
                ended = token.m_nKind == eTokEnd;
                total += token.m_sText.size();
            }
            // Every token consumes what it holds; skipped NUL bytes are consumed without a token.
            FUZZ_CHECK(tokenizer.GetInputPosition() >= position);
            position = tokenizer.GetInputPosition();
            FUZZ_CHECK(position <= size && total <= position);
        }
        FUZZ_CHECK(ended || tokenizer.GetStop() == EInputStop::TokenTooLong);
    }
    XErrClearError();
}

}  // namespace fuzz
