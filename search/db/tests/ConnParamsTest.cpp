/*
 * Pins down how connection parameters are stored and turned into a connection string. One test
 * follows the parameter list by name through additions, repeated values and clearing. The other
 * builds strings and reads the captured debug log beside them, since a parameter without a value
 * is left out of the string and logged instead.
 */
#include <gtest/gtest.h>

#include "search/db/ConnParams.h"
#include "search/db/tests/DbLog.h"
#include "search/tests/support/TestLog.h"

namespace {

class TestParams : public IDBConnParamsInterface {
public:
    std::string& GetDefaultProvider(std::string& provider) override { return provider = "Test"; }
};

// The names in list order, so a comparison also checks where a new entry was put.
std::vector<std::string> names(const IDBConnParamsInterface& params) {
    std::vector<std::string> out;
    for (size_t i = 0; i < params.GetParamCount(); ++i) out.push_back(params.GetParamAt(i)->m_strName);
    return out;
}

}  // namespace

TEST(ConnParams, NewJetListAndSetParamAnswers) {
    IJetDBConnParams params;
    EXPECT_EQ(names(params), (std::vector<std::string>{"Provider", "Data Source", "Password"}));
    std::string value;
    int index = 0;
    EXPECT_EQ(params.GetParam(value, "Provider", &index), "Microsoft.Jet.OLEDB.4.0");
    EXPECT_EQ(index, 0);
    EXPECT_EQ(params.GetParam(value, "provider", &index), "");  // letter case counts
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(params.SetParam("Password", ""));  // equal: nothing changes
    EXPECT_TRUE(params.SetParam("Data Source", "/a.mdb"));
    EXPECT_FALSE(params.SetParam("Data Source", "/a.mdb"));
    EXPECT_TRUE(params.SetParam("User Id", ""));  // a new name is appended, even without a value
    // Differs from "Password" in letter case, so it becomes a fifth entry and the password read
    // below is still empty.
    EXPECT_TRUE(params.SetParam("password", "x"));
    EXPECT_EQ(names(params),
              (std::vector<std::string>{"Provider", "Data Source", "Password", "User Id", "password"}));
    EXPECT_EQ(params.GetPassword(value), "");
    EXPECT_EQ(params.GetUserId(value), "");
    params.ClearParams();
    EXPECT_EQ(params.GetParamCount(), 0u);
}

TEST(ConnParams, ConnectionStrings) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> params;
        // Values stand in quotes and a quote inside one is doubled, so the semicolon in the third
        // path does not end the value.
        const char* expected;
        // One line for each parameter without a value: three, one and none in the cases below.
        size_t debugLines;
    } cases[] = {
        {{{"A", ""}, {"B", ""}, {"C", ""}}, "", 3},
        {{{"A", ""}, {"B", "1"}, {"C", "2"}}, "B=\"1\";C=\"2\"", 1},
        {{{"Data Source", "/x/say \"hi\";y.mdb"}}, "Data Source=\"/x/say \"\"hi\"\";y.mdb\"", 0},
    };
    int run = 0;
    for (const Case& c : cases) {
        searchtest::LogCapture log(0, ("params" + std::to_string(++run) + ".log").c_str());
        TestParams params;
        for (auto& [name, value] : c.params) params.SetParam(name, value);
        // The old content shows that the result replaces the text instead of being appended to it.
        std::string text = "old";
        EXPECT_EQ(params.BuildConnectionString(text), c.expected);
        EXPECT_EQ(dbtest::logLines(log.text(), "DEBUG", "BuildConnectionString: ").size(), c.debugLines)
            << c.expected;
    }
    searchtest::LogCapture log(0, "jet.log");
    IJetDBConnParams jet;
    jet.SetParam("Data Source", "/cases/t.mdb");
    std::string text;
    EXPECT_EQ(jet.BuildConnectionString(text),
              "Provider=\"Microsoft.Jet.OLEDB.4.0\";Data Source=\"/cases/t.mdb\"");
    const auto lines = dbtest::logLines(log.text(), "DEBUG", "BuildConnectionString: ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("BuildConnectionString: Password has no value"), std::string::npos);
}
