#pragma once
#include <list>
#include <map>
#include <string>
#include <vector>

#include "foundation/tzfc/TzfcString.h"

// Host interfaces handed to the import and wizard libraries. Each is declared once for the
// whole process, so that every module that takes one binds the same virtual table layout;
// their type information is visible across modules.

namespace plat::ui {
class Window;
}

class CTXAuxData;
class CDataImportData;
class XMLDoc;
class CXmlNode;

// The host's group dialog: lets the user pick the groups an item goes into.
class __attribute__((visibility("default"))) IItemDataGroupDlgFn {
public:
    virtual ~IItemDataGroupDlgFn() = default;
    // Shows the dialog for one item; `groups` is filled with the chosen group identifiers and
    // `chosen` set when the user confirmed. Answers 1 (OK) or 2 (cancel).
    virtual int ShowGroupDialog(int kind, int id, const char* description, std::list<std::string>& groups,
                                bool& chosen, plat::ui::Window* parent) = 0;
    // Whether the host offers a group dialog at all.
    virtual bool IsAvailable() = 0;
};

// The host without a group dialog: nothing is shown and the answer is cancel.
class __attribute__((visibility("default"))) CNoItemDataGroupDlgFn : public IItemDataGroupDlgFn {
public:
    int ShowGroupDialog(int, int, const char*, std::list<std::string>&, bool&, plat::ui::Window*) override {
        return 2;
    }
    bool IsAvailable() override { return false; }
};

// The host's custom-property definitions.
class __attribute__((visibility("default"))) ICustPropDefCollection {
public:
    virtual ~ICustPropDefCollection() = default;
    // Loads definitions from their XML text; false when the text is not understood.
    virtual bool LoadDefinitions(const char* xmlText) = 0;
    // Checks the custom properties of an imported document against the definitions, given the
    // document and its document element; false refuses the document.
    virtual bool CheckCustomProperties(XMLDoc& document, CXmlNode& root) = 0;

    // One custom property: its id, its name and its type code (1 date, 2 date and time, 4 list,
    // 5 currency, 6 decimal, 7 number, 3 and 8 text).
    struct SDefinition {
        unsigned long id = 0;
        std::string name;
        int type = 8;
    };
    // A message about a stored value: kind 1 a warning, 2 an error.
    struct SMessage {
        int kind = 1;
        std::string text;
    };
    virtual std::vector<SDefinition> GetDefinitions() = 0;
    // Stores the value of the property with that id and name for an import record; answers what
    // there is to say about it (nothing when it was stored as given).
    virtual std::vector<SMessage> StoreValue(CDataImportData& record, unsigned long id, const char* name,
                                             const char* value) = 0;
};

// The host's cache of person names, offered by the transcript properties page. Each map goes
// from a name to its id.
class __attribute__((visibility("default"))) ICharacterCache {
public:
    virtual ~ICharacterCache() = default;
    virtual std::map<std::string, long> GetWitnessLastNames() = 0;
    virtual std::map<std::string, long> GetWitnessFirstNames() = 0;
    virtual std::map<std::string, long> GetAttorneyFirstNames() = 0;
    virtual std::map<std::string, long> GetAttorneyLastNames() = 0;
    // Writes one line into the host's log.
    virtual void LogLine(const char* text) = 0;

    // Splits one person's name as typed ("Smith, John" or "John Q. Public") into first and last
    // name, logging each step through LogLine. Provided by the wizard library.
    void ParseNameString(const TZFC::LString& name, TZFC::LString& first, TZFC::LString& last);
};

// The host's controller of persons.
class __attribute__((visibility("default"))) ICharacterCtlr {
public:
    virtual ~ICharacterCtlr() = default;
    // Registers a person under a role; false when the host refused.
    virtual bool RegisterPerson(const char* firstName, const char* lastName, int role) = 0;
    // Registers a person named in a document's author or recipient field; the two flags are the
    // host's (the document dialogs pass true and true).
    virtual void AddCharacter(const char* firstName, const char* lastName, bool flag1, bool flag2) = 0;
};
