#pragma once
#include <string>

#include "printstyles/RgsObject.h"

// The splash-screen text of a theme.
class CSplashText : public CRgsObject {
public:
    using CRgsObject::CRgsObject;
    CSplashText(const CSplashText& source) = default;
    CSplashText& operator=(const CSplashText& source);

    std::string m_strText;
};
