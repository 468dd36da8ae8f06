#pragma once
#include "platform/media/Player.h"
#include "tools/testsupport/TestEnvironment.h"

namespace testsupport {

// A media player for tests whose verdict is not about its start watch: without a sound device,
// and a watch that neither starts the media again nor reports it late, however loaded the machine
// (its bound is one only a hang reaches).
inline constexpr plat::media::PlayerOptions kQuietPlayer{
    .noAudioDevice = true, .startRetryMs = kHangBoundMs, .startTimeoutMs = kHangBoundMs};

}  // namespace testsupport
