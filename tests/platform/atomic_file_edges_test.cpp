// The crash-safe writer at its edges: a write that fails after its temporary
// was made takes the temporary away again, and the leftovers of a target whose
// name is one letter long are still known for that target's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/atomic_file.h"
#include "support/test_support.h"

namespace atomic_file_edges_tests {
namespace {

using vorrak::testing::TempDir;
namespace platform = vorrak::platform;

std::set<std::string> namesIn(std::filesystem::path const& folder) {
    std::set<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

// The rename fails (the target is a folder): the write says so and leaves
// nothing of its own behind.
TEST(AtomicFileEdges, AFailedRenameTakesItsTemporaryAway) {
    TempDir dir;
    auto const target = dir / "vorrak.sav";
    std::filesystem::create_directory(target);
    vorrak::testing::writeFile(target / "inside", "x");
    std::string error;
    EXPECT_FALSE(platform::writeFileAtomically(target, "game", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"vorrak.sav"}));
    EXPECT_EQ(namesIn(target), (std::set<std::string>{"inside"}));
}

// "<target>.tmp." and six letters or digits, for the shortest target there is;
// the infix and six letters alone name no target.
TEST(AtomicFileEdges, TheLeftoversOfAOneLetterTargetAreItsOwn) {
    TempDir dir;
    auto touch = [&](std::string const& name) { std::ofstream(dir / name) << "x"; };
    touch("a.tmp.a1B2c3");
    touch(".tmp.a1B2c3");
    EXPECT_EQ(platform::removeLeftoverTemporaries(dir / "a"), 1);
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{".tmp.a1B2c3"}));
}

}  // namespace
}  // namespace atomic_file_edges_tests
