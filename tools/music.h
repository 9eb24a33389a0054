// The music generator: a seeded piece per track, as a Standard MIDI File.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vorrak::assets {

struct TrackPlan {
    int tempo = 80;
    int bars = 0;
    int beatsPerBar = 4;
    std::vector<int> chords;
};

// Tempo and length (at least a minute, whole chord passes) from the parameters.
TrackPlan planTrack(std::map<std::string, std::string> const& params);
// The piece played twice in a row; the second pass, cut out after rendering,
// already carries the first pass's ringing tails, so it loops seamlessly.
// `loopSeconds` receives the length of one pass.
std::vector<std::uint8_t> composeMidi(std::map<std::string, std::string> const& params, double& loopSeconds);

}  // namespace vorrak::assets
