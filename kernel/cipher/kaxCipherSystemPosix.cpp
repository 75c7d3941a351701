/*
 * Fills buffers from getrandom and pushes written files through to the disk.
 */
#include "kaxCipherSystem.h"

#include <cerrno>
#include <sys/random.h>
#include <unistd.h>

bool kaxCipherSystemRandom(uint8_t *out, size_t size)
{
    size_t done = 0;
    while (done < size) {
        // The call may deliver fewer bytes than asked for, so the loop requests the rest.
        const ssize_t got = getrandom(out + done, size - done, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

bool kaxCipherSyncFile(std::FILE *file)
{
    // fflush comes first because fsync covers only what has left the stdio buffer.
    return std::fflush(file) == 0 && fsync(fileno(file)) == 0;
}
