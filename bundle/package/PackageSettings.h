#pragma once
#include "foundation/settings/KvoSettings.h"

// The settings section of bundle packages (the digest's lead block, the extraction limit).
class CPackageSettings : public CKvoSettings {
public:
    const char* GetSectionKey() override { return "\\Settings\\Package"; }
};
