#pragma once
#include <string>

#include "bundle/model/ContentId.h"

class IBaseContentDisplayRequest;

// The document commands of a content window that do not depend on how the content is drawn:
// opening it from the bundle, its properties and the three save kinds. It serves the display
// request of the content window that owns it.
class IContentCtrl {
public:
    explicit IContentCtrl(IBaseContentDisplayRequest* request) : m_pRequest(request) {}
    virtual ~IContentCtrl() = default;
    IContentCtrl(const IContentCtrl&) = delete;
    IContentCtrl& operator=(const IContentCtrl&) = delete;

    virtual void Open(const CContentId& id, const char* title) = 0;
    virtual void OnProperties() = 0;
    virtual bool OnSaveAsPex() = 0;
    virtual bool OnSaveAsNative() = 0;
    virtual bool OnSaveAsImage() = 0;
    // The data type of the content (1 document).
    virtual int GetDataType() const = 0;

    const CContentId& GetContentId() const { return m_contentId; }
    IBaseContentDisplayRequest* GetDisplayRequest() const { return m_pRequest; }

protected:
    IBaseContentDisplayRequest* m_pRequest;
    // Kind -1 and an empty id text until Open.
    CContentId m_contentId;
};
