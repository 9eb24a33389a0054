// Lays out the game's runtime asset folder from the committed tables:
//   assetbuild sprites <sprites.tsv> <assets dir> <graphics out> [contact-sheet dir]
//   assetbuild sounds  <sounds.tsv> <sounds out> <state file> [jobs]
//   assetbuild music   <music.tsv> <music out> <soundfont> <state file> [jobs]
//   assetbuild import  <assets/tiles/PROVENANCE.tsv> <tile source root> <assets/tiles> <assets/denylist.txt>
// Sounds and music are made by sox, fluidsynth and oggenc; every output only
// depends on its recipe, so a recipe that did not change is not rebuilt.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "image.h"
#include "music.h"
#include "sprites.h"

namespace fs = std::filesystem;
using namespace vorrak::assets;

namespace {

// Wraps a path in single quotes so the shell passes it on as one word. A quote inside closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quote(std::string const& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Splits a tab-separated table into rows, skipping blank lines and those starting with #. ok tells
// only whether the file opened, so a readable table without rows is still ok. An empty field
// between two tabs stays as a column, while a tab at the end of a line adds none. A returned row
// has at least one column, but callers must check for more.
std::vector<std::vector<std::string>> readTable(fs::path const& path, bool& ok) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    ok = static_cast<bool>(in);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cols;
        std::istringstream fields(line);
        for (std::string c; std::getline(fields, c, '\t');) cols.push_back(c);
        rows.push_back(cols);
    }
    return rows;
}

// name -> recipe hash of the outputs made by an earlier run.
std::map<std::string, std::string> readState(fs::path const& path) {
    // A state file that does not exist yet gives an empty map, so every row counts as changed.
    // Name and hash are read as words split at white space, so an output name must not contain
    // any.
    std::map<std::string, std::string> state;
    std::ifstream in(path);
    std::string name, hash;
    while (in >> name >> hash) state[name] = hash;
    return state;
}

void writeState(fs::path const& path, std::map<std::string, std::string> const& state) {
    // The state goes to a temporary file first and is then renamed over the old one, so a run
    // stopped while writing leaves the previous state in place. The close has to come before the
    // rename, as it flushes the last lines.
    std::ofstream out(path.string() + ".tmp");
    for (auto const& [name, hash] : state) out << name << ' ' << hash << '\n';
    out.close();
    std::error_code ec;
    fs::rename(path.string() + ".tmp", path, ec);
}

// Runs jobs 0..n-1 on `workers` threads; returns the number of failures.
int runParallel(std::size_t n, int workers, std::function<bool(std::size_t)> const& job) {
    // Workers take the next index from this shared counter, so each job runs once and a slow job
    // holds up only its own thread. With 3 jobs and 2 workers, whichever finishes first takes
    // index 2. Jobs run at the same time, so what they share needs a lock of their own.
    std::atomic<std::size_t> next{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    // A worker count of 0 or less still gives one thread.
    for (int w = 0; w < std::max(1, workers); ++w)
        threads.emplace_back([&] {
            for (std::size_t i; (i = next++) < n;)
                if (!job(i)) ++failures;
        });
    for (auto& t : threads) t.join();
    return failures;
}

// Renders each row of the table to a PNG, and with a contact folder also keeps the images for one
// overview sheet per group. A bad table stops the run before any sprite is made; a bad row is
// reported and the others go on.
int buildSprites(fs::path const& table, fs::path const& assetDir, fs::path const& outDir, fs::path const& contactDir) {
    std::vector<SpriteRow> rows;
    std::string error;
    if (!parseSpriteTable(table, rows, error)) {
        std::cerr << "assetbuild: " << error << '\n';
        return 1;
    }
    std::mutex mutex;
    std::map<std::string, std::vector<std::pair<std::string, Image>>> sheets;
    int imported = 0, generated = 0;
    int const failures = runParallel(rows.size(), 2, [&](std::size_t i) {
        SpriteRow const& row = rows[i];
        std::string err;
        Image const img = renderSprite(row, assetDir, err);
        // The empty check comes first, so a failed render never reaches writePng and err still
        // holds the render's own message.
        if (img.empty() || !writePng(outDir / row.path, img, err)) {
            std::lock_guard lock(mutex);
            std::cerr << "assetbuild: " << row.path << ": " << err << '\n';
            return false;
        }
        // Rendering and writing ran without the lock; it covers just the counters and the sheets
        // that both workers change.
        std::lock_guard lock(mutex);
        (row.source.rfind("tile:", 0) == 0 ? imported : generated)++;
        if (!contactDir.empty()) {
            fs::path const p(row.path);
            // The first folder of the path names the sheet: a/b/c.png goes to group a, and a file
            // without a folder goes to root.
            std::string group = p.has_parent_path() ? p.begin()->string() : "root";
            sheets[group].push_back({p.stem().string(), img});
        }
        return true;
    });
    for (auto& [group, sprites] : sheets) {
        // The threads add sprites in whatever order they finish, so sorting by name keeps the
        // sheet's order the same from run to run. A sheet that cannot be written is reported but
        // does not change the exit code.
        std::sort(sprites.begin(), sprites.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
        std::string err;
        if (!writePng(contactDir / ("contact_" + group + ".png"), contactSheet(sprites), err)) std::cerr << "assetbuild: " << err << '\n';
    }
    std::cout << "sprites: " << imported << " from tiles, " << generated << " generated\n";
    return failures ? 1 : 0;
}

// Makes the sounds whose recipe hash differs from the state file or whose output is gone. The
// state is read before the threads start and written after they have all joined; in between, jobs
// touch it only under the mutex.
int buildSounds(fs::path const& table, fs::path const& outDir, fs::path const& stateFile, int jobs) {
    bool ok = false;
    auto const rows = readTable(table, ok);
    if (!ok) {
        std::cerr << "assetbuild: cannot read " << table << '\n';
        return 1;
    }
    auto state = readState(stateFile);
    std::mutex mutex;
    int made = 0;
    int const failures = runParallel(rows.size(), jobs, [&](std::size_t i) {
        auto const& row = rows[i];
        if (row.size() < 2) return false;
        fs::path const out = outDir / row[0];
        // A recipe, or "file:" and a committed recording under the table's folder.
        bool const recorded = row[1].rfind("file:", 0) == 0;
        fs::path const recording = table.parent_path() / row[1].substr(recorded ? 5 : 0);
        std::string key = row[1];
        if (recorded) {
            // The bytes of the recording join the key, so replacing the recording rebuilds the
            // sound although its table row stays the same.
            std::ifstream in(recording, std::ios::binary);
            key += std::string(std::istreambuf_iterator<char>(in), {});
        }
        std::string const hash = std::to_string(hashText(key));
        {
            std::lock_guard lock(mutex);
            // A matching hash alone is not enough: an output deleted by hand is made again.
            if (state.count(row[0]) && state[row[0]] == hash && fs::exists(out)) return true;
        }
        std::error_code ec;
        fs::create_directories(out.parent_path(), ec);
        if (recorded) {
            fs::copy_file(recording, out, fs::copy_options::overwrite_existing, ec);
            std::lock_guard lock(mutex);
            if (ec) {
                std::cerr << "assetbuild: sound " << row[0] << ": " << recording << ": " << ec.message() << '\n';
                return false;
            }
            state[row[0]] = hash;
            ++made;
            return true;
        }
        // The extension picks the encoding: 16-bit samples for .wav, compression setting 4 for
        // anything else. The recipe goes into the command unquoted, because the shell must split
        // it into sox's separate arguments.
        bool const wav = out.extension() == ".wav";
        // -R: no random dither or noise seed, so a recipe always gives the same bytes.
        std::string const cmd = "sox -R -V1 -n -r 44100 -c 1 " + std::string(wav ? "-b 16 " : "-C 4 ") + quote(out.string()) + " " + row[1] +
                                " 2>&1";
        if (std::system(cmd.c_str()) != 0 || !fs::exists(out)) {
            std::lock_guard lock(mutex);
            std::cerr << "assetbuild: sound " << row[0] << " failed: " << cmd << '\n';
            return false;
        }
        std::lock_guard lock(mutex);
        state[row[0]] = hash;
        ++made;
        return true;
    });
    // Written even when some rows failed, so finished sounds are not redone next time. A failed
    // row gets no new hash.
    writeState(stateFile, state);
    std::cout << "sounds: " << rows.size() << " listed, " << made << " made\n";
    return failures ? 1 : 0;
}

int buildMusic(fs::path const& table, fs::path const& outDir, fs::path const& soundfont, fs::path const& stateFile, int jobs) {
    bool ok = false;
    auto const rows = readTable(table, ok);
    if (!ok) {
        std::cerr << "assetbuild: cannot read " << table << '\n';
        return 1;
    }
    if (!fs::exists(soundfont)) {
        std::cerr << "assetbuild: soundfont " << soundfont << " missing (apt-get install fluid-soundfont-gm)\n";
        return 1;
    }
    auto state = readState(stateFile);
    std::mutex mutex;
    int made = 0;
    fs::path const work = stateFile.parent_path() / "music-work";
    std::error_code ec;
    fs::create_directories(work, ec);
    fs::create_directories(outDir, ec);
    int const failures = runParallel(rows.size(), jobs, [&](std::size_t i) {
        auto const& row = rows[i];
        if (row.size() < 2) return false;
        fs::path const out = outDir / row[0];
        // Only the recipe text and this suffix decide whether a piece is rendered again. After a
        // change to the composing or to the commands below, a new suffix makes every row's hash
        // differ and so rebuilds all pieces.
        std::string const hash = std::to_string(hashText(row[1] + "|v2"));
        {
            std::lock_guard lock(mutex);
            if (state.count(row[0]) && state[row[0]] == hash && fs::exists(out)) return true;
        }
        std::map<std::string, std::string> params;
        std::istringstream words(row[1]);
        // Each word is split at its first equals sign, so a=b=c sets a to b=c. Words without one
        // are skipped, and a repeated name keeps its last value.
        for (std::string w; words >> w;)
            if (auto eq = w.find('='); eq != std::string::npos) params[w.substr(0, eq)] = w.substr(eq + 1);
        double loopSeconds = 0;
        auto const midi = composeMidi(params, loopSeconds);
        // The work files of all jobs share one folder and are told apart by this stem alone, so
        // two rows must not have the same stem, even with different folders or extensions.
        std::string const stem = fs::path(row[0]).stem().string();
        fs::path const mid = work / (stem + ".mid"), raw = work / (stem + ".wav"), cut = work / (stem + "-loop.wav");
        {
            // The inner block closes the file, so all its bytes are on disk before fluidsynth
            // opens it.
            std::ofstream f(mid, std::ios::binary);
            f.write(reinterpret_cast<char const*>(midi.data()), static_cast<std::streamsize>(midi.size()));
        }
        // Adding 0.5 rounds to the nearest sample: 0.33333 s is 14699.85 samples and gives 14700,
        // where plain truncation would give 14699. The rate must match the one fluidsynth renders
        // at, since the trim below counts in samples. A 10 s loop is cut from sample 441000 for
        // another 441000.
        long const loopSamples = static_cast<long>(loopSeconds * 44100 + 0.5);
        std::string const render = "fluidsynth -ni -q -g 0.5 -r 44100 -O float -T wav -F " + quote(raw.string()) + " " + quote(soundfont.string()) +
                                   " " + quote(mid.string()) + " >/dev/null 2>&1";
        // The second pass of the piece, which already holds the first pass's tails.
        std::string const trim = "sox -R -V1 " + quote(raw.string()) + " -b 16 " + quote(cut.string()) + " trim " + std::to_string(loopSamples) +
                                 "s " + std::to_string(loopSamples) + "s gain -n -1.5";
        // The serial is fixed by the row's index, 1003 for index 3, because oggenc otherwise picks
        // a random one and the bytes would differ between runs.
        std::string const encode = "oggenc -Q -q 3 --serial " + std::to_string(1000 + i) + " -o " + quote(out.string()) + " " + quote(cut.string());
        // Each command reads the file the one before it wrote, so the order is fixed and the first
        // failure ends the job.
        for (std::string const& cmd : {render, trim, encode})
            if (std::system(cmd.c_str()) != 0) {
                std::lock_guard lock(mutex);
                std::cerr << "assetbuild: music " << row[0] << " failed: " << cmd << '\n';
                return false;
            }
        fs::remove(raw, ec);
        fs::remove(cut, ec);
        std::lock_guard lock(mutex);
        state[row[0]] = hash;
        ++made;
        return true;
    });
    writeState(stateFile, state);
    std::cout << "music: " << rows.size() << " listed, " << made << " made\n";
    return failures ? 1 : 0;
}

// One-time import of chosen tiles: normalised to 8-bit RGBA with the colour key
// removed and, where asked, a dark rim; the result is committed.
int importTiles(fs::path const& table, fs::path const& sourceRoot, fs::path const& outDir, fs::path const& denylist) {
    bool ok = false;
    auto const rows = readTable(table, ok);
    if (!ok) return 1;
    std::set<std::string> refused;
    {
        // An unreadable denylist stops the import, as an empty set would refuse nothing.
        std::ifstream in(denylist);
        if (!in) {
            std::cerr << "import: cannot read the denylist " << denylist << '\n';
            return 1;
        }
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#') refused.insert(line);
    }
    int failures = 0;
    for (auto const& row : rows) {
        if (row.empty()) continue;
        // The match is on the bare file name without folder and extension, so one entry refuses
        // that name in every source folder.
        if (refused.count(fs::path(row[0]).stem().string())) {
            std::cerr << "import: refused (unclear ownership): " << row[0] << '\n';
            ++failures;
            continue;
        }
        // Starting at the second column is valid because readTable gives each row at least one.
        bool const rim = std::find(row.begin() + 1, row.end(), "rim") != row.end();
        std::string err;
        Image img = readPng(sourceRoot / row[0], err);
        if (img.empty()) {
            std::cerr << "import: " << row[0] << ": " << err << '\n';
            ++failures;
            continue;
        }
        applyColourKey(img, {71, 108, 108, 255});
        if (rim) addRim(img);
        if (img.width != 32 || img.height != 32) {
            // Every tile becomes one 32x32 square: larger ones (tall monsters) shrink
            // whole, keeping their proportions; all stand centred on the bottom edge.
            if (img.width > 32 || img.height > 32) {
                // The longer side becomes 32 and the other follows: 48x64 gives 24x32. The lower
                // bound of 1 matters for very thin tiles, where 2x128 would round down to a width
                // of 0.
                int const w = std::max(1, img.width * 32 / std::max(img.width, img.height));
                int const h = std::max(1, img.height * 32 / std::max(img.width, img.height));
                img = scaleNearest(img, w, h);
            }
            Image square(32, 32);
            // A 24x32 image lands at x 4, y 0, and a 16x16 one at x 8, y 16, so both touch the
            // bottom edge.
            square.paste(img, (32 - img.width) / 2, 32 - img.height);
            img = square;
        }
        nudgeBlack(img);
        if (!writePng(outDir / row[0], img, err)) {
            std::cerr << "import: " << err << '\n';
            ++failures;
        }
    }
    return failures ? 1 : 0;
}

}  // namespace

// The size checks count the command word too, so sprites needs three paths after it. The job count
// defaults to 2, and text that is not a number becomes 0, which runParallel raises to one thread.
// Exit code 1 means a build failed, 2 a wrong call.
int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() >= 4 && a[0] == "sprites") return buildSprites(a[1], a[2], a[3], a.size() > 4 ? fs::path(a[4]) : fs::path());
    if (a.size() >= 4 && a[0] == "sounds") return buildSounds(a[1], a[2], a[3], a.size() > 4 ? std::atoi(a[4].c_str()) : 2);
    if (a.size() >= 5 && a[0] == "music") return buildMusic(a[1], a[2], a[3], a[4], a.size() > 5 ? std::atoi(a[5].c_str()) : 2);
    if (a.size() >= 5 && a[0] == "import") return importTiles(a[1], a[2], a[3], a[4]);
    std::cerr << "usage: assetbuild sprites|sounds|music|import ...\n";
    return 2;
}
