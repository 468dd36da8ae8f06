#pragma once
#include <boost/signals2/signal.hpp>
#include <map>

// The view state of an image: one set shared by all pages and one per page, each announcing
// its changes through a signal held by value (a copy has a fresh signal).
namespace TzImage {

class CPageViewProperties {
public:
    CPageViewProperties() = default;
    CPageViewProperties(const CPageViewProperties& other) { CPageViewProperties::Assign(other); }
    CPageViewProperties& operator=(const CPageViewProperties& other) {
        Assign(other);
        return *this;
    }
    virtual ~CPageViewProperties() = default;

    // Copies every value, never the signal.
    virtual void Assign(const CPageViewProperties& other);
    virtual void NotifyChanged() { m_sigChanged(*this); }

    boost::signals2::signal<void(CPageViewProperties&)> m_sigChanged;
    int m_nPage = -1;
    float m_fScrollX = 0;
    float m_fScrollY = 0;
    double m_dRotation = 0.0;
    float m_fZoomScale = 1.0f;
    float m_fZoomFactor = 0.1f;
    int m_nFit = 1;  // 0 none, 1 fit width, 2 fit page
    int m_nSelectMode = 0;
};

class CGlobalViewProperties {
public:
    CGlobalViewProperties() = default;
    CGlobalViewProperties(const CGlobalViewProperties& other) { CGlobalViewProperties::Assign(other); }
    CGlobalViewProperties& operator=(const CGlobalViewProperties& other) {
        Assign(other);
        return *this;
    }
    virtual ~CGlobalViewProperties() = default;

    virtual void Assign(const CGlobalViewProperties& other);
    virtual void NotifyChanged() { m_sigChanged(*this); }

    boost::signals2::signal<void(CGlobalViewProperties&)> m_sigChanged;
    int m_nSelectMode = 0;
    int m_nFit = 1;
    float m_fZoomScale = 1.0f;
    float m_fZoomFactor = 0.1f;
};

class CPageViewPropertiesProvider {
public:
    CPageViewPropertiesProvider() = default;
    CPageViewPropertiesProvider(const CPageViewPropertiesProvider&) = delete;
    CPageViewPropertiesProvider& operator=(const CPageViewPropertiesProvider&) = delete;
    virtual ~CPageViewPropertiesProvider() = default;

    // Makes the page's NotifyChanged reach this provider's signal.
    virtual void Connect(CPageViewProperties& page) = 0;
    // The page's entry, created on first use.
    virtual CPageViewProperties& GetPageViewProperties(int page) = 0;
    virtual void OnPropertiesChanged(CPageViewProperties& page) { m_sigChanged(page); }

    boost::signals2::signal<void(CPageViewProperties&)> m_sigChanged;
};

class CMultiPageViewPropertiesProvider : public CPageViewPropertiesProvider {
public:
    ~CMultiPageViewPropertiesProvider() override { m_pages.clear(); }

    void Connect(CPageViewProperties& page) override;
    CPageViewProperties& GetPageViewProperties(int page) override;

protected:
    std::map<int, CPageViewProperties> m_pages;
};

}  // namespace TzImage
