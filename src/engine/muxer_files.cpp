// The muxer's file operations: the output-path test and the parameter file.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "common/error_codes.h"
#include "common/parameter_file.h"
#include "engine/mux_file_name_lists.h"
#include "engine/muxer.h"

static_assert(kFileNameSlotSize == kParameterTextSize);

// An existing file is opened for writing and closed again, untouched; a
// missing one is created and removed at once. Nothing is truncated, and a
// FIFO without a reader fails instead of blocking.
int CMuxer::TestOutputPath(const char* path)
{
    if (!path || !*path)
        return MUX_E_BAD_VALUE;
    int fd = ::open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return 0;
    }
    if (errno != ENOENT)
        return MUX_E_BAD_VALUE;
    fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return MUX_E_BAD_VALUE;
    ::close(fd);
    ::unlink(path);
    return 0;
}

namespace {

// A text list read through one spare slot beyond its last: the spare slot
// starts without a terminator, so a name that lands there shows as one.
class ListWithSpare {
public:
    ListWithSpare(char (*slots)[kFileNameSlotSize], std::size_t count)
        : slots_(slots), count_(count), text_((count + 1) * kFileNameSlotSize, '\xFF')
    {
        std::memcpy(text_.data(), slots, count * kFileNameSlotSize);
    }
    void* Target() { return text_.data(); }
    uint32_t Slots() const { return static_cast<uint32_t>(count_ + 1); }
    // Copies the real slots back; true when the spare slot was written.
    bool Finish()
    {
        std::memcpy(slots_, text_.data(), count_ * kFileNameSlotSize);
        const char* spare = text_.data() + count_ * kFileNameSlotSize;
        return std::memchr(spare, 0, kFileNameSlotSize) != nullptr;
    }

private:
    char (*slots_)[kFileNameSlotSize];
    std::size_t count_;
    std::vector<char> text_;
};

} // namespace

// The integers are read into full-width temporaries and stored into the
// settings afterwards (also after a failing line, as the reader keeps what
// it stored before); the 16-bit file number takes only values that fit. A
// list with more names than slots fails with -28, its slots filled.
int CMuxer::LoadParameterFile(const char* path, mux_engine_settings* settings,
                              mux_file_name_lists* lists)
{
    if (!path || !settings || !lists)
        return MUX_E_BAD_PARAMETER;
    int32_t profile = static_cast<int32_t>(settings->profile_index);
    int32_t live_mode = static_cast<int32_t>(settings->live_mode);
    int32_t file_number = settings->file_number;
    ListWithSpare sources(lists->source, kSourceFileNameSlots);
    ListWithSpare destinations(lists->destination, kDestinationFileNameSlots);
    const parameter_row table[] = {
        {"SrcFileName", sources.Target(), kParameterTextList, sources.Slots()},
        {"DestFileName", destinations.Target(), kParameterTextList, destinations.Slots()},
        {"StatFileName", lists->statistics, kParameterText, 1},
        {"SamplesTableFileName", lists->samples_table, kParameterText, 1},
        {"Profile", &profile, kParameterInt, 1},
        {"LiveMode", &live_mode, kParameterInt, 1},
        {"FileNumber", &file_number, kParameterInt, 1},
        {nullptr, nullptr, 0, 0},
    };
    int rc = ReadParameterFile(path, table);
    const bool sources_overflow = sources.Finish();
    const bool destinations_overflow = destinations.Finish();
    settings->profile_index = static_cast<uint32_t>(profile);
    settings->live_mode = static_cast<uint32_t>(live_mode);
    const bool file_number_fits = file_number >= 0 && file_number <= 0xFFFF;
    if (file_number_fits)
        settings->file_number = static_cast<uint16_t>(file_number);
    if (rc == 0 && (!file_number_fits || sources_overflow || destinations_overflow))
        rc = MUX_E_BAD_VALUE;
    return rc;
}
