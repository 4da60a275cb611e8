// Many paths looked up with each folder read once: the same answers as
// resolvePath and entryAt give one path at a time, the folder read once
// for many names, a few entries per call.
#include "platform/path_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/new_file.h"
#include "platform/paths.h"
#include "tests/support/temp_dir.h"

namespace {

using Kind = platform::PathLookup::Answer::Kind;

// The answer once every folder it asks for is read.
platform::PathLookup::Answer answered(platform::PathLookup& lookup, const std::string& path) {
    for (int folders = 0;; ++folders) {
        const platform::PathLookup::Answer answer = lookup.find(path);
        if (answer.kind != Kind::FolderUnread || folders > 16) return answer;
        while (lookup.read(answer.path, 3)) {
        }
    }
}

TEST(PathLookup, AnswersAsResolvePathAndEntryAt) {
    TempDir dir;
    dir.write("Data/Maps/IMAGE1.jpg", {1});
    dir.write("Data/wood.bmp", {1});
    dir.write("Data/Wood.BMP", {1});
    dir.write("top.png", {1});
    ScopedCurrentDirectory here(dir.path());
    const char* const paths[] = {
        "Data/wood.bmp",         "data\\wood.bmp",       "DATA/WOOD.BMP",          "Data/Wood.BMP",
        "data\\maps\\image1.jpg", "DATA/MAPS/IMAGE1.JPG", "data/./maps/../WOOD.BMP", "data\\missing.bmp",
        "nowhere/wood.bmp",      "TOP.PNG",              "top.png",                "Data/Maps",
        "Data/",                 "",                     "Data/wood.bmp/x",
    };
    // One lookup for all, as a watch's look: answers stay right once folders are kept.
    platform::PathLookup shared;
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        const std::string resolved = platform::resolvePath(path);
        const bool there = platform::entryAt(resolved) != platform::Entry::None;
        platform::PathLookup fresh;
        for (platform::PathLookup* lookup : {&fresh, &shared}) {
            const platform::PathLookup::Answer answer = answered(*lookup, path);
            EXPECT_EQ(answer.kind, there ? Kind::Found : Kind::Missing);
            if (there) {
                EXPECT_EQ(answer.path, resolved);
            }
        }
    }
}

// A hundred names, missing or in another letter case, in a folder of 500:
// the folder is read once, three entries a call, for all of them.
TEST(PathLookup, ReadsAFolderOnceForManyNames) {
    TempDir dir;
    for (int i = 0; i < 500; ++i) dir.write(std::string("f").append(std::to_string(i)).append(".dat"), {1});
    ScopedCurrentDirectory here(dir.path());
    platform::PathLookup lookup;
    const std::uint64_t before = platform::caseLookupFolderReads();
    std::vector<std::pair<std::string, platform::PathLookup::Answer>> answers;
    for (int i = 0; i < 100; ++i) {
        const std::string name = std::string(i % 2 == 0 ? "F" : "missing").append(std::to_string(i)).append(".DAT");
        answers.emplace_back(name, answered(lookup, name));
    }
    EXPECT_LE(platform::caseLookupFolderReads() - before, 1u);
    for (const auto& [name, answer] : answers) {
        const bool there = name[0] == 'F';
        EXPECT_EQ(answer.kind, there ? Kind::Found : Kind::Missing) << name;
        if (there) {
            EXPECT_EQ(answer.path, platform::resolvePath(name));
        }
    }
}

}  // namespace
