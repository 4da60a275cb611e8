/*
 * Exercises MappedFile from opening to releasing pages. A file that can be mapped must show its
 * exact bytes and size; whatever cannot must give its own status together with a null pointer and
 * size 0, so a caller may test any of the three. Opens that might block run on a second thread
 * with a time limit. The release test keeps a copy of the bytes in memory and compares the whole
 * mapping with it after each range.
 */
#include "platform/mapped_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <ostream>

#include "tests/platform/special_entries.h"
#include "tests/platform/unmappable.h"
#include "tests/support/temp_dir.h"

namespace platform {

// Failure messages name the status rather than showing its bytes.
void PrintTo(MappedFile::Status status, std::ostream* out) {
    // Indexed by the status's numeric value, so the names must stay in the order in which the enum
    // declares its values.
    constexpr const char* kNames[] = {"Mapped", "OpenFailed", "Empty", "MapFailed"};
    *out << kNames[static_cast<int>(status)];
}

}  // namespace platform

namespace {

using Status = platform::MappedFile::Status;

TEST(MappedFile, MapsTheWholeFile) {
    TempDir dir;
    const std::string path = dir.write("image.bmp", {'B', 'M', 0, 255});
    platform::MappedFile file(path);
    ASSERT_EQ(file.status(), Status::Mapped);
    ASSERT_EQ(file.size(), 4u);
    EXPECT_EQ(file.data()[0], 'B');
    EXPECT_EQ(file.data()[3], 255);
}

TEST(MappedFile, OpensANameWrittenTheWindowsWayInAnyCase) {
    TempDir dir;
    dir.write("Data/Maps/Wood.bmp", {'B', 'M'});
    // The name opened below is relative, so it is looked up from this folder.
    ScopedCurrentDirectory here(dir.path());
    platform::MappedFile file("data\\MAPS\\wood.BMP");
    ASSERT_EQ(file.status(), Status::Mapped);
    EXPECT_EQ(file.size(), 2u);
}

TEST(MappedFile, TellsTheFailuresApart) {
    TempDir dir;
    dir.write("empty.tga", {});
    std::filesystem::create_directory(dir.path() / "folder.tga");
    const struct {
        std::string path;
        Status status;
    } cases[] = {
        {(dir.path() / "missing.tga").string(), Status::OpenFailed},
        {(dir.path() / "folder.tga").string(), Status::OpenFailed},
        {(dir.path() / "empty.tga").string(), Status::Empty},
    };
    for (const auto& c : cases) {
        platform::MappedFile file(c.path);
        EXPECT_EQ(file.status(), c.status) << c.path;
        EXPECT_EQ(file.data(), nullptr) << c.path;
        EXPECT_EQ(file.size(), 0u) << c.path;
    }
}

// Opening a named pipe the ordinary way waits for a writer, for ever when
// none comes: each open gets a few seconds, then is released and fails.
TEST(MappedFile, RefusesAtOnceWhatIsNotAFileOnDisk) {
    TempDir dir;
    const SpecialEntries special(dir.path());
    ASSERT_FALSE(special.entries().empty());
    for (const SpecialEntry& entry : special.entries()) {
        struct Seen {
            Status status;
            const unsigned char* data;
            std::size_t size;
        };
        // A separate thread does the open, so that this one can give up waiting. The file is gone
        // once the lambda returns: the data pointer in Seen may be compared with null but not read
        // through.
        auto opening = std::async(std::launch::async, [&entry] {
            const platform::MappedFile file(entry.path);
            return Seen{file.status(), file.data(), file.size()};
        });
        if (opening.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << entry.what << ": the open did not return";
            // Has to come before get(), which waits without a limit and would hang on an open that
            // is still blocked.
            special.release(entry);
        }
        const Seen seen = opening.get();
        EXPECT_EQ(seen.status, Status::OpenFailed) << entry.what;
        EXPECT_EQ(seen.data, nullptr) << entry.what;
        EXPECT_EQ(seen.size, 0u) << entry.what;
    }
}

// Released pages come back with the file's bytes, whatever the range: none
// of it page-aligned, reaching past the end, or empty the wrong way round.
TEST(MappedFile, ReleasedBytesReadBackAsTheFile) {
    TempDir dir;
    writers::Bytes bytes(5 * 65536 + 123);  // whole pages of every usual size, and a part page
    // i * 7 alone repeats every 256 bytes and would make all pages alike; i / 251 shifts the
    // pattern. Byte 0 is 0, byte 4096 is 16 and byte 65536 is 5, so a page coming back from the
    // wrong offset shows.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 251);
    platform::MappedFile file(dir.write("large.3ds", bytes));
    ASSERT_EQ(file.status(), Status::Mapped);
    const std::size_t n = bytes.size();
    const struct {
        std::size_t from, to;
    } ranges[] = {{0, n}, {1, n - 1}, {n / 3, n / 2}, {4096, 4096 + 4096}, {0, n + 1000000}, {n, 0}, {n, n + 4096}};
    for (const auto& range : ranges) {
        // All ranges work on one mapping. The comparison after each release reads every byte,
        // which brings the pages back before the next range is released.
        file.release(range.from, range.to);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), file.data())) << range.from << ".." << range.to;
    }
}

TEST(MappedFile, SomethingThatOpensButCannotBeMapped) {
    UnmappableFile unmappable;
    if (unmappable.path().empty()) GTEST_SKIP() << "no unmappable file on this system";
    platform::MappedFile file(unmappable.path());
    // Opening succeeded here, so the status must differ from OpenFailed, yet pointer and size look
    // as for any other failure.
    EXPECT_EQ(file.status(), Status::MapFailed);
    EXPECT_EQ(file.data(), nullptr);
    EXPECT_EQ(file.size(), 0u);
}

}  // namespace
