#pragma once
#include <list>
#include <map>
#include <string>

// Host interfaces handed to the import and wizard libraries. Each is declared once for the
// whole process, so that every module that takes one binds the same virtual table layout;
// their type information is visible across modules.

namespace plat::ui {
class Window;
}

class CTXAuxData;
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
};

// The host's controller of persons.
class __attribute__((visibility("default"))) ICharacterCtlr {
public:
    virtual ~ICharacterCtlr() = default;
    // Registers a person under a role; false when the host refused.
    virtual bool RegisterPerson(const char* firstName, const char* lastName, int role) = 0;
};
