// Feeds arbitrary files to qxctl's reading of dumps for "mf restore", under each kind of name. A file
// that is taken must give a whole image with one flag per block; every other file a message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dump_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string content(reinterpret_cast<const char *>(data), size);
    for (const char *name : {"card.json", "card.bin", "card.mfd", "card"}) {
        qxctl::DumpImage image;
        std::string error;
        if (qxctl::ParseDump(name, content, &image, &error)) {
            const size_t bytes = image.bytes.size();
            if ((bytes != 1024 && bytes != 4096) || image.known.size() != bytes / 16)
                std::abort();
        } else if (error.empty()) {
            std::abort();
        }
    }
    return 0;
}
