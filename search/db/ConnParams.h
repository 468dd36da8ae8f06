#pragma once
#include <memory>
#include <string>
#include <vector>

// One named text parameter of a database connection. Names compare exactly, letter case included.
class CDBConnParam {
public:
    CDBConnParam(std::string name, std::string value)
        : m_strName(std::move(name)), m_strValue(std::move(value)) {}
    virtual ~CDBConnParam() = default;

    std::string m_strName;
    std::string m_strValue;
};

// The ordered parameters of a connection (each name once, in the order of its first setting)
// and the OLE DB connection string made from them.
class IDBConnParamsInterface {
public:
    IDBConnParamsInterface() = default;
    IDBConnParamsInterface(const IDBConnParamsInterface&) = delete;
    IDBConnParamsInterface& operator=(const IDBConnParamsInterface&) = delete;
    virtual ~IDBConnParamsInterface();

    virtual std::string& GetDefaultProvider(std::string& provider) = 0;
    // `Name="value"` pairs joined by ";" in list order; a parameter without a value is left out
    // (logged at debug). A '"' inside a value is written twice, so that the value reads back whole.
    virtual std::string& BuildConnectionString(std::string& text);

    // Appends a new name at the end (true); replaces a different value (true); an equal value
    // changes nothing (false).
    bool SetParam(const std::string& name, const std::string& value);
    // The value of a name and its position; "" and -1 when there is no such parameter.
    std::string& GetParam(std::string& value, const std::string& name, int* index = nullptr) const;
    std::string& GetUserId(std::string& value) const { return GetParam(value, "User Id"); }
    std::string& GetPassword(std::string& value) const { return GetParam(value, "Password"); }
    void ClearParams();
    size_t GetParamCount() const { return m_params.size(); }
    const CDBConnParam* GetParamAt(size_t index) const { return m_params[index].get(); }

protected:
    std::vector<std::unique_ptr<CDBConnParam>> m_params;
};

// The parameters of the Jet provider: "Provider", "Data Source" and "Password" from the start.
class IJetDBConnParams : public IDBConnParamsInterface {
public:
    IJetDBConnParams();
    std::string& GetDefaultProvider(std::string& provider) override;
};
