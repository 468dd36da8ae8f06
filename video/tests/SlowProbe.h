#pragma once
// A drive that is slow for one path: the probe of that path waits on its thread until the test
// lets it go, however long the caller waits for it.
#include <future>
#include <string>

#include "video/player/VideoDriveTable.h"

namespace videotest {

class SlowProbe {
public:
    explicit SlowProbe(const std::string& path) {
        std::shared_future<void> released = m_release.get_future().share();
        CVideoDriveTable::SetProbeDelayForTesting([path, released](const std::string& probed) {
            if (probed == path) released.wait();
        });
    }
    ~SlowProbe() {
        Release();
        CVideoDriveTable::SetProbeDelayForTesting({});
    }
    SlowProbe(const SlowProbe&) = delete;
    SlowProbe& operator=(const SlowProbe&) = delete;

    void Release() {
        if (m_released) return;
        m_released = true;
        m_release.set_value();
    }

private:
    std::promise<void> m_release;
    bool m_released = false;
};

}  // namespace videotest
