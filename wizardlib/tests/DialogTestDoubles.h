/*
 * Plays the host for the property dialogs in tests: the doubles give fixed answers and keep what
 * they are called with in public lists, which a test reads once the dialog has closed.
 */
#pragma once
#include <list>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "bundle/model/ItemDataGroupDlgFn.h"

// The host's groups dialog: available or not, remembering each call.
class GroupsDouble : public IItemDataGroupDlgFn {
public:
    explicit GroupsDouble(bool available) : m_available(available) {}
    int ShowGroupDialog(int kind, int id, const char* title, std::list<std::string>& groups, bool& chosen,
                        plat::ui::Window*) override {
        // A null title is stored as an empty string, because a std::string must not be built from
        // a null pointer.
        calls.emplace_back(kind, id, title ? title : "");
        // Appends to the caller's list and sets chosen, as if the user had picked one more group.
        groups.push_back("picked");
        chosen = true;
        return 1;
    }
    bool IsAvailable() override { return m_available; }
    std::vector<std::tuple<int, int, std::string>> calls;

private:
    bool m_available;
};

// The host's name cache: four maps, and the lines it was asked to log.
class CacheDouble : public ICharacterCache {
public:
    // The four maps mix upper and lower case, so a merged list shows whether its sort ignores
    // case. Each name has its own number, which lets item data be traced back to it: 5 belongs to
    // Adams.
    std::map<std::string, long> GetWitnessLastNames() override { return {{"Zeta", 3}}; }
    std::map<std::string, long> GetWitnessFirstNames() override { return {{"mary", 1}, {"Bob", 2}}; }
    std::map<std::string, long> GetAttorneyFirstNames() override { return {{"Carl", 4}}; }
    std::map<std::string, long> GetAttorneyLastNames() override { return {{"Adams", 5}}; }
    void LogLine(const char* text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

class ControllerDouble : public ICharacterCtlr {
public:
    // Accepts the person without recording it; added is filled by AddCharacter alone.
    bool RegisterPerson(const char*, const char*, int) override { return true; }
    void AddCharacter(const char* first, const char* last, bool a, bool b) override {
        added.emplace_back(first, last, a, b);
    }
    std::vector<std::tuple<std::string, std::string, bool, bool>> added;
};
