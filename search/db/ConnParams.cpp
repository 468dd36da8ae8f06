/*
 * Keeps connection settings as an ordered list of names and values and writes them out as a
 * connection string. SetParam looks a name up through GetParam, so a changed value keeps its
 * place, and the order of first setting becomes the order in the string. IJetDBConnParams enters
 * its three names on construction, the provider first.
 */
#include "search/db/ConnParams.h"

#include "devkit/VXLogger.h"

IDBConnParamsInterface::~IDBConnParamsInterface() {
    ClearParams();
}

bool IDBConnParamsInterface::SetParam(const std::string& name, const std::string& value) {
    int index = -1;
    std::string stored;
    GetParam(stored, name, &index);
    // The index, not the text, tells a new name from a known one with an empty value: GetParam
    // yields "" for both.
    if (index < 0) {
        m_params.push_back(std::make_unique<CDBConnParam>(name, value));
        return true;
    }
    if (stored == value) return false;
    m_params[static_cast<size_t>(index)]->m_strValue = value;
    return true;
}

std::string& IDBConnParamsInterface::GetParam(std::string& value, const std::string& name, int* index) const {
    for (size_t i = 0; i < m_params.size(); ++i)
        if (m_params[i]->m_strName == name) {
            value = m_params[i]->m_strValue;
            if (index) *index = static_cast<int>(i);
            return value;
        }
    value.clear();
    if (index) *index = -1;
    return value;
}

void IDBConnParamsInterface::ClearParams() {
    m_params.clear();
}

std::string& IDBConnParamsInterface::BuildConnectionString(std::string& text) {
    text.clear();
    for (const auto& param : m_params) {
        if (param->m_strValue.empty()) {
            VXLogPPDebugF("BuildConnectionString: %s has no value", param->m_strName.c_str());
            continue;
        }
        // Testing the text rather than the position keeps a skipped first parameter from leaving a
        // leading ';'.
        if (!text.empty()) text += ';';
        text += param->m_strName;
        text += "=\"";
        for (char c : param->m_strValue) {
            text += c;
            if (c == '"') text += '"';
        }
        text += '"';
    }
    return text;
}

IJetDBConnParams::IJetDBConnParams() {
    std::string provider;
    SetParam("Provider", GetDefaultProvider(provider));
    SetParam("Data Source", "");
    SetParam("Password", "");
}

std::string& IJetDBConnParams::GetDefaultProvider(std::string& provider) {
    provider = "Microsoft.Jet.OLEDB.4.0";
    return provider;
}
