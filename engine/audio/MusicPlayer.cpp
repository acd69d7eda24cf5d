/*
 * Recomputes the output volume on a mute change, mid-track included.
 */
#include "engine/audio/MusicPlayer.h"

namespace engine {

void MusicPlayer::SetMuted(bool muted) {
    muted_ = muted;
    ApplyVolume();
}

}  // namespace engine
