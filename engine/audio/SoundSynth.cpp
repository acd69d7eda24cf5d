/*
 * Turns sound recipes written in JSON into audio clips by synthesis. The loader parses the text
 * and, for each recipe whose samples are not in the cache directory, goes over the parts twice:
 * once to check and measure them, once to add their samples to a shared buffer, which is then
 * levelled and faded. A recipe with steps yields one clip per step, transposed by that step's
 * semitones. A problem in a recipe travels as an exception up to the loading loop, which logs it
 * and goes on with the next sound. Lookups by name find what a load has stored.
 */
#include "engine/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <numbers>
#include <optional>

#include "engine/CacheFile.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace engine {

namespace {

using nlohmann::json;

// Thrown only inside this file: it carries the first problem of a recipe back to the loader.
struct RecipeError {
    std::string message;
};

constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;
// Shorter edges than these are heard as clicks.
constexpr float MIN_ATTACK = 0.003f;
constexpr float MIN_RELEASE = 0.008f;
// A sound never peaks above -1 dBFS: the mixer adds the effects of one moment together, and a converter's
// own overshoot stays clear of full scale. A recipe louder than this is scaled down and reported.
constexpr float MAX_PEAK = 0.891f;
constexpr int MAX_STEPS = 16;
// Two octaves either way, so a step multiplies a pitch by a factor between 0.25 and 4.
constexpr float MAX_STEP_SEMITONES = 24.0f;
constexpr float EDGE_FADE = 0.002f;
// The saw sums harmonics 1 to 8. The square may reach twice as high but takes odd ones alone, so
// both add at most eight sines per sample.
constexpr int MAX_HARMONICS = 8;
constexpr float MAX_CLIP_SECONDS = 60.0f;

enum class Wave { Sine, Triangle, Square, Saw };

// Attack, decay and release are in seconds; sustain is a level from 0 to 1, reached from the full
// level at the end of the attack.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.0f;
    float sustain = 1.0f;
    float release = 0.05f;
};

// One note ready to render: times in seconds, pitches in hertz, gain as a linear factor. Equal
// `frequency` and `toFrequency` mean a steady pitch, so code that sets one must set the other too.
struct Voice {
    float start = 0.0f;
    float duration = 0.0f;
    float frequency = 440.0f;
    float toFrequency = 440.0f;
    float gain = 1.0f;
    float vibrato = 0.0f;  // semitones
    float vibratoRate = 5.5f;
    Wave wave = Wave::Sine;
    Envelope envelope;
};

// The buffer a recipe is mixed into; a looping clip wraps what runs past its end back to its start.
struct Mix {
    std::vector<float> samples;
    int sampleRate = 44100;
    bool loop = false;

    // Mixes one value into the buffer, adding to what earlier voices left there. Without `loop`,
    // an index outside the buffer is dropped, which is how an explicit length cuts a sound.
    void Add(long index, float value) {
        const long n = static_cast<long>(samples.size());
        // Must come before the wrap below, which would otherwise divide by zero.
        if (n == 0) return;
        // The second modulo brings a negative remainder back into range. With n = 44100, index
        // 44110 lands on 10 and index -5 on 44095.
        if (loop) index = ((index % n) + n) % n;
        if (index >= 0 && index < n) samples[static_cast<std::size_t>(index)] += value;
    }
};

std::string Quote(std::string_view s) {
    std::string out(1, '"');
    out.append(s);
    out.push_back('"');
    return out;
}

// The loudness factor `t` seconds into a note of `duration` seconds, 0 outside it. The shape is
// attack, decay to the sustain level, hold, then a release that ends exactly at `duration` instead
// of lengthening the note.
float EnvelopeAt(float t, float duration, const Envelope& e) {
    float attack = std::max(e.attack, MIN_ATTACK);
    float release = std::max(e.release, MIN_RELEASE);
    // A note too short for both edges shrinks them in proportion, so they meet without
    // overlapping. A 0.005 s note with attack 0.005 and release 0.05 gets k = 0.091, hence about
    // 0.00045 s up and 0.00455 s down.
    if (attack + release > duration) {
        const float k = duration / (attack + release);
        attack *= k;
        release *= k;
    }
    if (t < 0.0f || t > duration) return 0.0f;
    // Raised-cosine edges: no corner at either end.
    float level = e.sustain;
    if (t < attack) {
        level = 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * t / attack);
    } else if (e.decay > 0.0f && t < attack + e.decay) {
        const float x = (t - attack) / e.decay;
        // A curve that falls fast and then flattens into the sustain level. Halfway through the
        // decay three quarters of the drop is done: with sustain 0.4 the level is 1 - 0.6 * 0.75 =
        // 0.55.
        level = 1.0f + (e.sustain - 1.0f) * (1.0f - (1.0f - x) * (1.0f - x));
    }
    const float untilEnd = duration - t;
    // The release multiplies the level reached so far rather than replacing it, so a note that
    // ends during its decay still fades without a jump.
    if (untilEnd < release) level *= 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * untilEnd / release);
    return level;
}

// One sample of a waveform. `phase` counts cycles, not radians, so 0.25 is a quarter of the way
// through; `frequency` serves just to choose how many harmonics fit.
float WaveAt(Wave wave, float phase, float frequency, int sampleRate) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(TWO_PI * phase);
        case Wave::Triangle: {
            // The quarter-cycle shift makes the triangle start at zero and rise like the sine:
            // phase 0 gives p = 0.25 and a value of 0, phase 0.25 gives p = 0.5 and the peak of 1.
            const float p = phase + 0.25f - std::floor(phase + 0.25f);
            return 1.0f - 4.0f * std::fabs(p - 0.5f);
        }
        case Wave::Square:
        case Wave::Saw: {
            // Few harmonics and none above Nyquist: a soft, unaliased square or saw.
            const int limit = std::clamp(static_cast<int>(0.45f * static_cast<float>(sampleRate) / frequency),
                                         1, MAX_HARMONICS * 2);
            // At 44100 Hz the bound is 19845 / frequency: a 440 Hz note gets 45, clamped to 16,
            // while a 5000 Hz note gets 3, so its square keeps harmonics 1 and 3. The lower clamp
            // leaves the fundamental in place at the highest pitches.
            float sum = 0.0f;
            if (wave == Wave::Square) {
                for (int k = 1; k <= limit; k += 2)
                    sum += std::sin(TWO_PI * phase * static_cast<float>(k)) / k;
                // 4/pi is the Fourier factor of a square between -1 and 1; the 0.8 then lowers it,
                // and the saw below gets the same reduction.
                return sum * (4.0f / std::numbers::pi_v<float>)*0.8f;
            }
            for (int k = 1; k <= std::min(limit, MAX_HARMONICS); ++k) {
                // Alternating signs put the saw's jump at half a cycle, so it rises through zero
                // at phase 0 and a note does not begin on the jump.
                const float sign = (k % 2 == 1) ? 1.0f : -1.0f;
                sum += sign * std::sin(TWO_PI * phase * static_cast<float>(k)) / k;
            }
            return sum * (2.0f / std::numbers::pi_v<float>)*0.8f;
        }
    }
    return 0.0f;
}

// `pitch` transposes the voice: a step of a recipe with steps.
void RenderVoice(Mix& mix, Voice v, float pitch) {
    // `v` is a copy, so the transposition does not pile up when a caller reuses its voice for the
    // next note. Scaling both ends of a sweep alike leaves their ratio unchanged.
    v.frequency *= pitch;
    v.toFrequency *= pitch;
    const float sr = static_cast<float>(mix.sampleRate);
    const long first = std::lround(v.start * sr);
    const long count = std::lround(v.duration * sr);
    // Phase is accumulated sample by sample because the pitch may move: frequency times time would
    // give the wrong phase during a sweep or vibrato. Double precision keeps rounding from
    // building up over a long note.
    double phase = 0.0;
    const float ratio = v.toFrequency / v.frequency;
    for (long i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / sr;
        // Exponential sweep: equal steps in pitch, as the ear hears them.
        float f = ratio == 1.0f ? v.frequency : v.frequency * std::pow(ratio, t / v.duration);
        // Vibrato swings around the swept pitch by up to `vibrato` semitones each way: depth 1 at
        // 440 Hz moves between about 415 and 466 Hz.
        if (v.vibrato > 0.0f) f *= std::exp2(v.vibrato / 12.0f * std::sin(TWO_PI * v.vibratoRate * t));
        mix.Add(first + i, v.gain * EnvelopeAt(t, v.duration, v.envelope) *
                               WaveAt(v.wave, static_cast<float>(phase), f, mix.sampleRate));
        // Advanced after the sample is taken, so a note starts at phase 0. Wrapping to one cycle
        // keeps the fraction precise when it is narrowed to float for the waveform.
        phase += static_cast<double>(f) / sr;
        phase -= std::floor(phase);
    }
}

// Reads one JSON object, naming it in every message.
class Fields {
  public:
    // Keeps a reference to the JSON object, which must therefore outlive this reader.
    Fields(const json& object, std::string where) : object_(object), where_(std::move(where)) {
        if (!object_.is_object()) Fail("must be an object");
    }

    const std::string& where() const { return where_; }
    [[noreturn]] void Fail(const std::string& problem) const { throw RecipeError{where_ + ": " + problem}; }

    // Rejects a misspelt field instead of silently using its default. "comment" is accepted in any
    // object read this way, since JSON has no comments of its own.
    void AllowOnly(std::initializer_list<std::string_view> keys) const {
        for (const auto& [key, value] : object_.items())
            if (std::find(keys.begin(), keys.end(), key) == keys.end() && key != "comment")
                Fail("unknown field " + Quote(key));
    }

    bool Has(const char* key) const { return object_.contains(key); }
    const json& At(const char* key) const {
        if (!Has(key)) Fail("the field " + Quote(key) + " is missing");
        return object_.at(key);
    }

    // Reads a number within [min, max]. An empty `fallback` makes the field required; a fallback
    // is returned without a range check, so callers that compute one must check it themselves.
    float Number(const char* key, std::optional<float> fallback, float min, float max) const {
        if (!Has(key)) {
            if (!fallback) Fail("the field " + Quote(key) + " is missing");
            return *fallback;
        }
        const json& v = object_.at(key);
        if (!v.is_number()) Fail(Quote(key) + " must be a number");
        const float x = v.get<float>();
        // Written as a negation so that NaN, which fails both comparisons, is refused as well.
        if (!(x >= min && x <= max))
            Fail(Quote(key) + " must be between " + Format(min) + " and " + Format(max) + ", not " +
                 Format(x));
        return x;
    }

    bool Bool(const char* key, bool fallback) const {
        if (!Has(key)) return fallback;
        if (!object_.at(key).is_boolean()) Fail(Quote(key) + " must be true or false");
        return object_.at(key).get<bool>();
    }

    // Shortens a number for messages by dropping trailing zeros, then a bare point: "0.500000"
    // becomes "0.5" and "60.000000" becomes "60". The point stops the trimming, so the zero of 60
    // survives.
    static std::string Format(float x) {
        std::string s = std::to_string(x);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }

  private:
    const json& object_;
    std::string where_;
};

// "A4" = 440 Hz; sharps with '#', flats with 'b'; octaves 0 to 8. A number is a frequency in hertz.
float Frequency(const json& value, const Fields& f) {
    if (value.is_number()) {
        const float hz = value.get<float>();
        if (!(hz >= 20.0f && hz <= 20000.0f)) f.Fail("a frequency must be between 20 and 20000 Hz");
        return hz;
    }
    if (!value.is_string()) f.Fail("a note must be a name like \"C5\" or a frequency in hertz");
    const std::string name = value.get<std::string>();
    // A and B have the largest offsets because the octave number changes at C, not at A.
    static constexpr int OFFSETS[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    std::size_t i = 0;
    if (name.empty() || name[0] < 'A' || name[0] > 'G') f.Fail("unknown note " + Quote(name));
    int semitone = OFFSETS[name[0] - 'A'];
    ++i;
    // An accidental may cross the octave: "Cb4" is one semitone below C4, which is B3.
    if (i < name.size() && (name[i] == '#' || name[i] == 'b')) semitone += name[i++] == '#' ? 1 : -1;
    // Exactly one character, the octave digit, may remain here; a missing octave and trailing text
    // both fail.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') f.Fail("unknown note " + Quote(name));
    // MIDI numbering, where C4 is 60. "A4" gives (4 + 1) * 12 + 9 = 69 and so exactly 440 Hz
    // below; "C5" gives 72, about 523.25 Hz.
    const int midi = (name[i] - '0' + 1) * 12 + semitone;
    return 440.0f * std::exp2(static_cast<float>(midi - 69) / 12.0f);
}

// Rests exist in melodies alone; in other parts "R" reaches the note parser and fails as an
// unknown note.
bool IsRest(const json& value) {
    return value.is_string() && value.get<std::string>() == "R";
}

// Accepts a list of notes or a single one, so a melody entry can hold either without a separate
// case.
std::vector<float> Chord(const json& value, const Fields& f) {
    std::vector<float> out;
    if (value.is_array()) {
        if (value.empty()) f.Fail("a chord needs at least one note");
        for (const auto& n : value)
            out.push_back(Frequency(n, f));
    } else {
        out.push_back(Frequency(value, f));
    }
    return out;
}

Wave ReadWave(const Fields& f, const json& part) {
    if (!f.Has("wave")) return Wave::Sine;
    const json& w = part.at("wave");
    // A value that is not a string ends in the same error as an unknown name, instead of raising a
    // JSON type exception that the loading loop does not catch.
    const std::string name = w.is_string() ? w.get<std::string>() : "";
    if (name == "sine") return Wave::Sine;
    if (name == "triangle") return Wave::Triangle;
    if (name == "square") return Wave::Square;
    if (name == "saw") return Wave::Saw;
    f.Fail("\"wave\" must be one of \"sine\", \"triangle\", \"square\", \"saw\"");
}

// Fields every sounding part shares.
Voice ReadVoiceBase(const Fields& f, const json& part) {
    // Duration and pitch are left at their defaults for the caller to set, since each part type
    // has its own fields for them.
    Voice v;
    v.start = f.Number("at", 0.0f, 0.0f, MAX_CLIP_SECONDS);
    v.gain = f.Number("gain", 1.0f, 0.0f, 4.0f);
    v.wave = ReadWave(f, part);
    v.envelope.attack = f.Number("attack", 0.005f, 0.0f, 10.0f);
    v.envelope.decay = f.Number("decay", 0.0f, 0.0f, 10.0f);
    v.envelope.sustain = f.Number("sustain", 1.0f, 0.0f, 1.0f);
    v.envelope.release = f.Number("release", 0.05f, 0.0f, 10.0f);
    v.vibrato = f.Number("vibrato", 0.0f, 0.0f, 2.0f);
    v.vibratoRate = f.Number("vibratoRate", 5.5f, 0.1f, 20.0f);
    return v;
}

// Must list the same keys that the shared reader above reads, or a valid field is refused as
// unknown. Noise spells out its own list, leaving out waveform and vibrato, which it does not use.
#define CHOMPCHAIN_VOICE_KEYS \
    "at", "gain", "wave", "attack", "decay", "sustain", "release", "vibrato", "vibratoRate"

// Reads a part, renders it into `mix` when given, and returns where it ends (seconds).
// Its pitched voices are transposed by the factor `pitch`; noise keeps its colour.
float Part(const json& part, const std::string& where, Mix* mix, std::uint32_t noiseSeed, float pitch) {
    Fields f(part, where);
    const json& typeValue = f.At("type");
    const std::string type = typeValue.is_string() ? typeValue.get<std::string>() : "";
    // A second reader over the same object, so that later messages also name the part's type.
    Fields typed(part, where + " (" + type + ")");

    if (type == "tone") {
        typed.AllowOnly({"type", CHOMPCHAIN_VOICE_KEYS, "note", "to", "duration"});
        Voice v = ReadVoiceBase(typed, part);
        v.duration = typed.Number("duration", std::nullopt, 0.005f, MAX_CLIP_SECONDS);
        v.frequency = Frequency(typed.At("note"), typed);
        v.toFrequency = typed.Has("to") ? Frequency(part.at("to"), typed) : v.frequency;
        if (mix) RenderVoice(*mix, v, pitch);
        return v.start + v.duration;
    }
    if (type == "chord") {
        typed.AllowOnly({"type", CHOMPCHAIN_VOICE_KEYS, "notes", "duration", "strum"});
        Voice v = ReadVoiceBase(typed, part);
        v.duration = typed.Number("duration", std::nullopt, 0.005f, MAX_CLIP_SECONDS);
        const float strum = typed.Number("strum", 0.0f, 0.0f, 1.0f);
        const std::vector<float> notes = Chord(typed.At("notes"), typed);
        const float start = v.start;
        for (std::size_t i = 0; i < notes.size(); ++i) {
            v.start = start + strum * static_cast<float>(i);
            v.frequency = v.toFrequency = notes[i];
            if (mix) RenderVoice(*mix, v, pitch);
        }
        // The last note starts latest and so ends latest: three notes of 1 s with a strum of 0.05
        // end 1.1 s after the start.
        return start + strum * static_cast<float>(notes.size() - 1) + v.duration;
    }
    if (type == "arpeggio") {
        typed.AllowOnly({"type", CHOMPCHAIN_VOICE_KEYS, "notes", "step", "noteDuration", "repeat"});
        Voice v = ReadVoiceBase(typed, part);
        const float step = typed.Number("step", std::nullopt, 0.01f, 2.0f);
        // By default a note lasts two steps and so overlaps the one after it.
        v.duration = typed.Number("noteDuration", step * 2.0f, 0.005f, 10.0f);
        // A fractional count is cut down: 2.5 plays the notes twice.
        const int repeat = static_cast<int>(typed.Number("repeat", 1.0f, 1.0f, 32.0f));
        const json& notes = typed.At("notes");
        if (!notes.is_array() || notes.empty()) typed.Fail("\"notes\" must be a list of notes");
        const float start = v.start;
        int index = 0;
        for (int r = 0; r < repeat; ++r)
            for (const auto& n : notes) {
                // `index` runs on across repeats, so the pattern continues in time. Four notes
                // played twice at a step of 0.1 put the eighth at 0.7 s, and with the default
                // length the part ends at 0.9 s.
                v.start = start + step * static_cast<float>(index++);
                v.frequency = v.toFrequency = Frequency(n, typed);
                if (mix) RenderVoice(*mix, v, pitch);
            }
        return start + step * static_cast<float>(index - 1) + v.duration;
    }
    if (type == "melody") {
        typed.AllowOnly({"type", CHOMPCHAIN_VOICE_KEYS, "bpm", "notes", "gate"});
        Voice v = ReadVoiceBase(typed, part);
        const float beat = 60.0f / typed.Number("bpm", std::nullopt, 20.0f, 400.0f);
        // The share of its slot for which a note sounds: below 1 leaves a gap, above 1 lets it
        // ring into the next.
        const float gate = typed.Number("gate", 0.9f, 0.05f, 4.0f);
        const json& notes = typed.At("notes");
        if (!notes.is_array() || notes.empty()) typed.Fail("\"notes\" must be a list of [note, beats] pairs");
        const float start = v.start;
        const float gain = v.gain;
        float t = start;
        for (const auto& n : notes) {
            // [note or chord or "R", beats] with an optional third element: the note's loudness, 0..1.
            if (!n.is_array() || n.size() < 2 || n.size() > 3 || !n[1].is_number() ||
                n[1].get<float>() <= 0.0f || (n.size() == 3 && !n[2].is_number()))
                typed.Fail(
                    "each melody note must be [note, beats] or [note, beats, loudness] with beats > 0");
            // At 120 bpm a beat is 0.5 s, so a note of 2 beats takes a 1 s slot and sounds for 0.9
            // s at the default gate.
            const float length = n[1].get<float>() * beat;
            if (!IsRest(n[0])) {
                v.duration = length * gate;
                // Starts from the part's own gain for each entry, so one note's loudness does not
                // carry over to the next.
                v.gain = gain * (n.size() == 3 ? std::clamp(n[2].get<float>(), 0.0f, 1.0f) : 1.0f);
                v.start = t;
                for (float hz : Chord(n[0], typed)) {
                    v.frequency = v.toFrequency = hz;
                    if (mix) RenderVoice(*mix, v, pitch);
                }
            }
            // Moves on by the whole slot, for rests too, so the gate does not affect the timing.
            t += length;
        }
        // The end of the last slot, not of the last sound, so a looping melody keeps its beat. A
        // tail held past it by a gate above 1 wraps to the start in a looping clip, or is cut if
        // the clip ends there.
        return t;
    }
    if (type == "noise") {
        typed.AllowOnly(
            {"type", "at", "gain", "attack", "decay", "sustain", "release", "duration", "cutoff", "to"});
        Voice v = ReadVoiceBase(typed, part);
        v.duration = typed.Number("duration", std::nullopt, 0.005f, MAX_CLIP_SECONDS);
        const float cutoff = typed.Number("cutoff", 8000.0f, 20.0f, 20000.0f);
        const float toCutoff = typed.Number("to", cutoff, 20.0f, 20000.0f);
        if (mix) {
            const float sr = static_cast<float>(mix->sampleRate);
            const long first = std::lround(v.start * sr);
            const long count = std::lround(v.duration * sr);
            // The xorshift generator below would stay at zero forever from a zero state; setting
            // the lowest bit rules that out.
            std::uint32_t state = noiseSeed | 1u;
            float low = 0.0f;
            for (long i = 0; i < count; ++i) {
                const float t = static_cast<float>(i) / sr;
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                // Maps the 32-bit state onto -1 to 1.
                const float white = static_cast<float>(state) / 2147483648.0f - 1.0f;
                // The cutoff sweeps exponentially, as pitch does: from 8000 to 2000 Hz it passes
                // 4000 halfway. The cap keeps it below half the sample rate.
                const float fc = std::min(cutoff * std::pow(toCutoff / cutoff, t / v.duration), 0.45f * sr);
                // A one-pole low-pass: the output moves a fraction of the way towards each new
                // random value. At 8000 Hz and 44100 samples per second that fraction is about
                // 0.68; a lower cutoff makes it smaller and the noise duller.
                low += (1.0f - std::exp(-TWO_PI * fc / sr)) * (white - low);
                mix->Add(first + i, v.gain * EnvelopeAt(t, v.duration, v.envelope) * low);
            }
        }
        return v.start + v.duration;
    }
    f.Fail("\"type\" must be one of \"tone\", \"chord\", \"arpeggio\", \"melody\", \"noise\"");
}

// The recipe's steps in semitones: [0] when it has none.
std::vector<float> Steps(const json& recipe, const std::string& where) {
    Fields f(recipe, where);
    if (!f.Has("steps")) return {0.0f};
    const json& steps = recipe.at("steps");
    if (!steps.is_array() || steps.empty() || steps.size() > MAX_STEPS)
        f.Fail("\"steps\" must be a list of 1 to " + std::to_string(MAX_STEPS) + " semitone offsets");
    std::vector<float> out;
    for (const json& step : steps) {
        if (!step.is_number() || !(std::fabs(step.get<float>()) <= MAX_STEP_SEMITONES))
            f.Fail("each step must be a number of semitones between -" + Fields::Format(MAX_STEP_SEMITONES) +
                   " and " + Fields::Format(MAX_STEP_SEMITONES));
        out.push_back(step.get<float>());
    }
    return out;
}

// `name` is the recipe's: its steps share their noise.
std::unique_ptr<AudioClip> BuildClip(const std::string& name, const std::string& clipName, const json& recipe,
                                     const std::string& where, int sampleRate, float semitones) {
    Fields f(recipe, where);
    f.AllowOnly({"parts", "gain", "loop", "length", "steps"});
    const float gain = f.Number("gain", 1.0f, 0.0f, 4.0f);
    const json& parts = f.At("parts");
    if (!parts.is_array() || parts.empty()) f.Fail("\"parts\" must be a non-empty list");
    // Twelve semitones double the frequency; 7 semitones give about 1.498.
    const float pitch = std::exp2(semitones / 12.0f);

    Mix mix;
    mix.sampleRate = sampleRate;
    mix.loop = f.Bool("loop", false);
    // First pass checks every part and finds the length before any sample is made.
    float end = 0.0f;
    for (std::size_t i = 0; i < parts.size(); ++i)
        end = std::max(end, Part(parts[i], where + ", part " + std::to_string(i + 1), nullptr, 0, pitch));
    // Defaults to the end of the latest part. A shorter explicit length cuts the sound, or wraps
    // it when looping; a longer one adds silence.
    const float length = f.Number("length", end, 0.01f, MAX_CLIP_SECONDS);
    // The computed default bypasses the range check above, so the limit is enforced here, before
    // the buffer is allocated. It holds even when an explicit length would cut the sound shorter.
    if (end > MAX_CLIP_SECONDS) f.Fail("the sound is longer than " + Fields::Format(MAX_CLIP_SECONDS) + " s");
    mix.samples.assign(static_cast<std::size_t>(std::lround(length * static_cast<float>(sampleRate))), 0.0f);
    // The noise seed depends on the part's position and the length of the recipe's name, so a
    // rebuild gives the same samples while two noise parts of one recipe get different seeds.
    for (std::size_t i = 0; i < parts.size(); ++i)
        Part(parts[i], where + ", part " + std::to_string(i + 1), &mix,
             0x9E3779B9u * static_cast<std::uint32_t>(i + 1) ^ static_cast<std::uint32_t>(name.size()),
             pitch);

    float peak = 0.0f;
    for (float& s : mix.samples) {
        s *= gain;
        peak = std::max(peak, std::fabs(s));
    }
    // The cap also keeps samples within the -1 to 1 range that the cache reader demands. For a
    // peak of 1.2 at gain 1 the suggested gain is 0.742: it is rounded down, since rounding up
    // could exceed the limit again.
    if (peak > MAX_PEAK) {
        // Heard all the same, but no longer at the level the recipe sets beside the others: its gain is
        // wrong.
        Log::Warning(where + ": peaks at " + Fields::Format(20.0f * std::log10(peak)) +
                     " dBFS, above -1 dBFS, and is scaled down; a gain of " +
                     Fields::Format(std::floor(gain * MAX_PEAK / peak * 1000.0f) / 1000.0f) + " would fit");
        for (float& s : mix.samples)
            s *= MAX_PEAK / peak;
    }
    // A looping clip is left alone, because fading its ends would make a dip at each repeat.
    if (!mix.loop) {
        // A cut made by an explicit length must still start and end at silence.
        const std::size_t fade = std::min(
            mix.samples.size() / 2, static_cast<std::size_t>(EDGE_FADE * static_cast<float>(sampleRate)));
        // Both ends are handled at once: the first and last samples become exactly 0. At 44100 Hz
        // the ramp is 88 samples, and the half-length bound keeps the two ramps of a very short
        // clip from overlapping.
        for (std::size_t i = 0; i < fade; ++i) {
            const float k = static_cast<float>(i) / static_cast<float>(fade);
            mix.samples[i] *= k;
            mix.samples[mix.samples.size() - 1 - i] *= k;
        }
    }
    return std::make_unique<AudioClip>(clipName, sampleRate, std::move(mix.samples));
}

}  // namespace

bool SoundSynth::LoadRecipes(const Resources& resources, std::string_view path) {
    const Result<std::string> file = resources.LoadText(path);
    if (!file) {
        Log::Error("sound recipes: " + file.error().message);
        return false;
    }
    return LoadRecipesFromText(*file, path);
}

namespace {

// A clip's cache file is named by this: the recipe, the sample rate and the build of this file (any change
// to how sounds are made recompiles it), so a stale file is never read.
std::string ClipCacheKey(const std::string& name, const json& recipe, int sampleRate, std::size_t step) {
    // The name counts because its length feeds the noise seed, and the step because all steps
    // share one recipe text. The text is the parsed JSON written out again, so changes of spacing
    // in the file keep the key.
    return CacheKey()
        .Mix(name)
        .Mix(std::to_string(step))
        .Mix(recipe.dump())
        .Mix(std::to_string(sampleRate))
        .Mix(__DATE__ " " __TIME__)
        .Hex();
}

// The samples of a cached clip as the file holds them (host-order floats), or nothing when it is missing,
// of an impossible size or holds anything but samples in [-1, 1].
std::optional<std::vector<float>> ReadCached(const std::filesystem::path& path) {
    // The 64 MiB given here exceeds the largest clip a recipe can make: 60 s at 96000 Hz in 4-byte
    // floats is 23,040,000 bytes.
    const std::optional<std::string> bytes = ReadCacheFile(path, 64u << 20);
    if (!bytes || bytes->empty() || bytes->size() % sizeof(float) != 0) return std::nullopt;
    std::vector<float> samples(bytes->size() / sizeof(float));
    // Copied rather than cast, since a string's bytes need not be aligned for floats.
    std::memcpy(samples.data(), bytes->data(), bytes->size());
    for (const float v : samples)
        if (!(v >= -1.0f && v <= 1.0f)) return std::nullopt;
    return samples;
}

}  // namespace

// Invalid JSON or a bad top level ends the load before any clip is touched. A bad recipe is logged
// and skipped: the others still load, but the result is false. Clips from earlier loads stay
// unless a recipe of the same name replaces them.
bool SoundSynth::LoadRecipesFromText(std::string_view text, std::string_view fileName) {
    const std::string file(fileName);
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {
        // A number too big for a double is reported as out_of_range, not as a parse error.
        Log::Error(file + ": the sound recipes are not valid JSON: " + e.what());
        return false;
    }
    bool ok = true;
    try {
        Fields top(root, file);
        top.AllowOnly({"sampleRate", "sounds"});
        sampleRate_ = static_cast<int>(top.Number("sampleRate", 44100.0f, 8000.0f, 96000.0f));
        if (!top.At("sounds").is_object()) top.Fail("\"sounds\" must be an object of named recipes");
    } catch (const RecipeError& e) {
        Log::Error(e.message);
        return false;
    }
    cachedClips_ = 0;
    for (const auto& [name, recipe] : root.at("sounds").items()) {
        const std::string where = file + ": sound " + Quote(name);
        try {
            const std::vector<float> steps = Steps(recipe, where);
            // Collected here first, so a recipe that fails at a later step stores none of its
            // clips and leaves an earlier version in place.
            std::vector<std::unique_ptr<AudioClip>> clips;
            for (std::size_t step = 0; step < steps.size(); ++step) {
                // A step's clip is named after its recipe and its place: "eat" is its first step, "eat@2" the
                // third.
                const std::string clipName = step == 0 ? name : name + "@" + std::to_string(step);
                const std::string stepWhere =
                    step == 0 ? where : where + ", step " + std::to_string(step + 1);
                // Stays empty when caching is off, which is also what tells the code below not to
                // write.
                std::filesystem::path cached;
                if (!cacheDir_.empty()) {
                    cached = std::filesystem::path(cacheDir_) /
                             (ClipCacheKey(name, recipe, sampleRate_, step) + ".f32");
                    // A hit skips the build, and with it the warning about a recipe that peaks too
                    // high. A miss or an unusable file falls through to building the clip.
                    if (auto samples = ReadCached(cached)) {
                        clips.push_back(
                            std::make_unique<AudioClip>(clipName, sampleRate_, std::move(*samples)));
                        ++cachedClips_;
                        continue;
                    }
                }
                clips.push_back(BuildClip(name, clipName, recipe, stepWhere, sampleRate_, steps[step]));
                if (!cached.empty()) {
                    // A failed write only costs the next start the time to build the clip.
                    const std::vector<float>& samples = clips.back()->samples();
                    WriteCacheFile(cached, std::string_view(reinterpret_cast<const char*>(samples.data()),
                                                            samples.size() * sizeof(float)));
                }
            }
            // Replacing an entry destroys its old clips, so pointers obtained earlier for that
            // name must no longer be in use.
            clips_[name] = std::move(clips);
        } catch (const RecipeError& e) {
            Log::Error(e.message);
            ok = false;
        }
    }
    return ok;
}

// Returns null for an unknown name or a step out of range. The clip stays owned by this object.
// Steps count from 0 and are chosen by number: the clip named "eat@2" is found as "eat" with step
// 2.
const AudioClip* SoundSynth::Find(std::string_view name, int step) const {
    const auto it = clips_.find(name);
    if (it == clips_.end() || step < 0 || step >= static_cast<int>(it->second.size())) return nullptr;
    return it->second[static_cast<std::size_t>(step)].get();
}

// 0 means the name is unknown; a loaded recipe has at least one step.
int SoundSynth::StepCount(std::string_view name) const {
    const auto it = clips_.find(name);
    return it == clips_.end() ? 0 : static_cast<int>(it->second.size());
}

// One name per recipe, whatever its number of steps.
std::vector<std::string> SoundSynth::names() const {
    std::vector<std::string> out;
    for (const auto& [name, clip] : clips_)
        out.push_back(name);
    return out;
}

}  // namespace engine
