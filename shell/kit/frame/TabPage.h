#pragma once
#include <string>

// What the main frame needs of a content page (a transcript, document or image page): the
// frame finds, creates, closes and activates pages through it only.
class ITabPage {
public:
    virtual ~ITabPage() = default;
    // The resource id of the page frame; the second line of its string is the page's title.
    virtual int GetResourceId() const = 0;
    virtual std::string GetPageTitle() const = 0;
    // The text of the page's content id (compared with letter case).
    virtual std::string GetContentIdText() const = 0;
    // True for a document page, false for a transcript page.
    virtual bool IsDocument() const = 0;
    // Whether the page agrees to close now ("Close All" leaves a page that refuses).
    virtual bool CanClose() = 0;
    // Shows and activates the page.
    virtual void Activate() = 0;
    // Why the page could not open its content; empty when it opened.
    virtual std::string GetOpenError() const = 0;
};
