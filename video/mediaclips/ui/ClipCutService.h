#pragma once
#include "video/mediaclips/VideoClipCollection.h"

namespace plat::ui {
class Window;
}

// The clip jobs as the clip collection uses them: the source checks of the clip jobs, and each
// clip cut by its job behind the long-process dialog over `parent`.
class CClipJobCutService : public IClipCutService {
public:
    explicit CClipJobCutService(plat::ui::Window* parent = nullptr) : m_parent(parent) {}
    bool IsClipSourceSupported(const std::string& path) override;
    bool EnsureWmvSupport(const std::string& path) override;
    // 0 when no job fits the source.
    int RunClipJob(const std::string& source, const std::string& target, int startMs, int lengthMs) override;

private:
    plat::ui::Window* m_parent;
};
