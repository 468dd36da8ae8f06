#pragma once
#include <string>

// What the search box asks of the word-index control: move the list to a word.
class IWordDriverMessageInterface {
public:
    virtual ~IWordDriverMessageInterface() = default;
    virtual void GoToWord(const std::string& text) = 0;
};

// What the control tells the search box: the word of an activated reference.
class IWordSelectionNotifier {
public:
    virtual ~IWordSelectionNotifier() = default;
    virtual void SetSelectedWord(const std::string& word) = 0;
};
