// Reads the older machine line's card file system from a card image: mount, directory, status, files, delete.
#include "link/CardFileSystem.h"
#include "platform/cardwriter/SimulatedCardWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // 1 MiB in 16 KiB sectors; the input lies over the file-system area.
    static SimulatedCardWriter card(1024 * 1024, 16 * 1024);
    card.image().fill(char(0xFF));
    card.clearLog();
    const size_t area = size_t(card.image().size()) - 0x40000;
    std::memcpy(card.image().data() + 0x40000, data, size < area ? size : area);
    CardWriterTransport::setInstance(&card);
    if (flash_mount() == 0) {
        flash_freespace();
        flash_scan(0, nullptr);
        quint32 at = 0;
        for (int files = 0; files < 64 && flash_dir(&at, 0) == 0; ++files) {
            file_info info;
            flash_stat(at, &info);
            file_handle h;
            if (flash_open(at, &h) == 0) {
                unsigned char buf[4096];
                quint32 n = sizeof buf;
                flash_read(&h, buf, &n, nullptr);
                flash_seek(&h, info.size / 2);
                flash_close(&h);
            }
            quint32 sum;
            flash_cksum(at, &sum);
            if (files % 3 == 0)
                flash_delete(at);
            card.clearLog();
        }
        at = 0;
        flash_dir(&at, 1);
    }
    flash_unmount();
    CardWriterTransport::setInstance(nullptr);
    return 0;
}
