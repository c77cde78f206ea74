#include "common/random_source.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace {

class OsRandomSource final : public RandomSource {
public:
    bool Fill(uint8_t* out, size_t n) override
    {
        size_t done = 0;
        while (done < n) {
            ssize_t got = getrandom(out + done, n - done, 0);
            if (got > 0) {
                done += static_cast<size_t>(got);
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            return FillFromDevice(out + done, n - done);
        }
        return true;
    }

private:
    static bool FillFromDevice(uint8_t* out, size_t n)
    {
        int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        size_t done = 0;
        while (done < n) {
            ssize_t got = read(fd, out + done, n - done);
            if (got > 0) {
                done += static_cast<size_t>(got);
            } else if (got < 0 && errno == EINTR) {
                continue;
            } else {
                break;
            }
        }
        close(fd);
        return done == n;
    }
};

std::atomic<RandomSource*> g_source{nullptr};
std::atomic<uint64_t> g_fallbackCounter{0};

uint64_t Mix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

void FillFallback(uint8_t* out, size_t n)
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    uint64_t state = Mix(static_cast<uint64_t>(ts.tv_sec) * 1000000000ull +
                         static_cast<uint64_t>(ts.tv_nsec)) ^
                     Mix(g_fallbackCounter.fetch_add(1) ^ reinterpret_cast<uintptr_t>(&ts));
    for (size_t i = 0; i < n; ++i) {
        if (i % 8 == 0)
            state = Mix(state);
        out[i] = static_cast<uint8_t>(state >> (8 * (i % 8)));
    }
}

}  // namespace

RandomSource& SystemRandomSource()
{
    static OsRandomSource source;
    return source;
}

RandomSource* SetRandomSource(RandomSource* source)
{
    return g_source.exchange(source);
}

void FillRandomBytes(uint8_t* out, size_t n)
{
    if (!out || n == 0)
        return;
    RandomSource* source = g_source.load();
    if (!source)
        source = &SystemRandomSource();
    if (!source->Fill(out, n))
        FillFallback(out, n);
}
