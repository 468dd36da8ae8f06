#include <gtest/gtest.h>

#include "printstyles/ThemeManager.h"
#include "tools/make-sample/SampleTranscript.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/AuxDataStream.h"
#include "transcript/TXAuxData.h"
#include "transcript/TXFile.h"
#include "transcript/TranscriptFileChecks.h"

namespace {

TEST(SampleTranscript, PlainAndProtectedSamplesOpenWithTheirPagesAndAuxData) {
    CThemeManager& themes = *CThemeManager::GetThemeMgr(0);
    const auto folder = testsupport::makeTempDir("sample");
    for (const char* password : {"", "Quill7"}) {
        SCOPED_TRACE(password);
        const std::string path = (folder / (std::string("sample") + password + ".ptx")).string();
        sample::SampleOptions options;
        options.password = password;
        ASSERT_TRUE(sample::WriteSampleTranscript(path, options, themes));
        EXPECT_TRUE(IsTranscriptFileIntact(path.c_str()));
        EXPECT_EQ(IsEncryptedTranscriptFile(path.c_str()), *password != 0);

        CTXFile file(256);
        ASSERT_TRUE(file.Open(path.c_str(), *password ? "QUILL7" : nullptr));
        ASSERT_EQ(file.GetPageCount(), sample::SamplePageCount());
        EXPECT_GE(file.GetPageCount(), 5);
        std::uint16_t leading = 0, trailing = 0;
        file.GetUnnumberedPageCounts(leading, trailing);
        EXPECT_EQ(leading, 1);
        std::string line;
        int start = 0;
        ASSERT_TRUE(file.GetLineText(2, 3, line, 200, 0, start));
        EXPECT_EQ(line, "Q. Good morning. Would you state your full name for the record?");

        CTXAuxData aux;
        std::uint16_t mark = 0;
        ASSERT_EQ(CAuxDataReader(file, themes).ReadAuxData(aux, mark, {}), 1);
        EXPECT_EQ(aux.m_strWitness, "Marisol Adaire Quenby");
        EXPECT_EQ(aux.m_strCaseNumber, "CV-2023-0417");
        EXPECT_EQ(aux.m_nPageCount, sample::SamplePageCount());
        EXPECT_TRUE(aux.m_coverPageRTF.IsPresent());
        CTXAuxData shown;
        aux.InstantiateFieldsInto(shown, nullptr);
        EXPECT_NE(shown.m_coverPageRTF.text.find("Vesey v. Coldmere Freight Ltd."), std::string::npos);
    }
    CThemeManager::DestroyThemeMgr(false);
}

}  // namespace
