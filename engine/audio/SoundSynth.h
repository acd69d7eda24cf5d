#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class Resources;

/// Builds the game's sounds at start-up from recipes in a JSON data file, so no sound file ships with the
/// game. A recipe is a list of parts mixed together: tones and sweeps, filtered noise, chords, arpeggios and
/// melodies, each shaped by an attack/decay/sustain/release envelope that starts and ends at silence (no
/// clicks).
///
/// File shape: {"sampleRate": 44100, "sounds": {"eat": {"gain": 0.8, "parts": [{"type": "tone", ...}]}}}
///
/// A recipe with "steps": [0, 2, 4, ...] is built once per step, its tones transposed by that many semitones
/// (noise keeps its colour): the same sound a step higher each time, picked when played without any work.
///
/// Every clip peaks at -1 dBFS at most; a recipe that would go louder is scaled down with a warning that
/// names it and the gain that would fit.
class SoundSynth {
  public:
    /// Reads `path` from the resources and builds every recipe. A file that cannot be read or parsed logs one
    /// error naming it and builds nothing; a bad recipe logs one error naming the file, the recipe and the
    /// problem, and the other recipes are built all the same. True when everything was built.
    bool LoadRecipes(const Resources& resources, std::string_view path = "sounds.json");
    /// The same from text already read; `fileName` names it in errors.
    bool LoadRecipesFromText(std::string_view text, std::string_view fileName);

    /// A folder where built clips are kept between runs, one file per recipe named by a hash of the recipe,
    /// the sample rate and this build of the synthesizer; a recipe found there is read instead of built.
    /// Empty (the default): every clip is built. A cached file that is broken is built and written anew.
    void SetCacheDir(std::string dir) { cacheDir_ = std::move(dir); }
    /// Clips read from the cache folder by the last load.
    int cachedClips() const { return cachedClips_; }

    /// The clip built from the recipe `name` (at its `step`, counted from 0), nullptr when there is none.
    /// Stable while the synth lives.
    const AudioClip* Find(std::string_view name, int step = 0) const;
    /// The steps built from the recipe `name`: 1 without "steps", 0 when there is no such recipe.
    int StepCount(std::string_view name) const;
    std::vector<std::string> names() const;
    int sampleRate() const { return sampleRate_; }

  private:
    int sampleRate_ = 44100;
    std::string cacheDir_;
    int cachedClips_ = 0;
    // Each recipe's clips, one per step.
    std::map<std::string, std::vector<std::unique_ptr<AudioClip>>, std::less<>> clips_;
};

}  // namespace engine
