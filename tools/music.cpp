// Music: each track is a short piece written by a seeded generator as a
// Standard MIDI File, rendered with fluidsynth and a General MIDI soundfont.
#include "music.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace vorrak::assets {

namespace {

// One MIDI message at an absolute tick; composeMidi works out the delta times after sorting.
// Within a tick `order` runs from tempo (-2) and channel setup (-1) through note-off (0) and
// note-on (1) to the end marker (2).
struct Event {
    std::uint32_t tick;
    int order;  // note-offs before note-ons at the same tick
    std::vector<std::uint8_t> bytes;
};

class Random {
public:
    // A xorshift generator stuck at zero would return zero for ever, so seed 0 is replaced by 1.
    explicit Random(std::uint32_t seed) : state(seed ? seed : 1u) {}
    std::uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Gives 0 to n - 1; n must be positive.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint32_t state;
};

// Semitone offsets of the scale steps from the root. Each list needs seven entries, because
// degree() in composeMidi indexes 0 to 6.
std::vector<int> modeSteps(std::string const& mode) {
    if (mode == "major") return {0, 2, 4, 5, 7, 9, 11};
    if (mode == "dorian") return {0, 2, 3, 5, 7, 9, 10};
    if (mode == "phrygian") return {0, 1, 3, 5, 7, 8, 10};
    if (mode == "lydian") return {0, 2, 4, 6, 7, 9, 11};
    if (mode == "harmonic") return {0, 2, 3, 5, 7, 8, 11};
    if (mode == "mixolydian") return {0, 2, 4, 5, 7, 9, 10};
    // A whole-tone scale has only six notes, so the octave fills the seventh place.
    if (mode == "whole") return {0, 2, 4, 6, 8, 10, 12};
    return {0, 2, 3, 5, 7, 8, 10};  // aeolian
}

// The fallback applies only when the key is absent. A value that is present but not a number reads
// as 0.
int get(std::map<std::string, std::string> const& p, std::string const& key, int fallback) {
    auto it = p.find(key);
    return it == p.end() ? fallback : std::atoi(it->second.c_str());
}

std::string gets(std::map<std::string, std::string> const& p, std::string const& key, std::string const& fallback) {
    auto it = p.find(key);
    return it == p.end() ? fallback : it->second;
}

// MIDI variable-length number: seven bits per byte, highest group first, with the top bit set on
// all but the last byte. 480 becomes 0x83 0x60. Five bytes are enough for any 32-bit value.
void writeVarLen(std::vector<std::uint8_t>& out, std::uint32_t v) {
    std::uint8_t buf[5];
    int n = 0;
    buf[n++] = v & 0x7f;
    while (v >>= 7) buf[n++] = static_cast<std::uint8_t>((v & 0x7f) | 0x80);
    while (n) out.push_back(buf[--n]);
}

}  // namespace

// At the default tempo of 80 a bar lasts 3 seconds, so 62 seconds need 21 bars, and four chords
// round that up to 24.
TrackPlan planTrack(std::map<std::string, std::string> const& params) {
    TrackPlan plan;
    plan.tempo = std::clamp(get(params, "tempo", 80), 40, 200);
    int const beatsPerBar = 4;
    std::istringstream prog(gets(params, "chords", "1,6,4,5"));
    std::vector<int> chords;
    // Turns chord numbers 1 to 7 into scale degrees 0 to 6. Text that is not a number reads as 0
    // and is clamped to the first chord.
    for (std::string d; std::getline(prog, d, ',');) chords.push_back(std::clamp(std::atoi(d.c_str()), 1, 7) - 1);
    // The list must not be empty: its size is a divisor below and in composeMidi.
    if (chords.empty()) chords = {0};
    // At least a minute, in whole passes of the chord progression.
    double const barSeconds = beatsPerBar * 60.0 / plan.tempo;
    int bars = static_cast<int>(std::ceil(62.0 / barSeconds));
    bars = (bars + static_cast<int>(chords.size()) - 1) / static_cast<int>(chords.size()) * static_cast<int>(chords.size());
    plan.bars = bars;
    plan.beatsPerBar = beatsPerBar;
    plan.chords = chords;
    return plan;
}

// Collects the events of all parts in any order, sorts them by tick, then encodes them as a single
// track. The random calls happen in a fixed order, so adding or moving one changes the pieces that
// existing seeds give.
std::vector<std::uint8_t> composeMidi(std::map<std::string, std::string> const& params, double& loopSeconds) {
    TrackPlan const plan = planTrack(params);
    int const ppq = 480;
    int const barTicks = ppq * plan.beatsPerBar;
    std::vector<int> const steps = modeSteps(gets(params, "mode", "aeolian"));
    int const root = std::clamp(get(params, "root", 50), 30, 70);
    Random rng(static_cast<std::uint32_t>(get(params, "seed", 1)));
    // A negative `arp` switches the arpeggio off, and `drums` 0 leaves out the drums.
    int const pad = get(params, "pad", 48), lead = get(params, "lead", 73), bass = get(params, "bass", 32),
              arp = get(params, "arp", 46), drums = get(params, "drums", 0), arpRate = std::max(1, get(params, "arprate", 2));
    int const leadDensity = std::clamp(get(params, "density", 2), 0, 4);

    std::vector<Event> events;
    auto add = [&](std::uint32_t tick, int order, std::vector<std::uint8_t> bytes) { events.push_back({tick, order, std::move(bytes)}); };
    auto note = [&](int ch, std::uint32_t tick, std::uint32_t len, int pitch, int vel) {
        pitch = std::clamp(pitch, 0, 127);
        // Velocity is kept at 1 or more because MIDI treats a note-on with velocity 0 as a
        // note-off.
        add(tick, 1, {static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(pitch), static_cast<std::uint8_t>(std::clamp(vel, 1, 127))});
        add(tick + len, 0, {static_cast<std::uint8_t>(0x80 | ch), static_cast<std::uint8_t>(pitch), 0});
    };
    auto degree = [&](int d) {  // scale degree (may be negative or above 7) to a semitone offset
        // Division rounded down, so negative degrees land in the octave below. Degree -1 gives
        // octave -1 and step 6, which in aeolian is -12 + 10 = -2 semitones.
        int const octave = (d >= 0 ? d / 7 : (d - 6) / 7);
        int const idx = d - octave * 7;
        return octave * 12 + steps[idx];
    };

    // Tempo and instruments.
    std::uint32_t const usPerBeat = 60000000u / static_cast<std::uint32_t>(plan.tempo);
    // Tempo meta event: microseconds per beat in three bytes, 750000 at tempo 80. The slowest
    // tempo, 40, gives 1500000, which still fits.
    add(0, -2, {0xff, 0x51, 0x03, static_cast<std::uint8_t>(usPerBeat >> 16), static_cast<std::uint8_t>(usPerBeat >> 8), static_cast<std::uint8_t>(usPerBeat)});
    // The position in this list is the MIDI channel that the note() calls below use: pad 0, bass
    // 1, arpeggio 2, lead 3.
    int const programs[4] = {pad, bass, arp, lead};
    int const volumes[4] = {72, 88, 70, 92};
    for (int ch = 0; ch < 4; ++ch) {
        add(0, -1, {static_cast<std::uint8_t>(0xc0 | ch), static_cast<std::uint8_t>(std::clamp(programs[ch], 0, 127))});
        // Controllers 7, 91 and 10 set volume, reverb send and pan. The arpeggio sits left of the
        // centre value 64 and the lead right of it.
        add(0, -1, {static_cast<std::uint8_t>(0xb0 | ch), 7, static_cast<std::uint8_t>(volumes[ch])});
        add(0, -1, {static_cast<std::uint8_t>(0xb0 | ch), 91, 70});
        add(0, -1, {static_cast<std::uint8_t>(0xb0 | ch), 10, static_cast<std::uint8_t>(ch == 2 ? 40 : ch == 3 ? 84 : 64)});
    }

    // A four-bar motif for the lead, varied on each pass.
    std::vector<std::pair<int, int>> motif;  // (step in eighths, degree offset)
    {
        int pos = 0, deg = 2;
        while (pos < 32) {
            // Length in eighths: 1 or 2 at density 3 and up, 2 or 4 at density 2, and 2, 4 or 6
            // below that.
            int const len = (leadDensity >= 3 ? 1 : 2) * (1 + rng.below(leadDensity >= 2 ? 2 : 3));
            // One time in five the slot stays silent, but the melody still moves on.
            if (rng.below(5) > 0) motif.push_back({pos, deg});
            deg = std::clamp(deg + rng.below(5) - 2, -1, 7);
            pos += len;
        }
    }

    int const totalBars = plan.bars * 2;  // two passes: the second one is the loop
    for (int bar = 0; bar < totalBars; ++bar) {
        // The bar within the pass, so both passes play the same notes.
        int const b = bar % plan.bars;
        std::uint32_t const t0 = static_cast<std::uint32_t>(bar) * barTicks;
        int const chord = plan.chords[b % plan.chords.size()];
        // Pad: the triad, held for the bar.
        for (int k = 0; k < 3; ++k) note(0, t0, barTicks - 10, root + 12 + degree(chord + 2 * k), 62);
        // Bass: root on the beat pattern.
        int const bassPattern = get(params, "basspattern", 0);
        for (int beat = 0; beat < plan.beatsPerBar; ++beat) {
            // Pattern 0 plays the first and third beats, 1 plays every beat with a fifth on the
            // third, and 2 holds one note for the bar. Other values give one short note on the
            // first beat.
            bool const play = bassPattern == 0 ? beat == 0 || beat == 2 : bassPattern == 1 ? true : beat == 0;
            if (play) note(1, t0 + beat * ppq, bassPattern == 2 ? barTicks - 20 : ppq - 20, root - 12 + degree(chord + (beat == 2 && bassPattern == 1 ? 4 : 0)), 96);
        }
        // Arpeggio through the chord tones.
        if (arp >= 0) {
            int const n = plan.beatsPerBar * arpRate;
            std::uint32_t const len = static_cast<std::uint32_t>(ppq / arpRate);
            for (int k = 0; k < n; ++k) {
                // Degree offsets from the chord root: up through third and fifth to the octave,
                // and back. At rate 2 the eight entries fill exactly one bar.
                static constexpr int shape[8] = {0, 2, 4, 7, 4, 2, 0, 4};
                note(2, t0 + k * len, len - 10, root + 12 + degree(chord + shape[k % 8]), 64 + (k % arpRate == 0 ? 14 : 0));
            }
        }
        // Lead: the motif, every four bars, resting every fourth phrase.
        if (leadDensity > 0 && (b / 4) % 4 != 3) {
            int const phraseBar = b % 4;
            int const variation = (b / 4) % 3;
            for (auto const& [pos, deg] : motif) {
                if (pos / 8 != phraseBar) continue;
                // Variation 0 is the plain motif, 1 lifts the notes on the first and third beats
                // by two degrees, and 2 lowers the whole phrase by one.
                int const d = deg + chord + (variation == 1 && pos % 4 == 0 ? 2 : 0) + (variation == 2 ? -1 : 0);
                // A note on the seventh eighth is held to the end of the bar.
                note(3, t0 + (pos % 8) * (ppq / 2), ppq / 2 * (pos % 8 == 6 ? 2 : 1) - 10, root + 24 + degree(d), 84 + rng.below(12));
            }
        }
        // Hand drums.
        if (drums) {
            // The pattern has one entry per eighth of a four-beat bar, and 0 is a rest. More beats
            // per bar would need a longer table.
            for (int k = 0; k < plan.beatsPerBar * 2; ++k) {
                static constexpr int pattern[8] = {60, 0, 61, 60, 0, 60, 61, 0};  // bongos
                int const p = drums == 2 ? (k % 4 == 0 ? 35 : k % 2 ? 0 : 64) : pattern[k];
                // Status 0x99 is a note-on on channel ten, which General MIDI reserves for
                // percussion.
                if (p) add(t0 + k * (ppq / 2), 1, {0x99, static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(k % 4 == 0 ? 100 : 72)});
                if (p) add(t0 + k * (ppq / 2) + 100, 0, {0x89, static_cast<std::uint8_t>(p), 0});
            }
        }
    }
    std::uint32_t const end = static_cast<std::uint32_t>(totalBars) * barTicks + barTicks;  // let the last notes ring
    add(end, 2, {0xff, 0x2f, 0x00});
    // Note-offs come first within a tick; otherwise the end of one note could cut off a new note
    // of the same pitch. The stable sort keeps equal events in the order they were added.
    std::stable_sort(events.begin(), events.end(), [](Event const& a, Event const& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });

    std::vector<std::uint8_t> track;
    std::uint32_t last = 0;
    for (Event const& e : events) {
        // Relies on the sort above: the unsigned difference would wrap if a tick went backwards.
        writeVarLen(track, e.tick - last);
        last = e.tick;
        track.insert(track.end(), e.bytes.begin(), e.bytes.end());
    }
    // Header chunk: six bytes of data with format 0, one track and the ticks per beat.
    std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, static_cast<std::uint8_t>(ppq >> 8), static_cast<std::uint8_t>(ppq & 0xff),
                                      'M', 'T', 'r', 'k'};
    std::uint32_t const n = static_cast<std::uint32_t>(track.size());
    // The track length, high byte first, is known only once the whole track is encoded.
    for (int s = 24; s >= 0; s -= 8) file.push_back(static_cast<std::uint8_t>(n >> s));
    file.insert(file.end(), track.begin(), track.end());
    loopSeconds = plan.bars * plan.beatsPerBar * 60.0 / plan.tempo;
    return file;
}

}  // namespace vorrak::assets
